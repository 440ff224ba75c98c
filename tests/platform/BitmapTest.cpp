/*
 * Checks the picture classes against files made in the test: BMPs of every depth and size must
 * arrive pixel for pixel in a 24-bit working bitmap, and broken, oversized or missing files must
 * fail with fixed messages. Further cases cover resizing, clipped drawing, clones sharing their
 * rows until the original is written, and the two extension tables that pick a picture class. The
 * last part saves bitmaps as 24-bit bottom-up BMPs, checks the header fields by offset, and reads
 * the file back. Each test works in its own TTempDir.
 */
#include "Classes.h"
#include "BmpMaker.h"
#include "Exceptions.h"
#include "GraphicFormats.h"
#include "Graphics.h"
#include "Jpeg.h"
#include "Png.h"
#include "JpegMaker.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {
// Returns the Exception's message, or "(no exception)" when the load succeeds, so a comparison of
// messages also fails readably when nothing is thrown.
std::string Failure(TGraphic& G, const std::string& File) {
  try {
    G.LoadFromFile(File);
  } catch (const Exception& E) {
    return E.Message();
  }
  return "(no exception)";
}

// The working bitmap's way: Height, Width, 24 bits, Draw.
void DrawInto(TBitmap& Work, const TGraphic& Source) {
  // Size and format are set before Draw, so the source is drawn into a bitmap of its own size.
  Work.SetHeight(Source.Height());
  Work.SetWidth(Source.Width());
  Work.SetPixelFormat(pf24bit);
  Work.Canvas()->Draw(0, 0, Source);
}

// Assumes a 24-bit row: its bytes are blue, green, red, so they are returned reversed as red,
// green, blue.
TRgb PixelAt(TBitmap& B, int X, int Y) {
  const std::uint8_t* P = B.ScanLine(Y) + X * 3;
  return {P[2], P[1], P[0]};
}

// Colours is the palette size given to MakePattern, so the pattern fits the depth: 2 for 1-bit, 16
// for 4-bit, 256 for the rest.
struct TDepth {
  TBmpKind Kind;
  std::size_t Colours;
  const char* Name;
};

class BitmapDepths : public testing::TestWithParam<std::tuple<TDepth, std::pair<int, int>>> {};

TEST_P(BitmapDepths, EveryPixelArrivesInTheWorkingBitmapAsBlueGreenRed) {
  const auto& [Depth, Size] = GetParam();
  const TTestPicture Picture = MakePattern(Size.first, Size.second, Depth.Colours, 11);
  TTempDir Dir;
  WriteBytes(Dir.Path() + "p.bmp", MakeBmp(Picture, Depth.Kind));

  TBitmap Source;
  Source.LoadFromFile(Dir.Path() + "p.bmp");
  ASSERT_EQ(Source.Width(), Picture.Width);
  ASSERT_EQ(Source.Height(), Picture.Height);
  TBitmap Work;
  DrawInto(Work, Source);
  ASSERT_EQ(Work.PixelFormat(), pf24bit);
  // Every wrong pixel is counted, but only the first five are reported, so one broken depth does
  // not flood the log.
  int Wrong = 0;
  for (int Y = 0; Y < Picture.Height; ++Y)
    for (int X = 0; X < Picture.Width; ++X)
      if (!(PixelAt(Work, X, Y) == Picture.At(X, Y)) && Wrong++ < 5)
        ADD_FAILURE() << "pixel (" << X << ", " << Y << ")";
  EXPECT_EQ(Wrong, 0);
}

// 7 depths times 3 sizes make 21 cases, named like "Rle8_37x23".
INSTANTIATE_TEST_SUITE_P(
    Depths, BitmapDepths,
    testing::Combine(testing::Values(TDepth{TBmpKind::Bits1, 2, "Bits1"}, TDepth{TBmpKind::Bits4, 16, "Bits4"},
                                     TDepth{TBmpKind::Bits8, 256, "Bits8"}, TDepth{TBmpKind::Rle8, 256, "Rle8"},
                                     TDepth{TBmpKind::Bits24, 256, "Bits24"},
                                     TDepth{TBmpKind::Bits24TopDown, 256, "Bits24TopDown"},
                                     TDepth{TBmpKind::Bits32, 256, "Bits32"}),
                     // odd widths, so that rows are padded
                     testing::Values(std::pair{37, 23}, std::pair{1, 1}, std::pair{320, 480})),
    [](const auto& Info) {
      return std::string(std::get<0>(Info.param).Name) + "_" + std::to_string(std::get<1>(Info.param).first) + "x" +
             std::to_string(std::get<1>(Info.param).second);
    });

