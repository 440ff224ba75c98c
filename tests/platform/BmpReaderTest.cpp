// The BMP reader: every kind read as written, and the files it must refuse. Linux checks it
// against Qt's reader as well (BmpReaderQtTest.cpp).
#include "BmpReaderCases.h"

#include <algorithm>

namespace {
// Reuses ReadKindTest, whose setup has already built the file, loaded it and checked its width and
// height, so the body here only compares pixels.
class BmpReaderKinds : public ReadKindTest {};

TEST_P(BmpReaderKinds, ReadsEveryPixelAsWritten) {
  const TReadCase& C = std::get<0>(GetParam());
  int Wrong = 0;
  for (int Y = 0; Y < Picture.Height; ++Y)
    for (int X = 0; X < Picture.Width; ++X) {
      const TRgb Got = Ours(B, X, Y);
      // The wanted colour comes from StoredColour for the case's spec rather than from the
      // picture's colour itself.
      const TRgb Want = StoredColour(Picture.At(X, Y), C.Spec);
      // Every mismatch is counted, but the post-increment lets only the first five be reported
      // (Wrong 0 to 4), so a wholly wrong picture gives five messages and one final count.
      if (!(Got == Want) && Wrong++ < 5)
        ADD_FAILURE() << "pixel (" << X << ", " << Y << "): ours " << int(Got.R) << "," << int(Got.G) << ","
                      << int(Got.B) << " written " << int(Want.R) << "," << int(Want.G) << "," << int(Want.B);
    }
  EXPECT_EQ(Wrong, 0);
}

// Each read case is crossed with each of ReadSizes' three sizes, 1 × 1 among them, and
// ReadCaseName names the pair, for example Win_8_TopDown_37x23.
INSTANTIATE_TEST_SUITE_P(Kinds, BmpReaderKinds,
                         testing::Combine(testing::ValuesIn(ReadCases()), testing::ValuesIn(ReadSizes())),
                         ReadCaseName);

// Only HeightMinInt overrides Message with the size message; every other refusal expects the
// shared default.
struct TRefusal {
  const char* Name;
  TBytes File;
  std::string Message = "Bitmap image is not valid";
};
// Lets GoogleTest print a case by its name rather than by its bytes.
void PrintTo(const TRefusal& R, std::ostream* Os) { *Os << R.Name; }

// Works on a copy and writes V little-endian, so one fixture can serve many cases.
TBytes Patched(TBytes B, std::size_t At, std::uint32_t V) {
  Set32(B, At, V);
  return B;
}
// The 16-bit counterpart, low byte first, used for the type, planes and bit-count fields.
TBytes Patched16(TBytes B, std::size_t At, std::uint16_t V) {
  B[At] = static_cast<std::uint8_t>(V);
  B[At + 1] = static_cast<std::uint8_t>(V >> 8);
  return B;
}
TBytes Cut(TBytes B, std::size_t Size) {
  B.resize(Size);
  return B;
}

// Offsets follow the BMP layout: 0 type, 10 pixel-data offset, 14 info size, 18 width, 22 height,
// 26 planes, 28 bits, 30 compression, 34 image size, 46 colours used. In a 12-byte OS/2 header the
// bit count sits at 24. Bit-field masks start at 54, right after a 40-byte header.
std::vector<TRefusal> Refusals() {
  const TTestPicture Big = MakePattern(320, 480, 256, 3), Small = MakePattern(37, 23, 256, 3);
  const TBytes Bits24 = MakeBmp(Big, Spec(40, 24)), Bits8 = MakeBmp(Small, Spec(40, 8));
  const TBytes Fields16 = MakeBmp(Small, Masked(Spec(40, 16, 3), 0xF800, 0x07E0, 0x001F));
  const TBytes Fields32V5 = MakeBmp(Small, Masked(Spec(124, 32, 3), 0xFF0000, 0xFF00, 0xFF));
  const TBytes Rle8 = MakeBmp(MakePatternWithHoles(37, 23, 256, 3), Spec(40, 8, 1));
  const TBytes Rle4 = MakeBmp(MakePatternWithHoles(37, 23, 16, 3), Spec(40, 4, 2));
  TBytes Masks0 = Fields16;
  // Clears all three 4-byte masks, 54 to 65.
  for (std::size_t I = 54; I < 66; ++I) Masks0[I] = 0;
  // Worked values: green 0x0FE0 shares bit 0x0800 with red 0xF800; red 0x5400 has gaps between its
  // bits. Os2PaletteShortOfIndex's offset 38 leaves room for four 3-byte entries where 16 are
  // used. The SmallRle cases overrun a 4 × 2 picture: runs of 5, 1 plus 4, and 2 plus 3 pixels, a
  // delta 5 right, or 2 rows up. Two ends of line reach a third row, and an absolute run or a
  // delta stops short of its bytes.
  return {
      {"HalfLength24", Cut(Bits24, Bits24.size() / 2)},
      {"LastPaddingMissing", Cut(MakeBmp(Small, Spec(40, 24)), MakeBmp(Small, Spec(40, 24)).size() - 1)},
      {"HalfLength8", Cut(Bits8, Bits8.size() / 2)},
      {"CutInsidePalette", Cut(Bits8, 54 + 500)},
      {"CutInsideInfoHeader", Cut(Bits8, 30)},
      {"OffsetPastEnd", Patched(Bits24, 10, static_cast<std::uint32_t>(Bits24.size()) + 100)},
      {"OffsetAtEnd", Patched(Bits24, 10, static_cast<std::uint32_t>(Bits24.size()))},
      {"OffsetFarPastEnd", Patched(Bits24, 10, 0xFFFFFFF0)},
      {"OffsetInsideHeaders", Patched(Bits24, 10, 20)},
      {"OffsetInsidePalette", Patched(Bits8, 10, 54 + 100)},
      {"ZeroMasks", Masks0},
      {"ZeroGreenMask", Patched(Fields16, 58, 0)},
      {"OverlappingMasks", Patched(Fields16, 58, 0x0FE0)},
      {"MaskBeyondThePixel", Patched(Fields16, 54, 0x1F0000)},
      {"ScatteredMask", Patched(Fields16, 54, 0x5400)},
      {"ZeroMasksInV5Header", Patched(Patched(Fields32V5, 54, 0), 62, 0)},
      {"MasksCutOff", Cut(Fields16, 60)},
      {"PaletteIndexPastPalette", MakeBmp(Small, Used(Spec(40, 8), 4))},
      {"OneBitWithOneColour", MakeBmp(MakePattern(37, 23, 2, 1), Used(Spec(40, 1), 1))},
      {"Os2PaletteShortOfIndex", Patched(MakeBmp(MakePattern(8, 8, 16, 1), Spec(12, 4)), 10, 14 + 12 + 3 * 4)},
      {"ColoursUsedBeyondDepth", Patched(MakeBmp(MakePattern(8, 8, 16, 1), Spec(40, 4)), 46, 17)},
      {"RleIndexPastPalette", MakeBmp(MakePatternWithHoles(37, 23, 16, 3), Used(Spec(40, 8, 1), 8))},
      {"RleWithoutEndMarker", Cut(Rle8, Rle8.size() - 2)},
      {"Rle4WithoutEndMarker", Cut(Rle4, Rle4.size() - 2)},
      {"RleCutShort", Cut(Rle8, Rle8.size() / 2)},
      {"RleImageSizePastEnd", Patched(Rle8, 34, static_cast<std::uint32_t>(Rle8.size()))},
      {"RleRunPastRowEnd", SmallRle(false, {5, 1, 0, 1})},
      {"RleAbsolutePastRowEnd", SmallRle(false, {1, 1, 0, 4, 1, 2, 3, 4, 0, 1})},
      {"Rle4RunPastRowEnd", SmallRle(true, {2, 0x11, 3, 0x22, 0, 1})},
      {"RleDeltaPastRowEnd", SmallRle(false, {0, 2, 5, 0, 0, 1})},
      {"RleDeltaPastTop", SmallRle(false, {0, 2, 0, 2, 0, 1})},
      {"RleRowsPastTop", SmallRle(false, {0, 0, 0, 0, 1, 1, 0, 1})},
      {"RleAbsoluteCutShort", SmallRle(false, {0, 4, 1, 2})},
      {"RleDeltaCutShort", SmallRle(false, {0, 2, 1})},
      {"RleWithEightBitsOnly", Patched16(Rle4, 28, 8)},
      {"RleTopDown", Patched(Rle8, 22, static_cast<std::uint32_t>(-23))},
      {"InfoSize0", Patched(Bits8, 14, 0)},
      {"InfoSize41", Patched(Bits8, 14, 41)},
      {"InfoSize64", Patched(Bits8, 14, 64)},
      {"InfoSizeHuge", Patched(Bits8, 14, 0xFFFFFFF0)},
      {"Planes0", Patched16(Bits8, 26, 0)},
      {"Planes2", Patched16(Bits8, 26, 2)},
      {"Bits0", Patched16(Bits8, 28, 0)},
      {"Bits7", Patched16(Bits8, 28, 7)},
      {"Bits64", Patched16(Bits8, 28, 64)},
      {"CompressionJpeg", Patched(Bits8, 30, 4)},
      {"BitFieldsAt24Bits", Patched(MakeBmp(Small, Spec(40, 24)), 30, 3)},
      {"Os2At16Bits", Patched16(MakeBmp(Small, Spec(12, 24)), 24, 16)},
      {"NegativeWidth", Patched(Bits8, 18, static_cast<std::uint32_t>(-37))},
      {"ZeroHeight", Patched(Bits8, 22, 0)},
      {"NotBM", Patched16(Bits8, 0, 0x4142)},
      {"HeightMinInt", Patched(Bits8, 22, 0x80000000u), "图片尺寸太大（宽 37，高 2147483648），最大为 8196 × 8196"},
  };
}

class BmpReaderRefusals : public testing::TestWithParam<TRefusal> {};

// LoadFailure also expects the bitmap to be empty after the throw, so a refusal may not leave a
// partly read picture.
TEST_P(BmpReaderRefusals, IsRefusedWhole) { EXPECT_EQ(LoadFailure(GetParam().File), GetParam().Message); }

INSTANTIATE_TEST_SUITE_P(Damaged, BmpReaderRefusals, testing::ValuesIn(Refusals()),
                         [](const testing::TestParamInfo<TRefusal>& I) { return std::string(I.param.Name); });

// A stream larger than the reader's cap is not read whole: its header still decides.
class TEndlessStream : public TStream {
public:
  // A stream of Head followed by zeros without end.
  explicit TEndlessStream(TBytes Head) : FHead(std::move(Head)) {}
  // Always fills all Count bytes: bytes from Head while the position lies inside it, zeros after.
  // Each call adds its count to Taken, so the test can see how much the reader pulled.
  std::int64_t Read(void* Buffer, std::int64_t Count) override {
    std::int64_t N = 0;
    const auto HeadSize = static_cast<std::int64_t>(FHead.size());
    for (; N < Count; ++N, ++FPosition)
      static_cast<std::uint8_t*>(Buffer)[N] = FPosition < HeadSize ? FHead[FPosition] : 0;
    Taken += N;
    return N;
  }
  std::int64_t Write(const void*, std::int64_t) override { return 0; }
  std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override {
    // Seeking from the end treats the stream as 2^40 bytes long, so its size appears far above any
    // cap.
    FPosition = (Origin == soBeginning ? 0 : Origin == soCurrent ? FPosition : std::int64_t{1} << 40) + Offset;
    return FPosition;
  }
  std::int64_t Taken = 0;

private:
  TBytes FHead;
  std::int64_t FPosition = 0;
};

// The 100000 × 50 header must draw the size message. The plausible 320 × 480 one must still be
// refused, having taken under 4096 bytes, far fewer than its 460800 bytes of 24-bit pixels.
TEST(BmpReader, AHugeStreamIsJudgedByItsHeaderAlone) {
  TBitmap B;
  TEndlessStream Huge(MakeBmpHeader(100000, 50));
  try {
    B.LoadFromStream(Huge);
    ADD_FAILURE() << "accepted";
  } catch (const EInvalidGraphic& E) {
    EXPECT_EQ(E.Message(), "图片尺寸太大（宽 100000，高 50），最大为 8196 × 8196");
  }
  TEndlessStream Plausible(MakeBmpHeader(320, 480));
  EXPECT_THROW(B.LoadFromStream(Plausible), EInvalidGraphic);
  EXPECT_LT(Plausible.Taken, 4096);
}

// Three stray bytes precede the picture and the stream starts at 3. The correct bottom-right pixel
// shows the header's offsets were taken from that position.
TEST(BmpReader, LoadsFromTheStreamsPosition) {
  const TBytes Picture = MakeBmp(MakeSolid(3, 2, {10, 20, 30}), Spec(40, 24));
  TBytes Prefixed{'x', 'y', 'z'};
  Prefixed.insert(Prefixed.end(), Picture.begin(), Picture.end());
  TBytesStream Stream(Prefixed);
  Stream.SetPosition(3);
  TBitmap B;
  B.LoadFromStream(Stream);
  EXPECT_EQ(B.Width(), 3);
  EXPECT_EQ(Ours(B, 2, 1), (TRgb{10, 20, 30}));
}
}  // namespace
