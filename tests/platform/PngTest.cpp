/*
 * Tests the PNG reader and writer end to end. PngKinds encodes pseudo-random samples in each
 * colour type and depth with EncodePng, loads them through TPngImage, and compares every pixel
 * with a reference that Sample, To8, OverBlack and Expected compute from the same samples, with
 * alpha composited over black. PngRefused first loads a good picture and then feeds a damaged
 * file, expecting a message and the earlier picture kept. The writer tests save a TBitmap with
 * SaveBitmapAsPng, read it back with a reference decoder, and check how an existing file is
 * replaced or left alone.
 */
#include "Classes.h"
#include "Exceptions.h"
#include "JpegMaker.h"
#include "Png.h"
#include "PngMaker.h"
#include "SysUtils.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
// Reads one pixel from the decoded picture, which must be held as 24-bit RGB; row Y starts
// Y*Stride bytes into Bits and each pixel takes three bytes, so X=2, Y=1 with a stride of 120
// reads bytes 126 to 128.
TRgb RgbAt(const TGraphic& G, int X, int Y) {
  const TPixelRows Rows = G.Pixels();
  EXPECT_EQ(Rows.Layout, plRgb24);
  const std::uint8_t* P = Rows.Bits + Y * Rows.Stride + X * 3;
  return {P[0], P[1], P[2]};
}

// Returns the EInvalidGraphic message from loading File into G; other exception types reach the
// test, and a load that succeeds yields "(no exception)" so the comparison fails with a readable
// value.
std::string Failure(TGraphic& G, const TBytes& File) {
  TBytesStream Stream(File);
  try {
    G.LoadFromStream(Stream);
  } catch (const EInvalidGraphic& E) {
    return E.Message();
  }
  return "(no exception)";
}

// What a pixel must become, worked out from the samples as the format defines them.
unsigned Sample(const TBytes& Row, int Index, int Depth) {
  // 16-bit samples are big-endian byte pairs.
  if (Depth == 16) return Row[Index * 2] << 8 | Row[Index * 2 + 1];
  if (Depth == 8) return Row[Index];
  // Sub-byte samples are packed from the high bits down: with Depth 2 and Index 5 the sample sits
  // in Row[1] at Shift 4 and is masked with 3.
  const int PerByte = 8 / Depth;
  const int Shift = 8 - Depth * (Index % PerByte + 1);
  return (Row[Index / PerByte] >> Shift) & ((1u << Depth) - 1);
}
std::uint8_t To8(unsigned V, int Depth) {
  // Scales a sample to 0..255; 16-bit rounds to nearest (65535 gives 255, 32768 gives 128),
  // smaller depths truncate (4-bit 1 gives 17, 2-bit 2 gives 170).
  if (Depth == 16) return static_cast<std::uint8_t>((V * 255 + 32767) / 65535);
  return static_cast<std::uint8_t>(V * 255 / ((1u << Depth) - 1));
}
// Composites colour C with alpha A over black, rounding: C=200, A=128 gives (25600+127)/255 = 100.
std::uint8_t OverBlack(std::uint8_t C, std::uint8_t A) { return static_cast<std::uint8_t>((C * A + 127) / 255); }

// Slices row Y out of the flat samples, RowBytes per row, then chooses by colour type: 0 grey, 2
// RGB, 3 palette index, 4 grey and alpha, and any other value is read as RGBA.
TRgb Expected(const TPngSpec& S, const TBytes& Samples, int X, int Y) {
  const std::size_t RowBytes = PngRowBytes(S);
  const TBytes Row(Samples.begin() + static_cast<std::ptrdiff_t>(RowBytes * Y),
                   Samples.begin() + static_cast<std::ptrdiff_t>(RowBytes * (Y + 1)));
  const int D = S.BitDepth;
  switch (S.ColorType) {
    case 0: {
      const std::uint8_t G = To8(Sample(Row, X, D), D);
      return {G, G, G};
    }
    case 2:
      return {To8(Sample(Row, X * 3, D), D), To8(Sample(Row, X * 3 + 1, D), D), To8(Sample(Row, X * 3 + 2, D), D)};
    case 3: {
      const unsigned I = Sample(Row, X, D);
      // Indices past the end of Alphas are opaque; palette entries are already 8-bit, so only
      // alpha is applied, without To8.
      const std::uint8_t A = I < S.Alphas.size() ? S.Alphas[I] : 255;
      return {OverBlack(S.Palette[I * 3], A), OverBlack(S.Palette[I * 3 + 1], A), OverBlack(S.Palette[I * 3 + 2], A)};
    }
    case 4: {
      // Grey and alpha alternate, so pixel X starts at sample X*2.
      const std::uint8_t G = To8(Sample(Row, X * 2, D), D), A = To8(Sample(Row, X * 2 + 1, D), D);
      return {OverBlack(G, A), OverBlack(G, A), OverBlack(G, A)};
    }
    default: {
      const std::uint8_t A = To8(Sample(Row, X * 4 + 3, D), D);
      return {OverBlack(To8(Sample(Row, X * 4, D), D), A), OverBlack(To8(Sample(Row, X * 4 + 1, D), D), A),
              OverBlack(To8(Sample(Row, X * 4 + 2, D), D), A)};
    }
  }
}