// The name says .bmp but the bytes are JPEG, and the content decides: the load fails.
TEST(Bitmap, AJpegNamedBmpIsNotAValidBitmap) {
  TTempDir Dir;
  const TTestPicture P = MakePattern(16, 16, 8, 1);
  WriteBytes(Dir.Path() + "p.bmp", EncodeJpeg(16, 16, RgbOf(P), TJpegKind::Baseline));
  TBitmap B;
  EXPECT_EQ(Failure(B, Dir.Path() + "p.bmp"), "Bitmap image is not valid");
}

// The files are: empty, the signature alone, 5000 pseudo-random bytes, a file cut short, and
// headers declaring a width or a height of zero. Each must give the same message.
TEST(Bitmap, BrokenFilesAreNotValidBitmaps) {
  TTempDir Dir;
  TBytes Cut = MakeBmp(MakePattern(20, 20, 256, 2), TBmpKind::Bits8);
  // 30 bytes are the 14-byte file header and the first 16 bytes of the info header.
  Cut.resize(30);  // inside the info header
  const std::vector<TBytes> Files{{},  {'B', 'M'},           PseudoRandomBytes(5000, 9),
                                  Cut, MakeBmpHeader(0, 10), MakeBmpHeader(10, 0)};
  for (std::size_t I = 0; I < Files.size(); ++I) {
    WriteBytes(Dir.Path() + "x.bmp", Files[I]);
    TBitmap B;
    EXPECT_EQ(Failure(B, Dir.Path() + "x.bmp"), "Bitmap image is not valid") << "file " << I;
  }
}

// Refused from the header: under AddressSanitizer an attempt to allocate ~30 GB would abort.
TEST(Bitmap, AHugeDeclaredSizeIsRefusedBeforeDecoding) {
  TTempDir Dir;
  struct TCase {
    std::int32_t W, H;
    const char* Message;
  };
  // A negative height (a top-down file) is measured by its size, so -100000 reports 100000. 8197
  // goes one past the limit, first on one side and then on the other.
  for (const TCase& C : {TCase{100000, 100000, "图片尺寸太大（宽 100000，高 100000），最大为 8196 × 8196"},
                         TCase{100000, -100000, "图片尺寸太大（宽 100000，高 100000），最大为 8196 × 8196"},
                         TCase{8197, 1, "图片尺寸太大（宽 8197，高 1），最大为 8196 × 8196"},
                         TCase{1, 8197, "图片尺寸太大（宽 1，高 8197），最大为 8196 × 8196"}}) {
    WriteBytes(Dir.Path() + "big.bmp", MakeBmpHeader(C.W, C.H));
    TBitmap B;
    EXPECT_EQ(Failure(B, Dir.Path() + "big.bmp"), C.Message);
  }
}

// The failed load must leave the 3-wide picture in place, and the next load must replace it
// wholly.
TEST(Bitmap, AFailedLoadKeepsThePreviousPictureAndTheNextLoadWorks) {
  TTempDir Dir;
  WriteBytes(Dir.Path() + "good.bmp", MakeBmp(MakeSolid(3, 2, {1, 2, 3}), TBmpKind::Bits24));
  WriteBytes(Dir.Path() + "bad.bmp", PseudoRandomBytes(100, 1));
  WriteBytes(Dir.Path() + "other.bmp", MakeBmp(MakeSolid(5, 4, {9, 8, 7}), TBmpKind::Bits24));
  TBitmap B;
  B.LoadFromFile(Dir.Path() + "good.bmp");
  EXPECT_THROW(B.LoadFromFile(Dir.Path() + "bad.bmp"), EInvalidGraphic);
  EXPECT_EQ(B.Width(), 3);
  B.LoadFromFile(Dir.Path() + "other.bmp");
  EXPECT_EQ(B.Width(), 5);
  EXPECT_EQ(B.Height(), 4);
}

TEST(Bitmap, AMissingFileIsAnOpenError) {
  TTempDir Dir;
  TBitmap B;
  EXPECT_EQ(Failure(B, Dir.Path() + "missing.bmp"),
            "Cannot open file \"" + Dir.Path() + "missing.bmp\". " + FileNotFoundText());
}

