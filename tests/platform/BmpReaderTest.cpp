// The BMP reader against Qt's, picture for picture, and the files it must refuse.
#include "BmpMaker.h"
#include "Classes.h"
#include "Exceptions.h"
#include "Graphics.h"
#include "TestFiles.h"

#include <QBuffer>
#include <QImageReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

namespace {
std::uint32_t Get32(const TBytes& B, std::size_t At) {
  return B[At] | B[At + 1] << 8 | B[At + 2] << 16 | static_cast<std::uint32_t>(B[At + 3]) << 24;
}
void Set32(TBytes& B, std::size_t At, std::uint32_t V) {
  for (int I = 0; I < 4; ++I) B[At + I] = static_cast<std::uint8_t>(V >> (8 * I));
}

std::string LoadFailure(const TBytes& File) {
  TBitmap B;
  TBytesStream Stream(File);
  try {
    B.LoadFromStream(Stream);
  } catch (const Exception& E) {
    EXPECT_TRUE(B.Empty()) << "a refused file left a picture";
    return E.Message();
  }
  return "(no exception)";
}

QImage QtRead(const TBytes& File) {
  QByteArray Bytes(reinterpret_cast<const char*>(File.data()), static_cast<qsizetype>(File.size()));
  QBuffer Buffer(&Bytes);
  QImageReader Reader(&Buffer, "bmp");
  return Reader.read().convertToFormat(QImage::Format_RGB32);
}

TRgb Ours(TBitmap& B, int X, int Y) {
  const std::uint8_t* P = B.ScanLine(Y) + X * 3;
  return {P[2], P[1], P[0]};
}

struct TReadCase {
  const char* Name;
  TBmpSpec Spec;
  std::size_t Colours;
  bool Holes = false;  // stretches of black entry 0: RLE deltas and early ends of lines
  // Qt's reader knows no 52- and 56-byte headers, and scales fields wider than 8 bits to
  // nothing; these are checked against the pixels written alone.
  bool QtReads = true;
};

TBmpSpec Spec(std::uint32_t InfoSize, int Bits, std::uint32_t Compression = 0) {
  TBmpSpec S;
  S.InfoSize = InfoSize;
  S.Bits = Bits;
  S.Compression = Compression;
  return S;
}
TBmpSpec Masked(TBmpSpec S, std::uint32_t R, std::uint32_t G, std::uint32_t B) {
  S.Masks[0] = R, S.Masks[1] = G, S.Masks[2] = B;
  return S;
}
TBmpSpec TopDown(TBmpSpec S) {
  S.TopDown = true;
  return S;
}
TBmpSpec Used(TBmpSpec S, std::uint32_t Colours) {
  S.ColoursUsed = Colours;
  return S;
}
TBmpSpec NoisyTop(TBmpSpec S) {
  S.RandomTopByte = true;
  return S;
}

class BmpReaderKinds : public testing::TestWithParam<std::tuple<TReadCase, std::pair<int, int>>> {};

TEST_P(BmpReaderKinds, ReadsEveryPixelAsQtsReaderDoes) {
  const auto& [C, Size] = GetParam();
  const TTestPicture Picture = C.Holes ? MakePatternWithHoles(Size.first, Size.second, C.Colours, 7)
                                       : MakePattern(Size.first, Size.second, C.Colours, 7);
  const TBytes File = MakeBmp(Picture, C.Spec);
  TBitmap B;
  TBytesStream Stream(File);
  B.LoadFromStream(Stream);
  ASSERT_EQ(B.Width(), Picture.Width);
  ASSERT_EQ(B.Height(), Picture.Height);
  const QImage Qt = QtRead(File);
  if (C.QtReads) {
    ASSERT_FALSE(Qt.isNull()) << "Qt's reader refuses the fixture";
    ASSERT_EQ(Qt.size(), QSize(Picture.Width, Picture.Height));
  }
  int Wrong = 0;
  for (int Y = 0; Y < Picture.Height; ++Y)
    for (int X = 0; X < Picture.Width; ++X) {
      const TRgb Got = Ours(B, X, Y);
      const TRgb Want = StoredColour(Picture.At(X, Y), C.Spec);
      // Qt leaves the pixels that RLE data skips as they happen to be in memory.
      const bool Skippable = C.Holes && Picture.Index[static_cast<std::size_t>(Y) * Picture.Width + X] == 0;
      const QRgb Q = C.QtReads && !Skippable ? Qt.pixel(X, Y) : qRgb(Want.R, Want.G, Want.B);
      const TRgb FromQt{static_cast<std::uint8_t>(qRed(Q)), static_cast<std::uint8_t>(qGreen(Q)),
                        static_cast<std::uint8_t>(qBlue(Q))};
      if ((!(Got == Want) || !(Got == FromQt)) && Wrong++ < 5)
        ADD_FAILURE() << "pixel (" << X << ", " << Y << "): ours " << int(Got.R) << "," << int(Got.G) << ","
                      << int(Got.B) << " written " << int(Want.R) << "," << int(Want.G) << "," << int(Want.B) << " Qt "
                      << int(FromQt.R) << "," << int(FromQt.G) << "," << int(FromQt.B);
    }
  EXPECT_EQ(Wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, BmpReaderKinds,
    testing::Combine(
        testing::Values(
            TReadCase{"Os2_1", Spec(12, 1), 2}, TReadCase{"Os2_4", Spec(12, 4), 16},
            TReadCase{"Os2_8", Spec(12, 8), 256}, TReadCase{"Os2_24", Spec(12, 24), 256},
            TReadCase{"Win_1", Spec(40, 1), 2}, TReadCase{"Win_4", Spec(40, 4), 16},
            TReadCase{"Win_8", Spec(40, 8), 256}, TReadCase{"Win_8_ShortPalette", Used(Spec(40, 8), 20), 20},
            TReadCase{"Win_8_TopDown", TopDown(Spec(40, 8)), 256}, TReadCase{"Win_16_555", Spec(40, 16), 256},
            TReadCase{"Win_16_TopDown", TopDown(Spec(40, 16)), 256}, TReadCase{"Win_24", Spec(40, 24), 256},
            TReadCase{"Win_24_TopDown", TopDown(Spec(40, 24)), 256},
            TReadCase{"Win_24_SparePalette", Used(Spec(40, 24), 16), 256},
            TReadCase{"Win_32_TopByteIgnored", NoisyTop(Spec(40, 32)), 256},
            TReadCase{"Fields40_16_565", Masked(Spec(40, 16, 3), 0xF800, 0x07E0, 0x001F), 256},
            TReadCase{"Fields40_16_444", Masked(Spec(40, 16, 3), 0x0F00, 0x00F0, 0x000F), 256},
            TReadCase{"Fields40_32", NoisyTop(Masked(Spec(40, 32, 3), 0xFF0000, 0xFF00, 0xFF)), 256},
            TReadCase{"Fields40_32_Swapped", Masked(Spec(40, 32, 3), 0xFF, 0xFF00, 0xFF0000), 256},
            TReadCase{"Fields40_32_TopDown", TopDown(Masked(Spec(40, 32, 3), 0xFF000000, 0xFF0000, 0xFF00)), 256},
            TReadCase{"Fields40_32_101010", Masked(Spec(40, 32, 3), 0x3FF00000, 0xFFC00, 0x3FF), 256, false, false},
            TReadCase{"V2_52_16_565", Masked(Spec(52, 16, 3), 0xF800, 0x07E0, 0x001F), 256, false, false},
            TReadCase{"V3_56_32", Masked(Spec(56, 32, 3), 0xFF0000, 0xFF00, 0xFF), 256, false, false},
            TReadCase{"V4_108_24", Spec(108, 24), 256}, TReadCase{"V4_108_8", Spec(108, 8), 256},
            TReadCase{"V4_108_16_565", Masked(Spec(108, 16, 3), 0xF800, 0x07E0, 0x001F), 256},
            TReadCase{"V5_124_32", Masked(Spec(124, 32, 3), 0xFF0000, 0xFF00, 0xFF), 256},
            TReadCase{"V5_124_4", Spec(124, 4), 16}, TReadCase{"Rle8", Spec(40, 8, 1), 256},
            TReadCase{"Rle8_Holes", Spec(40, 8, 1), 256, true},
            TReadCase{"Rle8_ShortPalette", Used(Spec(40, 8, 1), 9), 9, true}, TReadCase{"Rle4", Spec(40, 4, 2), 16},
            TReadCase{"Rle4_Holes", Spec(40, 4, 2), 16, true}, TReadCase{"Rle8_V5", Spec(124, 8, 1), 256, true}),
        testing::Values(std::pair{37, 23}, std::pair{320, 480}, std::pair{1, 1})),
    [](const auto& Info) {
      return std::string(std::get<0>(Info.param).Name) + "_" + std::to_string(std::get<1>(Info.param).first) + "x" +
             std::to_string(std::get<1>(Info.param).second);
    });

// The pixel data of an RLE file replaced by Data, with the sizes in the headers to match.
TBytes WithRle(TBytes File, const TBytes& Data) {
  File.resize(Get32(File, 10));
  File.insert(File.end(), Data.begin(), Data.end());
  Set32(File, 2, static_cast<std::uint32_t>(File.size()));
  Set32(File, 34, static_cast<std::uint32_t>(Data.size()));
  return File;
}

// A 4 × 2 RLE picture of 16 colours whose data is Data.
TBytes SmallRle(bool Four, const TBytes& Data) {
  return WithRle(MakeBmp(MakePattern(4, 2, 16, 1), Spec(40, Four ? 4 : 8, Four ? 2 : 1)), Data);
}

TEST(BmpReader, OddButWholeRleDataIsRead) {
  struct TCase {
    TBytes File;
    std::vector<std::pair<int, int>> Skipped;  // (x, y), y from the top: black
  };
  // End of line on the last row before the end of bitmap; a delta to the very end of a row
  // followed by an end of line; an RLE4 run alternating two colours.
  const TCase Cases[] = {{SmallRle(false, {4, 1, 0, 0, 2, 2, 2, 3, 0, 0, 0, 1}), {}},
                         {SmallRle(false, {2, 1, 0, 2, 2, 0, 0, 0, 4, 3, 0, 1}), {{2, 1}, {3, 1}}},
                         {SmallRle(true, {4, 0x12, 0, 0, 0, 4, 0x34, 0x56, 0, 0, 0, 1}), {}}};
  for (const TCase& C : Cases) {
    TBitmap B;
    TBytesStream Stream(C.File);
    B.LoadFromStream(Stream);
    const QImage Qt = QtRead(C.File);
    ASSERT_FALSE(Qt.isNull());
    for (int Y = 0; Y < 2; ++Y)
      for (int X = 0; X < 4; ++X) {
        const TRgb Got = Ours(B, X, Y);
        const bool Skipped = std::find(C.Skipped.begin(), C.Skipped.end(), std::pair{X, Y}) != C.Skipped.end();
        // Qt leaves skipped pixels as they happen to be in memory.
        EXPECT_EQ(qRgb(Got.R, Got.G, Got.B), Skipped ? qRgb(0, 0, 0) : Qt.pixel(X, Y)) << X << "," << Y;
      }
  }
}

struct TRefusal {
  const char* Name;
  TBytes File;
  std::string Message = "Bitmap image is not valid";
};
void PrintTo(const TRefusal& R, std::ostream* Os) { *Os << R.Name; }

TBytes Patched(TBytes B, std::size_t At, std::uint32_t V) {
  Set32(B, At, V);
  return B;
}
TBytes Patched16(TBytes B, std::size_t At, std::uint16_t V) {
  B[At] = static_cast<std::uint8_t>(V);
  B[At + 1] = static_cast<std::uint8_t>(V >> 8);
  return B;
}
TBytes Cut(TBytes B, std::size_t Size) {
  B.resize(Size);
  return B;
}

std::vector<TRefusal> Refusals() {
  const TTestPicture Big = MakePattern(320, 480, 256, 3), Small = MakePattern(37, 23, 256, 3);
  const TBytes Bits24 = MakeBmp(Big, Spec(40, 24)), Bits8 = MakeBmp(Small, Spec(40, 8));
  const TBytes Fields16 = MakeBmp(Small, Masked(Spec(40, 16, 3), 0xF800, 0x07E0, 0x001F));
  const TBytes Fields32V5 = MakeBmp(Small, Masked(Spec(124, 32, 3), 0xFF0000, 0xFF00, 0xFF));
  const TBytes Rle8 = MakeBmp(MakePatternWithHoles(37, 23, 256, 3), Spec(40, 8, 1));
  const TBytes Rle4 = MakeBmp(MakePatternWithHoles(37, 23, 16, 3), Spec(40, 4, 2));
  TBytes Masks0 = Fields16;
  for (std::size_t I = 54; I < 66; ++I) Masks0[I] = 0;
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

TEST_P(BmpReaderRefusals, IsRefusedWhole) { EXPECT_EQ(LoadFailure(GetParam().File), GetParam().Message); }

INSTANTIATE_TEST_SUITE_P(Damaged, BmpReaderRefusals, testing::ValuesIn(Refusals()),
                         [](const testing::TestParamInfo<TRefusal>& I) { return std::string(I.param.Name); });

// What Qt's reader still made a picture of, and the one cut that kept most of the file.
TEST(BmpReader, QtsReaderAcceptedTheHalfLengthPicture) {
  const TBytes Whole = MakeBmp(MakePattern(320, 480, 256, 3), Spec(40, 24));
  EXPECT_FALSE(QtRead(Cut(Whole, Whole.size() / 2)).isNull());
  EXPECT_EQ(LoadFailure(Cut(Whole, Whole.size() / 2)), "Bitmap image is not valid");
}

// A stream larger than the reader's cap is not read whole: its header still decides.
class TEndlessStream : public TStream {
public:
  explicit TEndlessStream(TBytes Head) : FHead(std::move(Head)) {}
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
    FPosition = (Origin == soBeginning ? 0 : Origin == soCurrent ? FPosition : std::int64_t{1} << 40) + Offset;
    return FPosition;
  }
  std::int64_t Taken = 0;

private:
  TBytes FHead;
  std::int64_t FPosition = 0;
};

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