struct TPngCase {
  const char* Name;
  TPngSpec Spec;
};
// Lets googletest print a case by its name instead of its bytes.
void PrintTo(const TPngCase& C, std::ostream* Os) { *Os << C.Name; }

class PngKinds : public testing::TestWithParam<TPngCase> {};

// Random samples in every colour type and depth; each pixel checked against the format's own
// definition, transparency over black.
TEST_P(PngKinds, EveryPixelIsWhatTheSamplesSay) {
  TPngSpec S = GetParam().Spec;
  TBytes Samples = PseudoRandomBytes(PngRowBytes(S) * S.Height, 77);
  if (S.ColorType == 3) {  // indices inside the palette
    const unsigned Colours = static_cast<unsigned>(S.Palette.size() / 3);
    for (int Y = 0; Y < S.Height; ++Y)
      for (int X = 0; X < S.Width; ++X) {
        // Isolates each pixel's index bits with the same packing as Sample and reduces them modulo
        // the palette size: at depth 8 with 200 colours an index of 230 becomes 30, while 1- and
        // 4-bit palettes hold 1<<Depth colours, so their indices already fit.
        const int PerByte = 8 / S.BitDepth, Shift = 8 - S.BitDepth * (X % PerByte + 1);
        std::uint8_t& B = Samples[PngRowBytes(S) * Y + X / PerByte];
        const unsigned Mask = ((1u << S.BitDepth) - 1) << Shift;
        const unsigned Index = ((B & Mask) >> Shift) % Colours;
        B = static_cast<std::uint8_t>((B & ~Mask) | Index << Shift);
      }
  }
  TPngImage Png;
  TBytesStream Stream(EncodePng(S, Samples));
  Png.LoadFromStream(Stream);
  ASSERT_EQ(Png.Width(), S.Width);
  ASSERT_EQ(Png.Height(), S.Height);
  for (int Y = 0; Y < S.Height; ++Y)
    for (int X = 0; X < S.Width; ++X) ASSERT_EQ(RgbAt(Png, X, Y), Expected(S, Samples, X, Y)) << X << "," << Y;
}

// Palette images get pseudo-random colours: 200 at depth 8, so some index values fall outside and
// are remapped by the test, otherwise one for each index the depth can hold.
TPngSpec Spec(int Width, int Height, int ColorType, int Depth, bool Interlaced = false) {
  TPngSpec S;
  S.Width = Width;
  S.Height = Height;
  S.ColorType = ColorType;
  S.BitDepth = Depth;
  S.Interlaced = Interlaced;
  if (ColorType == 3) {
    const int Colours = Depth == 8 ? 200 : 1 << Depth;
    S.Palette = PseudoRandomBytes(static_cast<std::size_t>(Colours) * 3, 5);
  }
  return S;
}

TPngSpec WithAlphas(TPngSpec S) {
  S.Alphas = {0, 255, 128, 1, 254};  // the rest are opaque
  return S;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PngKinds,
    testing::Values(TPngCase{"Rgb8", Spec(37, 11, 2, 8)}, TPngCase{"Rgb16", Spec(13, 7, 2, 16)},
                    TPngCase{"Rgba8", Spec(29, 9, 6, 8)}, TPngCase{"Rgba16", Spec(9, 9, 6, 16)},
                    TPngCase{"Gray1", Spec(21, 5, 0, 1)}, TPngCase{"Gray2", Spec(19, 5, 0, 2)},
                    TPngCase{"Gray4", Spec(17, 5, 0, 4)}, TPngCase{"Gray8", Spec(15, 6, 0, 8)},
                    TPngCase{"Gray16", Spec(15, 6, 0, 16)}, TPngCase{"GrayAlpha8", Spec(14, 6, 4, 8)},
                    TPngCase{"GrayAlpha16", Spec(14, 6, 4, 16)}, TPngCase{"Palette8", Spec(33, 8, 3, 8)},
                    TPngCase{"Palette4Transparent", WithAlphas(Spec(31, 8, 3, 4))},
                    TPngCase{"Palette8Transparent", WithAlphas(Spec(31, 8, 3, 8))},
                    TPngCase{"Palette1", Spec(25, 3, 3, 1)}, TPngCase{"Rgb8Interlaced", Spec(23, 19, 2, 8, true)},
                    TPngCase{"Rgba16Interlaced", Spec(11, 13, 6, 16, true)}),
    [](const testing::TestParamInfo<TPngCase>& I) { return std::string(I.param.Name); });

