/*
 * Tests the JPEG loader TJPEGImage against a reference libjpeg decode. Pictures made by EncodeJpeg
 * in several kinds are loaded from files or memory streams, read through Pixels() or drawn onto a
 * bitmap, and compared pixel by pixel with ReferenceDecodeJpeg. Damaged files come from small byte
 * edits found by walking the marker segments. Each must either be refused with libjpeg's message
 * number, leaving the image empty, or be read exactly as the undamaged file. Other tests cover
 * oversized declared sizes, empty and missing input, and a failed load that keeps the previous
 * picture and leaves no file open.
 */
#include "BmpMaker.h"
#include "Classes.h"
#include "Exceptions.h"
#include "Jpeg.h"
#include "JpegMaker.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <tuple>

#include <jpeglib.h>
#include <jerror.h>

namespace {
// A pixel of the decoded picture, read from the rows it hands a toolkit.
TRgb RgbAt(const TJPEGImage& J, int X, int Y) {
  const TPixelRows Rows = J.Pixels();
  // Pixels() must hand out 24-bit rows whose bytes run R, G, B, unlike the bitmap scan lines
  // below, which run B, G, R.
  EXPECT_EQ(Rows.Layout, plRgb24);
  // Rows are Stride bytes apart, so padding at a row's end is skipped.
  const std::uint8_t* P = Rows.Bits + Y * Rows.Stride + X * 3;
  return {P[0], P[1], P[2]};
}

// Returns the loader's message, or a marker text when the load succeeds.
std::string Failure(TGraphic& G, const std::string& File) {
  try {
    G.LoadFromFile(File);
  } catch (const Exception& E) {
    return E.Message();
  }
  return "(no exception)";
}

std::string JpegError(int Code) { return "JPEG error #" + std::to_string(Code); }

// Rewrites the frame header's height and width (SOF0 or SOF2).
TBytes WithDeclaredSize(TBytes Jpeg, int Width, int Height) {
  // Scans byte by byte and stops at the first match. I + 8 < size keeps all bytes touched in
  // range.
  for (std::size_t I = 0; I + 8 < Jpeg.size(); ++I)
    if (Jpeg[I] == 0xFF && (Jpeg[I + 1] == 0xC0 || Jpeg[I + 1] == 0xC2)) {
      // A frame header holds the marker (2 bytes), the length (2) and the precision (1), then
      // big-endian height and width at I+5 to I+8.
      Jpeg[I + 5] = static_cast<std::uint8_t>(Height >> 8);
      Jpeg[I + 6] = static_cast<std::uint8_t>(Height);
      Jpeg[I + 7] = static_cast<std::uint8_t>(Width >> 8);
      Jpeg[I + 8] = static_cast<std::uint8_t>(Width);
      return Jpeg;
    }
  ADD_FAILURE() << "no frame header";
  return Jpeg;
}

TBytes SampleJpeg(TJpegKind Kind, int W = 64, int H = 48) { return EncodeJpeg(W, H, PhotoLikeRgb(W, H, 5), Kind); }

class JpegKinds : public testing::TestWithParam<std::tuple<TJpegKind, std::pair<int, int>>> {};

// Kind and size come from the Combine below.
TEST_P(JpegKinds, DecodesAsLibjpegsDefaultsDoAndDrawsAsBlueGreenRed) {
  const auto& [Kind, Size] = GetParam();
  const auto [W, H] = Size;
  const TBytes File = SampleJpeg(Kind, W, H);
  const TDecoded Reference = ReferenceDecodeJpeg(File);
  TTempDir Dir;
  WriteBytes(Dir.Path() + "p.jpg", File);

  TJPEGImage Jpeg;
  Jpeg.LoadFromFile(Dir.Path() + "p.jpg");
  ASSERT_EQ(Jpeg.Width(), W);
  ASSERT_EQ(Jpeg.Height(), H);
  TBitmap Work;
  Work.SetHeight(H);
  Work.SetWidth(W);
  // The 24-bit format is set before drawing, so the scan lines read below hold 3 bytes a pixel in
  // B, G, R order.
  Work.SetPixelFormat(pf24bit);
  Work.Canvas()->Draw(0, 0, Jpeg);
  int Wrong = 0;
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) {
      const std::uint8_t* P = Work.ScanLine(Y) + X * 3;
      if (!(TRgb{P[2], P[1], P[0]} == Reference.At(X, Y)) && Wrong++ < 5)
        ADD_FAILURE() << "pixel (" << X << ", " << Y << ")";
    }
  EXPECT_EQ(Wrong, 0);
}