TEST(Bitmap, ResizingKeepsWhatStaysInsideAndBlackensTheRest) {
  TBitmap B;
  B.SetHeight(2);
  // A bitmap with a height but no width counts as empty.
  EXPECT_TRUE(B.Empty());  // no width yet
  B.SetWidth(2);
  B.SetPixelFormat(pf24bit);
  std::uint8_t* Row = B.ScanLine(0);
  // These are the blue, green and red bytes of pixel (0, 0), which is why PixelAt returns {30, 20,
  // 10} after the resize.
  Row[0] = 10, Row[1] = 20, Row[2] = 30;
  B.SetWidth(3);
  B.SetHeight(3);
  EXPECT_EQ(PixelAt(B, 0, 0), (TRgb{30, 20, 10}));
  EXPECT_EQ(PixelAt(B, 2, 2), (TRgb{0, 0, 0}));
  // Rows run 0 to Height - 1, so row 3 of a 3-high bitmap and row -1 both throw. The rejected
  // SetWidth leaves the width at 3.
  EXPECT_THROW(B.ScanLine(3), EInvalidGraphic);
  EXPECT_THROW(B.ScanLine(-1), EInvalidGraphic);
  EXPECT_THROW(B.SetWidth(kMaxPictureSide + 1), EInvalidGraphic);
  EXPECT_THROW(B.SetHeight(-1), EInvalidGraphic);
  EXPECT_EQ(B.Width(), 3);
}

TEST(Bitmap, DrawIsClippedToTheTarget) {
  TTempDir Dir;
  WriteBytes(Dir.Path() + "red.bmp", MakeBmp(MakeSolid(4, 4, {255, 0, 0}), TBmpKind::Bits24));
  TBitmap Red;
  Red.LoadFromFile(Dir.Path() + "red.bmp");
  TBitmap Work;
  Work.SetHeight(3);
  Work.SetWidth(3);
  Work.SetPixelFormat(pf24bit);
  // The 4×4 source then covers columns 2 to 5 and rows -2 to 1. Only column 2 of rows 0 and 1 lies
  // inside the 3×3 target, so row 2 and column 1 stay black.
  Work.Canvas()->Draw(2, -2, Red);
  EXPECT_EQ(PixelAt(Work, 2, 0), (TRgb{255, 0, 0}));
  EXPECT_EQ(PixelAt(Work, 2, 1), (TRgb{255, 0, 0}));
  EXPECT_EQ(PixelAt(Work, 2, 2), (TRgb{0, 0, 0}));
  EXPECT_EQ(PixelAt(Work, 1, 0), (TRgb{0, 0, 0}));
  Work.Canvas()->Draw(5, 5, Red);  // wholly outside: nothing happens
}
}  // namespace