// The picture for the refusal and clone tests, 40 by 30 RGB; its width of 40 is what PngRefused
// checks after a refusal.
TBytes GoodPng() {
  const TPngSpec S = Spec(40, 30, 2, 8);
  return EncodePng(S, PseudoRandomBytes(PngRowBytes(S) * S.Height, 9));
}

// The offset of the first IDAT chunk's data.
std::size_t IdatData(const TBytes& Png) {
  // Walks the chunks after the 8-byte signature; each is a 4-byte big-endian length, a 4-byte
  // type, the data and a 4-byte CRC, hence the step of 12 plus the length: a 13-byte IHDR at
  // offset 8 puts the next chunk at 33.
  for (std::size_t I = 8; I + 8 < Png.size();
       I += 12 + (Png[I] << 24 | Png[I + 1] << 16 | Png[I + 2] << 8 | Png[I + 3]))
    if (std::string(Png.begin() + static_cast<std::ptrdiff_t>(I) + 4,
                    Png.begin() + static_cast<std::ptrdiff_t>(I) + 8) == "IDAT")
      return I + 8;
  // 0 when no IDAT chunk type was found before the end.
  return 0;
}

struct TBadCase {
  const char* Name;
  std::function<TBytes()> Make;
  std::string Message;
};
void PrintTo(const TBadCase& C, std::ostream* Os) { *Os << C.Name; }

class PngRefused : public testing::TestWithParam<TBadCase> {};

// A refused file raises the message and leaves the object's earlier picture in place.
TEST_P(PngRefused, WithItsMessage) {
  // Loading a good picture first lets the test see that a refused load keeps it.
  TPngImage Png;
  TBytesStream Good(GoodPng());
  Png.LoadFromStream(Good);
  const std::string Message = Failure(Png, GetParam().Make());
  // Only the start of the message is compared, so the loader may append detail after it.
  EXPECT_EQ(Message.substr(0, GetParam().Message.size()), GetParam().Message) << Message;
  EXPECT_EQ(Png.Width(), 40);
  EXPECT_FALSE(Png.Empty());
}

const std::string kDamaged = kPngDamagedMessage, kTruncated = kPngTruncatedMessage;

INSTANTIATE_TEST_SUITE_P(
    Cases, PngRefused,
    testing::Values(TBadCase{"Empty", [] { return TBytes(); }, kTruncated},
                    TBadCase{"SignatureOnly",
                             [] {
                               TBytes P = GoodPng();
                               P.resize(8);
                               return P;
                             },
                             kTruncated},
                    TBadCase{"CutInPixels",
                             [] {
                               TBytes P = GoodPng();
                               // Ends the file 100 bytes into the first IDAT chunk's data.
                               P.resize(IdatData(P) + 100);
                               return P;
                             },
                             kTruncated},
                    TBadCase{"CutBeforeEnd",
                             [] {
                               TBytes P = GoodPng();
                               // IEND carries no data, so its chunk is exactly 12 bytes and this
                               // drops it whole.
                               P.resize(P.size() - 12);  // IEND missing
                               return P;
                             },
                             kTruncated},
                    TBadCase{"PixelDataChanged",  // the chunk's CRC no longer matches
                             [] {
                               TBytes P = GoodPng();
                               // Flips one bit 20 bytes into the IDAT data; lengths stay intact,
                               // so the file still reads to its end.
                               P[IdatData(P) + 20] ^= 0x40;
                               return P;
                             },
                             kDamaged},
                    TBadCase{"NotAPng", [] { return EncodeJpeg(8, 8, PseudoRandomBytes(192, 1), TJpegKind::Baseline); },
                             kDamaged},
                    TBadCase{"HeaderSaysZeroWide",
                             [] {
                               TBytes P = GoodPng();
                               // Width is IHDR's first field: 8 signature bytes, a 4-byte length
                               // and a 4-byte type put it at bytes 16 to 19.
                               P[16] = P[17] = P[18] = P[19] = 0;
                               return P;
                             },
                             kDamaged},
                    TBadCase{"TooWide", [] { return EncodePng(Spec(9000, 1, 0, 1), TBytes(1125)); },
                             "图片尺寸太大（宽 9000，高 1），最大为 8196 × 8196"}),
    [](const testing::TestParamInfo<TBadCase>& I) { return std::string(I.param.Name); });