// Four kinds at two sizes; 17 × 9 is not a multiple of 8 or 16, so blocks at the right and bottom
// edges are partly outside the picture.
INSTANTIATE_TEST_SUITE_P(Kinds, JpegKinds,
                         testing::Combine(testing::Values(TJpegKind::Baseline, TJpegKind::Progressive,
                                                          TJpegKind::Grayscale, TJpegKind::Restarts),
                                          testing::Values(std::pair{320, 480}, std::pair{17, 9})));

TEST(Jpeg, ATruncatedFileIsAnError) {
  TTempDir Dir;
  for (const TJpegKind Kind : {TJpegKind::Baseline, TJpegKind::Progressive}) {
    const TBytes Whole = SampleJpeg(Kind, 320, 480);
    // Both cuts must give libjpeg's end-of-file warning number as the error, and leave J empty.
    for (const std::size_t Keep : {Whole.size() / 2, Whole.size() - 2}) {  // half; all but the end marker
      WriteBytes(Dir.Path() + "cut.jpg", TBytes(Whole.begin(), Whole.begin() + static_cast<std::ptrdiff_t>(Keep)));
      TJPEGImage J;
      EXPECT_EQ(Failure(J, Dir.Path() + "cut.jpg"), JpegError(JWRN_JPEG_EOF)) << Keep;
      EXPECT_TRUE(J.Empty());
    }
  }
}

TEST(Jpeg, FilesThatAreNoJpegGiveLibjpegsMessageNumber) {
  TTempDir Dir;
  TJPEGImage J;
  // A BMP file does not start with the JPEG start-of-image marker, so libjpeg refuses it with
  // JERR_NO_SOI.
  WriteBytes(Dir.Path() + "a.jpg", MakeBmp(MakeSolid(4, 4, {1, 2, 3}), TBmpKind::Bits24));
  EXPECT_EQ(Failure(J, Dir.Path() + "a.jpg"), JpegError(JERR_NO_SOI));
  WriteBytes(Dir.Path() + "a.jpg", {});
  EXPECT_EQ(Failure(J, Dir.Path() + "a.jpg"), JpegError(JERR_INPUT_EMPTY));
  // A declared width of 0 gives JERR_EMPTY_IMAGE.
  WriteBytes(Dir.Path() + "a.jpg", WithDeclaredSize(SampleJpeg(TJpegKind::Baseline), 0, 48));
  EXPECT_EQ(Failure(J, Dir.Path() + "a.jpg"), JpegError(JERR_EMPTY_IMAGE));
  // The catch uses the base class the error box catches. The dynamic_cast to a reference would
  // throw std::bad_cast if the exception were not an EJPEG.
  try {
    J.LoadFromFile(Dir.Path() + "a.jpg");
  } catch (const EInvalidGraphic& E) {  // what the window's error box shows for any picture
    EXPECT_EQ(dynamic_cast<const EJPEG&>(E).Code(), JERR_EMPTY_IMAGE);
  }
}

TEST(Jpeg, AHugeDeclaredSizeIsRefusedFromTheHeader) {
  TTempDir Dir;
  for (const TJpegKind Kind : {TJpegKind::Baseline, TJpegKind::Progressive}) {
    // Both baseline and progressive files must be refused from the header's declared 60000 ×
    // 60000.
    WriteBytes(Dir.Path() + "big.jpg", WithDeclaredSize(SampleJpeg(Kind), 60000, 60000));
    TJPEGImage J;
    EXPECT_EQ(Failure(J, Dir.Path() + "big.jpg"), "图片尺寸太大（宽 60000，高 60000），最大为 8196 × 8196");
  }
  // One dimension alone over the limit suffices: 8197 is one more than the largest width the
  // message names.
  WriteBytes(Dir.Path() + "wide.jpg", WithDeclaredSize(SampleJpeg(TJpegKind::Baseline), 8197, 48));
  TJPEGImage J;
  EXPECT_EQ(Failure(J, Dir.Path() + "wide.jpg"), "图片尺寸太大（宽 8197，高 48），最大为 8196 × 8196");
}