namespace {
// Clones share the decoded rows (a preview costs no copy), and a write through ScanLine
// leaves the clone's picture as it was.
TEST(Bitmap, AClonesPixelsAreSharedUntilTheOriginalIsWritten) {
  TTempDir Dir;
  WriteBytes(Dir.Path() + "p.bmp", MakeBmp(MakeSolid(3, 2, {1, 2, 3}), TBmpKind::Bits24));
  TBitmap B;
  B.LoadFromFile(Dir.Path() + "p.bmp");
  // The clone's rows are the same memory as B's, and the write below makes B copy its rows before
  // changing them.
  const std::unique_ptr<TGraphic> Copy = B.Clone();
  const TPixelRows Shared = Copy->Pixels();
  EXPECT_EQ(Shared.Bits, B.Pixels().Bits);
  EXPECT_EQ(Shared.Layout, plBgr24);
  B.ScanLine(1)[0] = 99;
  EXPECT_NE(B.Pixels().Bits, Shared.Bits);
  // Stride bytes in is pixel (0, 1), whose blue byte in the solid {1, 2, 3} picture is 3.
  EXPECT_EQ(Copy->Pixels().Bits[Shared.Stride], 3) << "the clone's blue byte changed";
  EXPECT_EQ(PixelAt(B, 0, 1), (TRgb{1, 2, 99}));
}

struct TExtensionCase {
  const char* FileName;
  TGraphicKind Kind;
};

class GraphicRegistry : public testing::TestWithParam<TExtensionCase> {};

// The one table of picture extensions: the intake and the dialog's preview both ask it.
TEST_P(GraphicRegistry, TheExtensionChoosesThePictureObject) {
  // This narrower table takes only .bmp and .jpg, in any case. .jpeg and .png give None, and a dot
  // in a folder name is no extension.
  const TExtensionCase& C = GetParam();
  EXPECT_EQ(GraphicKindOfFile(C.FileName), C.Kind);
  const std::unique_ptr<TGraphic> G = GraphicForFile(C.FileName);
  switch (C.Kind) {
    case TGraphicKind::Bitmap: EXPECT_NE(dynamic_cast<TBitmap*>(G.get()), nullptr); break;
    case TGraphicKind::Jpeg: EXPECT_NE(dynamic_cast<TJPEGImage*>(G.get()), nullptr); break;
    case TGraphicKind::Png: EXPECT_NE(dynamic_cast<TPngImage*>(G.get()), nullptr); break;
    case TGraphicKind::None: EXPECT_EQ(G, nullptr); break;
  }
}

struct TWideExtensionCase {
  const char* FileName;
  TGraphicKind Kind;
};

class WiderRegistry : public testing::TestWithParam<TWideExtensionCase> {};

// Fitted pictures may also be named .jpeg, .jpe or .png; the registry's own answers stay.
TEST_P(WiderRegistry, TakesTheOtherNamesToo) {
  // A new graphic's class is checked only for Png here.
  EXPECT_EQ(AnyPictureKindOfFile(GetParam().FileName), GetParam().Kind);
  const std::unique_ptr<TGraphic> G = NewGraphic(GetParam().Kind);
  if (GetParam().Kind == TGraphicKind::Png) {
    EXPECT_NE(dynamic_cast<TPngImage*>(G.get()), nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Extensions, WiderRegistry,
    testing::Values(TWideExtensionCase{"a.bmp", TGraphicKind::Bitmap}, TWideExtensionCase{"a.JPG", TGraphicKind::Jpeg},
                    TWideExtensionCase{"a.jpeg", TGraphicKind::Jpeg}, TWideExtensionCase{"a.JpEg", TGraphicKind::Jpeg},
                    TWideExtensionCase{"a.jpe", TGraphicKind::Jpeg}, TWideExtensionCase{"a.JPE", TGraphicKind::Jpeg},
                    TWideExtensionCase{"a.png", TGraphicKind::Png}, TWideExtensionCase{"A.PNG", TGraphicKind::Png},
                    TWideExtensionCase{"a.gif", TGraphicKind::None}, TWideExtensionCase{"a.jp", TGraphicKind::None},
                    TWideExtensionCase{"a.pngx", TGraphicKind::None},
                    TWideExtensionCase{"dir.png/a", TGraphicKind::None}, TWideExtensionCase{"a", TGraphicKind::None},
                    TWideExtensionCase{"", TGraphicKind::None}));

INSTANTIATE_TEST_SUITE_P(
    Extensions, GraphicRegistry,
    testing::Values(TExtensionCase{"a.bmp", TGraphicKind::Bitmap}, TExtensionCase{"/p/A.BMP", TGraphicKind::Bitmap},
                    TExtensionCase{"a.jpg", TGraphicKind::Jpeg}, TExtensionCase{"a.jPg", TGraphicKind::Jpeg},
                    TExtensionCase{"a.jpeg", TGraphicKind::None}, TExtensionCase{"a.JPEG", TGraphicKind::None},
                    TExtensionCase{"a.png", TGraphicKind::None}, TExtensionCase{"dir.jpg/a", TGraphicKind::None},
                    TExtensionCase{"", TGraphicKind::None}));
}  // namespace

namespace {
// A bitmap of the given format whose every byte of every pixel is known.
void FillPattern(TBitmap& B, int Width, int Height, TPixelFormat Format) {
  // Format is set before the size, and every byte is then written, including the fourth byte of a
  // 32-bit pixel.
  B.SetPixelFormat(Format);
  B.SetWidth(Width);
  B.SetHeight(Height);
  const int Bytes = Format == pf24bit ? 3 : 4;
  for (int Y = 0; Y < Height; ++Y) {
    std::uint8_t* Row = B.ScanLine(Y);
    for (int X = 0; X < Width; ++X)
      for (int C = 0; C < Bytes; ++C) Row[X * Bytes + C] = static_cast<std::uint8_t>(X * 7 + Y * 13 + C * 101);
  }
}

std::uint32_t Le32At(const TBytes& B, std::size_t At) {
  // The top byte is widened first, since a byte of 128 or more shifted left by 24 does not fit in
  // an int.
  return B.at(At) | B.at(At + 1) << 8 | B.at(At + 2) << 16 | static_cast<std::uint32_t>(B.at(At + 3)) << 24;
}

class BitmapSave : public testing::TestWithParam<std::tuple<std::pair<int, int>, TPixelFormat>> {};

TEST_P(BitmapSave, WritesA24BitBottomUpBmpThatReadsBackPixelForPixel) {
  const auto& [Size, Format] = GetParam();
  const auto [Width, Height] = Size;
  TBitmap Saved;
  FillPattern(Saved, Width, Height, Format);
  TTempDir Dir;
  const std::string File = Dir.Path() + "保存 1.bmp";
  // This older 100000-byte file must be cut to the new size, which the size check below proves.
  WriteBytes(File, TBytes(100000, 'x'));  // an earlier, longer file
  Saved.SaveToFile(File);

  const TBytes Bmp = ReadBytes(File);
  // Rows are padded to 4 bytes: width 37 gives 111 bytes, padded to 112, and width 1 gives 3,
  // padded to 4.
  const std::size_t Stride = (static_cast<std::size_t>(Width) * 3 + 3) / 4 * 4;
  // 54 is the 14-byte file header plus the 40-byte info header. Offsets 2, 10, 14, 18, 22, 28 and
  // 30 below hold the file size, the pixel offset, the info size, the width, the height, the bit
  // count and the compression, where 0 means uncompressed.
  ASSERT_EQ(Bmp.size(), 54 + Stride * Height);
  EXPECT_EQ(Bmp[0], 'B');
  EXPECT_EQ(Bmp[1], 'M');
  EXPECT_EQ(Le32At(Bmp, 2), Bmp.size());
  EXPECT_EQ(Le32At(Bmp, 10), 54u);
  EXPECT_EQ(Le32At(Bmp, 14), 40u);
  EXPECT_EQ(Le32At(Bmp, 18), static_cast<std::uint32_t>(Width));
  EXPECT_EQ(Le32At(Bmp, 22), static_cast<std::uint32_t>(Height));  // positive: bottom-up
  EXPECT_EQ(Bmp[28] | Bmp[29] << 8, 24);
  EXPECT_EQ(Le32At(Bmp, 30), 0u);
  // The file's last row is the top row; the padding is zero.
  const std::uint8_t* Top = Saved.ScanLine(0);
  // In a bottom-up file the top row comes last. Only this row's pixels and padding are checked
  // byte by byte here.
  const std::size_t Last = 54 + Stride * (Height - 1);
  // A 32-bit source is saved as 24 bits, so its fourth byte is dropped and only the first three
  // are compared.
  const int Bytes = Format == pf24bit ? 3 : 4;
  for (int X = 0; X < Width; ++X)
    for (int C = 0; C < 3; ++C) ASSERT_EQ(Bmp[Last + X * 3 + C], Top[X * Bytes + C]) << X;
  for (std::size_t P = Last + Width * 3; P < Bmp.size(); ++P) EXPECT_EQ(Bmp[P], 0);

  TBitmap Read;
  Read.LoadFromFile(File);
  ASSERT_EQ(Read.Width(), Width);
  ASSERT_EQ(Read.Height(), Height);
  for (int Y = 0; Y < Height; ++Y) {
    const std::uint8_t* Want = Saved.ScanLine(Y);
    const std::uint8_t* Got = Read.ScanLine(Y);
    for (int X = 0; X < Width; ++X)
      for (int C = 0; C < 3; ++C) ASSERT_EQ(Got[X * 3 + C], Want[X * Bytes + C]) << X << ", " << Y;
  }
}

// 3 sizes times 2 formats make 6 cases.
INSTANTIATE_TEST_SUITE_P(Sizes, BitmapSave,
                         testing::Combine(testing::Values(std::pair{1, 1}, std::pair{37, 23}, std::pair{320, 480}),
                                          testing::Values(pf24bit, pf32bit)));

// The stream is closed at the end of the inner block, before the two files are compared.
TEST(BitmapSave, SaveToStreamWritesTheSameBytes) {
  TBitmap B;
  FillPattern(B, 5, 3, pf24bit);
  TTempDir Dir;
  B.SaveToFile(Dir.Path() + "a.bmp");
  {
    TFileStream Stream(Dir.Path() + "b.bmp", fmCreate);
    B.SaveToStream(Stream);
  }
  EXPECT_EQ(ReadBytes(Dir.Path() + "b.bmp"), ReadBytes(Dir.Path() + "a.bmp"));
}

TEST(BitmapSave, AnEmptyBitmapIsRefusedAndTheEarlierFileStays) {
  TTempDir Dir;
  const std::string File = Dir.Path() + "a.bmp";
  WriteBytes(File, {1, 2, 3});
  TBitmap Empty;
  // The refusal comes before the file is opened for writing, since the earlier three bytes are
  // still there.
  EXPECT_THROW(Empty.SaveToFile(File), EInvalidGraphic);
  EXPECT_EQ(ReadBytes(File), (TBytes{1, 2, 3}));
}
}  // namespace