TEST(PngImage, ClonesShareThePicture) {
  TPngImage Png;
  TBytesStream Stream(GoodPng());
  Png.LoadFromStream(Stream);
  const std::unique_ptr<TGraphic> Copy = Png.Clone();
  EXPECT_NE(dynamic_cast<TPngImage*>(Copy.get()), nullptr);
  // The copy must point at the same pixel memory as the original.
  EXPECT_EQ(Copy->Pixels().Bits, Png.Pixels().Bits);
}

class PngWriter : public testing::Test {
protected:
  TTempDir Dir;
};

// Written by ours, read by libpng's simplified API: every pixel comes back, in both formats
// of the working bitmap.
TEST_F(PngWriter, WritesEveryPixel) {
  // In pf32bit the fourth byte of each pixel is left unwritten and never compared.
  for (const TPixelFormat Format : {pf24bit, pf32bit}) {
    TBitmap Bitmap;
    Bitmap.SetPixelFormat(Format);
    Bitmap.SetWidth(31);
    Bitmap.SetHeight(17);
    const TBytes Noise = PseudoRandomBytes(31 * 17 * 3, 3);
    const int Bytes = Format == pf24bit ? 3 : 4;
    for (int Y = 0; Y < 17; ++Y)
      for (int X = 0; X < 31; ++X)
        for (int C = 0; C < 3; ++C) Bitmap.ScanLine(Y)[X * Bytes + C] = Noise[(Y * 31 + X) * 3 + C];
    const std::string File = Dir.Path() + "/out.png";
    SaveBitmapAsPng(Bitmap, File);
    int Width = 0, Height = 0;
    // The reference decoder returns packed RGB, three bytes per pixel, row after row.
    const TBytes Rgb = ReferenceDecodePngFile(File, Width, Height);
    ASSERT_EQ(Width, 31);
    ASSERT_EQ(Height, 17);
    for (std::size_t I = 0; I < 31 * 17; ++I)  // the bitmap's blue, green, red against red, green, blue
      ASSERT_EQ((TRgb{Rgb[I * 3], Rgb[I * 3 + 1], Rgb[I * 3 + 2]}),
                (TRgb{Noise[I * 3 + 2], Noise[I * 3 + 1], Noise[I * 3]}))
          << I;
  }
}

// An earlier file is replaced only by a whole one; nothing is left beside it.
TEST_F(PngWriter, ReplacesAnEarlierFileWhole) {
  TBitmap Bitmap;
  Bitmap.SetPixelFormat(pf24bit);
  Bitmap.SetWidth(3);
  Bitmap.SetHeight(2);
  const std::string File = Dir.Path() + "/out.png";
  // A 5000-byte junk file is already at the target; afterwards the file must decode to 3 by 2
  // pixels, 18 bytes, with no .tmp beside it.
  WriteBytes(File, TBytes(5000, 'x'));
  SaveBitmapAsPng(Bitmap, File);
  int Width = 0, Height = 0;
  EXPECT_EQ(ReferenceDecodePngFile(File, Width, Height).size(), 3u * 2 * 3);
  EXPECT_FALSE(FileExists(File + ".tmp"));
}

TEST_F(PngWriter, RefusesAnEmptyBitmapAndTouchesNoFile) {
  // A default TBitmap has no pixels; saving must throw before the 10 existing bytes are touched.
  TBitmap Empty;
  const std::string File = Dir.Path() + "/out.png";
  WriteBytes(File, TBytes(10, 'x'));
  EXPECT_THROW(SaveBitmapAsPng(Empty, File), EInvalidGraphic);
  EXPECT_EQ(ReadBytes(File), TBytes(10, 'x'));
  EXPECT_FALSE(FileExists(File + ".tmp"));
}

TEST_F(PngWriter, AFolderThatIsMissingRaisesTheCreateError) {
  TBitmap Bitmap;
  Bitmap.SetPixelFormat(pf24bit);
  Bitmap.SetWidth(2);
  Bitmap.SetHeight(2);
  // The subfolder is not created, so opening the file fails with EFCreateError.
  EXPECT_THROW(SaveBitmapAsPng(Bitmap, Dir.Path() + "/missing/out.png"), EFCreateError);
}
}  // namespace