TEST(Jpeg, AFailedLoadLeavesNothingOpenAndTheNextLoadWorks) {
  TTempDir Dir;
  const TBytes Good = SampleJpeg(TJpegKind::Baseline);
  WriteBytes(Dir.Path() + "good.jpg", Good);
  // The first 300 bytes of a good file.
  WriteBytes(Dir.Path() + "cut.jpg", TBytes(Good.begin(), Good.begin() + 300));
  TJPEGImage J;
  J.LoadFromFile(Dir.Path() + "good.jpg");
  // Counted after the good load, so the only change measured is the failed load's.
  const int Before = OpenDescriptorCount();
  EXPECT_THROW(J.LoadFromFile(Dir.Path() + "cut.jpg"), EJPEG);
  EXPECT_EQ(OpenDescriptorCount(), Before);
  // The failed load leaves the previous 64 × 48 picture in place.
  EXPECT_EQ(J.Width(), 64);  // the previous picture stays
  J.LoadFromFile(Dir.Path() + "good.jpg");
  EXPECT_EQ(J.Height(), 48);
}

TEST(Jpeg, AMissingFileIsAnOpenError) {
  TTempDir Dir;
  TJPEGImage J;
  EXPECT_EQ(Failure(J, Dir.Path() + "missing.jpg"),
            "Cannot open file \"" + Dir.Path() + "missing.jpg\". " + FileNotFoundText());
}
}  // namespace

namespace {
// Adobe CMYK pictures have no RGB output in libjpeg; they are turned into RGB here.
TEST(Jpeg, CmykPicturesArriveInTheirColours) {
  TTempDir Dir;
  // Each colour is checked at the centre pixel (8, 8), allowing 3 per channel.
  const TRgb Colours[] = {{255, 255, 255}, {255, 0, 0}, {0, 0, 255}, {40, 160, 90}};
  for (const TRgb C : Colours) {
    WriteBytes(Dir.Path() + "cmyk.jpg", EncodeJpeg(16, 16, RgbOf(MakeSolid(16, 16, C)), TJpegKind::Cmyk));
    TJPEGImage J;
    J.LoadFromFile(Dir.Path() + "cmyk.jpg");
    const TRgb P = RgbAt(J, 8, 8);
    EXPECT_NEAR(P.R, C.R, 3);
    EXPECT_NEAR(P.G, C.G, 3);
    EXPECT_NEAR(P.B, C.B, 3);
  }
}
}  // namespace

namespace {
// Where a marker segment starts, walking the segments from the start of the file up to the
// first scan; npos when there is none before it.
std::size_t SegmentAt(const TBytes& J, std::uint8_t Marker) {
  // Starts just after SOI. The 2-byte big-endian length counts itself but not the marker, hence P
  // + 2 + length. The loop stops at the first byte that is not 0xFF or at SOS, yet SOS itself can
  // be found because the match is tested first.
  for (std::size_t P = 2; P + 4 <= J.size() && J[P] == 0xFF;) {
    if (J[P + 1] == Marker) return P;
    if (J[P + 1] == 0xDA) break;
    P += 2 + (J[P + 2] << 8 | J[P + 3]);
  }
  return std::string::npos;
}

// The first byte of the first scan's entropy-coded data.
std::size_t ScanStart(const TBytes& J) {
  const std::size_t Sos = SegmentAt(J, 0xDA);
  EXPECT_NE(Sos, std::string::npos);
  // The entropy-coded data follows the SOS segment directly.
  return Sos + 2 + (J[Sos + 2] << 8 | J[Sos + 3]);
}

// Searches from From onwards. A failed search is reported, and its position is then J.size().
std::size_t Find(const TBytes& J, std::size_t From, std::initializer_list<std::uint8_t> What) {
  const auto It = std::search(J.begin() + static_cast<std::ptrdiff_t>(From), J.end(), What.begin(), What.end());
  EXPECT_NE(It, J.end());
  return static_cast<std::size_t>(It - J.begin());
}

TBytes Inserted(TBytes J, std::size_t At, const TBytes& What) {
  J.insert(J.begin() + static_cast<std::ptrdiff_t>(At), What.begin(), What.end());
  return J;
}

using TDamage = TBytes (*)(const TBytes&);

// Damage edits a fresh sample of Kind, 320 × 480.
struct TJpegDamage {
  const char* Name;
  TJpegKind Kind;
  TDamage Damage;
  int Refusal;  // libjpeg's message number, or 0: read, and pixel for pixel as the undamaged file
};
void PrintTo(const TJpegDamage& D, std::ostream* Os) { *Os << D.Name; }

TBytes ScanCutThenEnd(const TBytes& J) {
  const std::size_t Start = ScanStart(J);
  // Keeps all headers and half the entropy-coded data, then ends with EOI, so the decoder meets a
  // marker early.
  TBytes R(J.begin(), J.begin() + static_cast<std::ptrdiff_t>(Start + (J.size() - Start) / 2));
  R.insert(R.end(), {0xFF, 0xD9});
  return R;
}
TBytes BytesBetweenSegments(const TBytes& J) {
  // Six bytes before SOF0, or before SOF2 in a progressive file. They start with 0x00, not a
  // marker, and the file must still read whole.
  return Inserted(J, SegmentAt(J, 0xC0) != std::string::npos ? SegmentAt(J, 0xC0) : SegmentAt(J, 0xC2),
                  {0x00, 0x11, 'j', 'u', 'n', 'k'});
}
TBytes BytesBeforeTheScanHeader(const TBytes& J) { return Inserted(J, SegmentAt(J, 0xDA), {0x01, 0x02, 0x03}); }
TBytes JfifMinor9(const TBytes& J) {
  TBytes R = J;
  R[SegmentAt(J, 0xE0) + 10] = 9;  // after the marker, length and "JFIF\0": major, minor
  return R;
}
TBytes JfifMajor2(const TBytes& J) {
  TBytes R = J;
  // Offset 9 is the major version, one byte before the minor version set above.
  R[SegmentAt(J, 0xE0) + 9] = 2;
  return R;
}
TBytes RestartRenumbered(const TBytes& J) {
  TBytes R = J;
  // The first RST1 after the scan start becomes RST5, out of sequence.
  R[Find(J, ScanStart(J), {0xFF, 0xD1}) + 1] = 0xD5;
  return R;
}
TBytes RestartRemoved(const TBytes& J) {
  TBytes R = J;
  // Removes the first RST1's two bytes, so two intervals run together.
  const std::size_t At = Find(J, ScanStart(J), {0xFF, 0xD1});
  R.erase(R.begin() + static_cast<std::ptrdiff_t>(At), R.begin() + static_cast<std::ptrdiff_t>(At + 2));
  return R;
}
TBytes BytesBeforeARestart(const TBytes& J) { return Inserted(J, Find(J, ScanStart(J), {0xFF, 0xD2}), {0x12, 0x34}); }
// Inserted before the last two bytes, the end marker.
TBytes BytesAfterTheScan(const TBytes& J) { return Inserted(J, J.size() - 2, {0x55, 0x66, 0x77}); }
// Stuffed 0xFF bytes are all one bits, a code no Huffman table may hold. libjpeg's fast
// decoding path passes over such a code without a word, and the scan then ends with bytes
// left over; near the end of the data its careful path names the bad code.
TBytes AllOnesInTheScan(const TBytes& J) {
  TBytes R = J;
  // A third of the way into the entropy-coded data.
  const std::size_t At = ScanStart(J) + (J.size() - ScanStart(J)) / 3;
  // Eight 0xFF 0x00 pairs, 64 one bits in all.
  for (std::size_t I = 0; I < 16; I += 2) R[At + I] = 0xFF, R[At + I + 1] = 0x00;
  return R;
}
TBytes AllOnesNearTheEnd(const TBytes& J) {
  TBytes R = J;
  // 100 bytes before the end of the file, still inside the scan data of a 320 × 480 sample.
  const std::size_t At = J.size() - 100;
  for (std::size_t I = 0; I < 16; I += 2) R[At + I] = 0xFF, R[At + I + 1] = 0x00;
  return R;
}

class JpegDamageTest : public testing::TestWithParam<TJpegDamage> {};

TEST_P(JpegDamageTest, IsRefusedWithTheWarningsNumberOrReadWhole) {
  const TJpegDamage& D = GetParam();
  const TBytes Whole = SampleJpeg(D.Kind, 320, 480);
  const TBytes Damaged = D.Damage(Whole);
  // Each damage must change the file, or the case would test nothing.
  ASSERT_NE(Damaged, Whole);
  TJPEGImage J;
  TBytesStream Stream(Damaged);
  // A nonzero Refusal means the load must throw an EJPEG with that number and leave J empty. Zero
  // means the file must read as the undamaged one does.
  if (D.Refusal) {
    try {
      J.LoadFromStream(Stream);
      ADD_FAILURE() << "accepted";
    } catch (const EJPEG& E) {
      EXPECT_EQ(E.Message(), JpegError(D.Refusal));
    }
    EXPECT_TRUE(J.Empty());
    return;
  }
  J.LoadFromStream(Stream);
  // The reference is decoded from the undamaged file, not the damaged one.
  const TDecoded Reference = ReferenceDecodeJpeg(Whole);
  ASSERT_EQ(J.Width(), Reference.Width);
  ASSERT_EQ(J.Height(), Reference.Height);
  int Wrong = 0;
  for (int Y = 0; Y < J.Height(); ++Y)
    for (int X = 0; X < J.Width(); ++X)
      if (!(RgbAt(J, X, Y) == Reference.At(X, Y))) ++Wrong;
  EXPECT_EQ(Wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Damaged, JpegDamageTest,
    testing::Values(TJpegDamage{"ScanCutThenEnd", TJpegKind::Baseline, ScanCutThenEnd, JWRN_HIT_MARKER},
                    TJpegDamage{"ProgressiveScanCutThenEnd", TJpegKind::Progressive, ScanCutThenEnd, JWRN_HIT_MARKER},
                    TJpegDamage{"RestartRenumbered", TJpegKind::Restarts, RestartRenumbered, JWRN_MUST_RESYNC},
                    TJpegDamage{"RestartRemoved", TJpegKind::Restarts, RestartRemoved, JWRN_EXTRANEOUS_DATA},
                    TJpegDamage{"BytesBeforeARestart", TJpegKind::Restarts, BytesBeforeARestart, JWRN_EXTRANEOUS_DATA},
                    TJpegDamage{"BytesAfterTheScan", TJpegKind::Baseline, BytesAfterTheScan, JWRN_EXTRANEOUS_DATA},
                    TJpegDamage{"AllOnesInTheScan", TJpegKind::Baseline, AllOnesInTheScan, JWRN_EXTRANEOUS_DATA},
                    TJpegDamage{"AllOnesNearTheEnd", TJpegKind::Baseline, AllOnesNearTheEnd, JWRN_HUFF_BAD_CODE},
                    TJpegDamage{"BytesBetweenSegments", TJpegKind::Baseline, BytesBetweenSegments, 0},
                    TJpegDamage{"ProgressiveBytesBetweenSegments", TJpegKind::Progressive, BytesBetweenSegments, 0},
                    TJpegDamage{"BytesBeforeTheScanHeader", TJpegKind::Baseline, BytesBeforeTheScanHeader, 0},
                    TJpegDamage{"JfifMinorVersion9", TJpegKind::Baseline, JfifMinor9, 0},
                    TJpegDamage{"JfifMajorVersion2", TJpegKind::Baseline, JfifMajor2, 0}),
    [](const testing::TestParamInfo<TJpegDamage>& I) { return std::string(I.param.Name); });

TEST(Jpeg, LoadsFromAStreamInMemoryAsFromAFile) {
  const TBytes File = SampleJpeg(TJpegKind::Progressive, 33, 17);
  TTempDir Dir;
  WriteBytes(Dir.Path() + "p.jpg", File);
  TJPEGImage FromFile, FromMemory;
  FromFile.LoadFromFile(Dir.Path() + "p.jpg");
  TBytesStream Stream(File);
  FromMemory.LoadFromStream(Stream);
  ASSERT_EQ(FromFile.Width(), FromMemory.Width());
  ASSERT_EQ(FromFile.Height(), FromMemory.Height());
  for (int Y = 0; Y < FromFile.Height(); ++Y)
    for (int X = 0; X < FromFile.Width(); ++X)
      ASSERT_EQ(RgbAt(FromFile, X, Y), RgbAt(FromMemory, X, Y)) << X << "," << Y;
  TBytesStream Empty({});
  // rfind with position 0 tests for a prefix: the message must start with that text.
  EXPECT_EQ(Failure(FromMemory, "/nonexistent/x.jpg").rfind("Cannot open file", 0), 0u);
  try {
    // An empty memory stream gives the same JERR_INPUT_EMPTY number as an empty file.
    FromMemory.LoadFromStream(Empty);
    ADD_FAILURE() << "accepted";
  } catch (const EJPEG& E) {
    EXPECT_EQ(E.Code(), JERR_INPUT_EMPTY);
  }
}
}  // namespace
