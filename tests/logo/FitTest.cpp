// Fitting a picture to the screen, checked against what each mode means, worked out here apart
// from the program's code: whole-picture turns and mirrors done step by step, the bands and the
// kept part measured on pictures of plain coloured regions.
#include "BmpMaker.h"
#include "Classes.h"
#include "Exceptions.h"
#include "Fit.h"
#include "Jpeg.h"
#include "JpegMaker.h"
#include "PictureIntake.h"
#include "Png.h"
#include "PngMaker.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
// A picture as the test sees it: Width × Height colours, row 0 on top.
struct TImage {
  int Width = 0, Height = 0;
  std::vector<TRgb> Pixels;
  TRgb& At(int X, int Y) { return Pixels[static_cast<std::size_t>(Y) * Width + X]; }
  TRgb At(int X, int Y) const { return Pixels[static_cast<std::size_t>(Y) * Width + X]; }
};

TImage Blank(int Width, int Height) {
  return {Width, Height, std::vector<TRgb>(static_cast<std::size_t>(Width) * Height)};
}

TImage Noise(int Width, int Height, std::uint32_t Seed) {
  TImage I = Blank(Width, Height);
  const TBytes B = PseudoRandomBytes(I.Pixels.size() * 3, Seed);
  for (std::size_t K = 0; K < I.Pixels.size(); ++K) I.Pixels[K] = {B[K * 3], B[K * 3 + 1], B[K * 3 + 2]};
  return I;
}

// The whole picture turned a quarter clockwise.
TImage TurnedClockwise(const TImage& In) {
  TImage Out = Blank(In.Height, In.Width);
  for (int Y = 0; Y < In.Height; ++Y)
    for (int X = 0; X < In.Width; ++X) Out.At(In.Height - 1 - Y, X) = In.At(X, Y);
  return Out;
}
TImage MirroredLeftRight(const TImage& In) {
  TImage Out = Blank(In.Width, In.Height);
  for (int Y = 0; Y < In.Height; ++Y)
    for (int X = 0; X < In.Width; ++X) Out.At(In.Width - 1 - X, Y) = In.At(X, Y);
  return Out;
}
TImage MirroredTopBottom(const TImage& In) {
  TImage Out = Blank(In.Width, In.Height);
  for (int Y = 0; Y < In.Height; ++Y)
    for (int X = 0; X < In.Width; ++X) Out.At(X, In.Height - 1 - Y) = In.At(X, Y);
  return Out;
}

// What EXIF's orientation asks a viewer to do with the stored picture, step by step.
TImage Displayed(const TImage& Stored, int Orientation) {
  switch (Orientation) {
    case 2: return MirroredLeftRight(Stored);
    case 3: return TurnedClockwise(TurnedClockwise(Stored));
    case 4: return MirroredTopBottom(Stored);
    case 5: return MirroredLeftRight(TurnedClockwise(Stored));  // mirrored along the main diagonal
    case 6: return TurnedClockwise(Stored);
    case 7: return MirroredTopBottom(TurnedClockwise(Stored));  // along the other diagonal
    case 8: return TurnedClockwise(TurnedClockwise(TurnedClockwise(Stored)));
    default: return Stored;
  }
}

TImage FrameOf(TBitmap& Work) {
  EXPECT_EQ(Work.PixelFormat(), pf24bit);
  TImage I = Blank(Work.Width(), Work.Height());
  for (int Y = 0; Y < I.Height; ++Y) {
    const std::uint8_t* Row = Work.ScanLine(Y);
    for (int X = 0; X < I.Width; ++X) I.At(X, Y) = {Row[X * 3 + 2], Row[X * 3 + 1], Row[X * 3]};
  }
  return I;
}

// The picture objects the intake uses, each holding I: a 24-bit and a 32-bit bitmap (blue,
// green, red rows) and a PNG (red, green, blue rows).
enum class TSourceKind { Bitmap24, Bitmap32, Png };

std::unique_ptr<TGraphic> SourceOf(const TImage& I, TSourceKind Kind) {
  if (Kind == TSourceKind::Png) {
    TPngSpec S;
    S.Width = I.Width;
    S.Height = I.Height;
    TBytes Samples;
    for (const TRgb& C : I.Pixels) Samples.insert(Samples.end(), {C.R, C.G, C.B});
    auto Png = std::make_unique<TPngImage>();
    TBytesStream Stream(EncodePng(S, Samples));
    Png->LoadFromStream(Stream);
    return Png;
  }
  auto B = std::make_unique<TBitmap>();
  B->SetPixelFormat(Kind == TSourceKind::Bitmap24 ? pf24bit : pf32bit);
  B->SetWidth(I.Width);
  B->SetHeight(I.Height);
  const int Bytes = Kind == TSourceKind::Bitmap24 ? 3 : 4;
  for (int Y = 0; Y < I.Height; ++Y)
    for (int X = 0; X < I.Width; ++X) {
      std::uint8_t* P = B->ScanLine(Y) + X * Bytes;
      P[0] = I.At(X, Y).B;
      P[1] = I.At(X, Y).G;
      P[2] = I.At(X, Y).R;
    }
  return B;
}

TFitOptions Options(TFitMode Mode, TCropAnchor Crop = TCropAnchor::Centre) {
  TFitOptions O;
  O.Mode = Mode;
  O.Crop = Crop;
  return O;
}

class Turns : public testing::TestWithParam<std::tuple<int, TSourceKind, TFitMode>> {};

// A picture whose turned size is the screen's is turned pixel for pixel, unscaled, in every
// mode and from every kind of picture object.
TEST_P(Turns, MoveEveryPixelAsTheOrientationSays) {
  const auto [Orientation, Kind, Mode] = GetParam();
  const bool Across = Orientation >= 5;  // stored on its side
  const TImage Stored = Noise(Across ? kFrameHeight : kFrameWidth, Across ? kFrameWidth : kFrameHeight, 40);
  TBitmap Work;
  FitIntoWorkBitmap(Work, *SourceOf(Stored, Kind), Options(Mode), Orientation);
  const TImage Frame = FrameOf(Work), Want = Displayed(Stored, Orientation);
  ASSERT_EQ(Frame.Width, kFrameWidth);
  ASSERT_EQ(Frame.Height, kFrameHeight);
  for (int Y = 0; Y < kFrameHeight; ++Y)
    for (int X = 0; X < kFrameWidth; ++X) ASSERT_EQ(Frame.At(X, Y), Want.At(X, Y)) << X << "," << Y;
}

INSTANTIATE_TEST_SUITE_P(Cases, Turns,
                         testing::Combine(testing::Range(1, 9),
                                          testing::Values(TSourceKind::Bitmap24, TSourceKind::Bitmap32,
                                                          TSourceKind::Png),
                                          testing::Values(TFitMode::Contain, TFitMode::Cover, TFitMode::Stretch)));

TEST(Turn, NamedTurnsAreTheirOrientations) {
  EXPECT_EQ(OrientationOfTurn(TTurn::None, 6), 1);
  EXPECT_EQ(OrientationOfTurn(TTurn::Cw90, 1), 6);
  EXPECT_EQ(OrientationOfTurn(TTurn::Ccw90, 3), 8);
  EXPECT_EQ(OrientationOfTurn(TTurn::Half, 0), 3);
  for (int O = 1; O <= 8; ++O) EXPECT_EQ(OrientationOfTurn(TTurn::FromExif, O), O);
  EXPECT_EQ(OrientationOfTurn(TTurn::FromExif, 0), 1);
  EXPECT_EQ(OrientationOfTurn(TTurn::FromExif, 9), 1);
}

bool Near(TRgb A, TRgb B, int Slack) {
  return std::abs(A.R - B.R) <= Slack && std::abs(A.G - B.G) <= Slack && std::abs(A.B - B.B) <= Slack;
}

constexpr TRgb kRed{220, 30, 40}, kGreen{20, 200, 60}, kBlue{30, 50, 210};

// Three bands of plain colour, across (vertical stripes) or down (horizontal stripes).
TImage Bands(int Width, int Height, bool Across) {
  TImage I = Blank(Width, Height);
  const TRgb Colours[] = {kRed, kGreen, kBlue};
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X) I.At(X, Y) = Colours[Across ? X * 3 / Width : Y * 3 / Height];
  return I;
}

struct TCoverCase {
  int Width, Height;
  TCropAnchor Crop;
  TRgb Kept;
};

class CoverKeeps : public testing::TestWithParam<TCoverCase> {};

// Each band is larger than the kept part, so the anchor decides which single colour fills
// the whole screen (a filter that reached past the kept part would bring in another).
TEST_P(CoverKeeps, ThePartTheAnchorNames) {
  const TCoverCase& C = GetParam();
  TBitmap Work;
  FitIntoWorkBitmap(Work, *SourceOf(Bands(C.Width, C.Height, C.Width > C.Height), TSourceKind::Bitmap24),
                    Options(TFitMode::Cover, C.Crop), 1);
  const TImage Frame = FrameOf(Work);
  for (int Y = 0; Y < kFrameHeight; ++Y)
    for (int X = 0; X < kFrameWidth; ++X) ASSERT_TRUE(Near(Frame.At(X, Y), C.Kept, 1)) << X << "," << Y;
}

// 300 × 100 on a 2:3 screen keeps 67 columns (100 · 2/3) of 300; 100 × 450 keeps 150 rows of
// 450; the bands are 100 and 150 wide.
INSTANTIATE_TEST_SUITE_P(
    Cases, CoverKeeps,
    testing::Values(TCoverCase{300, 100, TCropAnchor::Left, kRed}, TCoverCase{300, 100, TCropAnchor::Centre, kGreen},
                    TCoverCase{300, 100, TCropAnchor::Right, kBlue}, TCoverCase{300, 100, TCropAnchor::Top, kGreen},
                    TCoverCase{300, 100, TCropAnchor::Bottom, kGreen}, TCoverCase{100, 450, TCropAnchor::Top, kRed},
                    TCoverCase{100, 450, TCropAnchor::Centre, kGreen}, TCoverCase{100, 450, TCropAnchor::Bottom, kBlue},
                    TCoverCase{100, 450, TCropAnchor::Left, kGreen}, TCoverCase{100, 450, TCropAnchor::Right, kGreen}));

TEST(Cover, AnchorsFollowTheTurn) {
  // Stored 100 × 450, shown turned a quarter: 450 × 100, red on the right after the turn.
  TBitmap Work;
  FitIntoWorkBitmap(Work, *SourceOf(Bands(100, 450, false), TSourceKind::Bitmap24),
                    Options(TFitMode::Cover, TCropAnchor::Right), 6);
  EXPECT_TRUE(Near(FrameOf(Work).At(160, 240), kRed, 1));
}

struct TContainCase {
  int Width, Height;
  int Orientation;
  int Left, Top, Right, Bottom;  // the picture's place on the screen, right and bottom excluded
};

class ContainPlaces : public testing::TestWithParam<TContainCase> {};

// The background fills exactly the bands around the picture; the picture fills its place.
TEST_P(ContainPlaces, ThePictureCentredOnTheBackground) {
  const TContainCase& C = GetParam();
  TFitOptions O = Options(TFitMode::Contain);
  O.Background[0] = 250;
  O.Background[1] = 240;
  O.Background[2] = 5;
  const TRgb Bg{250, 240, 5};
  TBitmap Work;
  FitIntoWorkBitmap(Work, *SourceOf(Bands(C.Width, C.Height, true), TSourceKind::Png), O, C.Orientation);
  const TImage Frame = FrameOf(Work);
  for (int Y = 0; Y < kFrameHeight; ++Y)
    for (int X = 0; X < kFrameWidth; ++X) {
      const bool Inside = X >= C.Left && X < C.Right && Y >= C.Top && Y < C.Bottom;
      if (!Inside)
        ASSERT_EQ(Frame.At(X, Y), Bg) << X << "," << Y;
      else
        ASSERT_FALSE(Near(Frame.At(X, Y), Bg, 60)) << X << "," << Y;
    }
}

// 480 × 320 shown 320 × 213 (320 · 320/480 rounded), 133 rows above, 134 below; 100 × 400
// shown 120 × 480, 100 columns either side; a 1 × 1 picture becomes a 320 × 320 square.
INSTANTIATE_TEST_SUITE_P(Cases, ContainPlaces,
                         testing::Values(TContainCase{480, 320, 1, 0, 133, 320, 346},
                                         TContainCase{4000, 3000, 1, 0, 120, 320, 360},
                                         TContainCase{100, 400, 1, 100, 0, 220, 480},
                                         TContainCase{400, 100, 8, 100, 0, 220, 480},
                                         TContainCase{1, 1, 1, 0, 80, 320, 400}));

TEST(Contain, TheDefaultBackgroundIsBlack) {
  TBitmap Work;
  FitIntoWorkBitmap(Work, *SourceOf(Bands(480, 320, true), TSourceKind::Bitmap24), Options(TFitMode::Contain), 1);
  EXPECT_EQ(FrameOf(Work).At(0, 0), (TRgb{0, 0, 0}));
  EXPECT_EQ(FrameOf(Work).At(319, 479), (TRgb{0, 0, 0}));
}

// Shrinking and growing keep each plain region's colour where the region lies, in every mode:
// the four quarters of the picture land in the four quarters of the screen.
class Scaling : public testing::TestWithParam<std::tuple<int, int, TFitMode>> {};

TEST_P(Scaling, KeepsRegionsInPlace) {
  const auto [Width, Height, Mode] = GetParam();
  TImage I = Blank(Width, Height);
  const TRgb Quarter[2][2] = {{kRed, kGreen}, {kBlue, {240, 240, 240}}};
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X) I.At(X, Y) = Quarter[Y * 2 / Height][X * 2 / Width];
  TBitmap Work;
  FitIntoWorkBitmap(Work, *SourceOf(I, TSourceKind::Bitmap24), Options(Mode), 1);
  const TImage Frame = FrameOf(Work);
  for (int QY = 0; QY < 2; ++QY)
    for (int QX = 0; QX < 2; ++QX)
      EXPECT_TRUE(Near(Frame.At(80 + QX * 160, 120 + QY * 240), Quarter[QY][QX], 1)) << QX << "," << QY;
}

INSTANTIATE_TEST_SUITE_P(Cases, Scaling,
                         testing::Combine(testing::Values(32, 640, 2000), testing::Values(48, 960, 3000),
                                          testing::Values(TFitMode::Stretch, TFitMode::Cover)));

// Shrinking by whole factors keeps the average colour of each block: checked against a plain
// box average of the noise picture, computed here (Mitchell's filter is no box, so allow
// some slack; the mean over the frame must agree closely).
TEST(Scaling, AveragesLikeABoxFilter) {
  const TImage Big = Noise(1280, 1920, 8);
  TBitmap Work;
  FitIntoWorkBitmap(Work, *SourceOf(Big, TSourceKind::Bitmap24), Options(TFitMode::Stretch), 1);
  const TImage Frame = FrameOf(Work);
  double Mean = 0, BoxMean = 0;
  for (const TRgb& C : Frame.Pixels) Mean += C.G;
  for (const TRgb& C : Big.Pixels) BoxMean += C.G;
  Mean /= static_cast<double>(Frame.Pixels.size());
  BoxMean /= static_cast<double>(Big.Pixels.size());
  // sRGB-correct averaging of noise lies above the plain byte mean, never below it.
  EXPECT_GE(Mean, BoxMean - 1.0);
  EXPECT_LE(Mean, BoxMean + 40.0);
  // And the frame is smooth: neighbours of a 4 × 4 average differ little.
  int Jumps = 0;
  for (int Y = 0; Y < kFrameHeight; ++Y)
    for (int X = 1; X < kFrameWidth; ++X) Jumps += std::abs(Frame.At(X, Y).G - Frame.At(X - 1, Y).G) > 40;
  EXPECT_LT(Jumps, kFrameWidth * kFrameHeight / 100);
}

// A picture of the screen's size is the as-is frame in every fitted mode.
TEST(Fit, TheScreensSizeIsCopiedAsIs) {
  const TImage I = Noise(kFrameWidth, kFrameHeight, 2);
  const std::unique_ptr<TGraphic> Source = SourceOf(I, TSourceKind::Png);
  TBitmap AsIs;
  DrawIntoWorkBitmap(AsIs, *Source);
  for (const TFitMode Mode : {TFitMode::Contain, TFitMode::Cover, TFitMode::Stretch}) {
    TBitmap Work;
    FitIntoWorkBitmap(Work, *Source, Options(Mode), 1);
    for (int Y = 0; Y < kFrameHeight; ++Y)
      ASSERT_EQ(std::memcmp(Work.ScanLine(Y), AsIs.ScanLine(Y), kFrameWidth * 3), 0) << Y;
  }
}

TEST(Fit, AnEmptyPictureIsRefused) {
  TBitmap Empty, Work;
  EXPECT_THROW(FitIntoWorkBitmap(Work, Empty, Options(TFitMode::Contain), 1), EInvalidGraphic);
}

class RunStep : public testing::Test {
protected:
  TTempDir Dir;
};

// The run's step: as is, the frame is the picture at its own size, as DrawIntoWorkBitmap
// makes it, turn or not; fitted, the EXIF orientation in the file turns it.
TEST_F(RunStep, AsIsIgnoresTheTurnAndFittedFollowsExif) {
  const TImage Stored = Noise(kFrameHeight, kFrameWidth, 12);
  TBytes Rgb;
  for (const TRgb& C : Stored.Pixels) Rgb.insert(Rgb.end(), {C.R, C.G, C.B});
  const std::string File = Dir.Path() + "/p.jpg";
  WriteBytes(File, WithExifOrientation(EncodeJpeg(kFrameHeight, kFrameWidth, Rgb, TJpegKind::Baseline), 6));
  TJPEGImage Jpeg;
  Jpeg.LoadFromFile(File);

  TBitmap AsIs, Drawn;
  TFitOptions O;  // the defaults: as is, turned from EXIF
  PictureIntoWorkBitmap(AsIs, Jpeg, File, O);
  DrawIntoWorkBitmap(Drawn, Jpeg);
  ASSERT_EQ(AsIs.Width(), kFrameHeight);
  for (int Y = 0; Y < AsIs.Height(); ++Y) ASSERT_EQ(std::memcmp(AsIs.ScanLine(Y), Drawn.ScanLine(Y), 480 * 3), 0);
  EXPECT_TRUE(SizeWarningDue(AsIs.Width(), AsIs.Height()));

  O.Mode = TFitMode::Stretch;
  TBitmap Turned, Want;
  PictureIntoWorkBitmap(Turned, Jpeg, File, O);
  FitIntoWorkBitmap(Want, Jpeg, O, 6);
  EXPECT_FALSE(SizeWarningDue(Turned.Width(), Turned.Height()));
  for (int Y = 0; Y < kFrameHeight; ++Y) ASSERT_EQ(std::memcmp(Turned.ScanLine(Y), Want.ScanLine(Y), 320 * 3), 0);
  // Turned a quarter clockwise, the stored top-left pixel is at the top right.
  const std::uint8_t* TopRight = Turned.ScanLine(0) + (kFrameWidth - 1) * 3;
  const std::uint8_t* StoredTopLeft = Jpeg.Pixels().Bits;
  EXPECT_EQ((TRgb{TopRight[2], TopRight[1], TopRight[0]}),
            (TRgb{StoredTopLeft[0], StoredTopLeft[1], StoredTopLeft[2]}));

  O.Turn = TTurn::None;
  TBitmap Plain, PlainWant;
  PictureIntoWorkBitmap(Plain, Jpeg, File, O);
  FitIntoWorkBitmap(PlainWant, Jpeg, O, 1);
  for (int Y = 0; Y < kFrameHeight; ++Y) ASSERT_EQ(std::memcmp(Plain.ScanLine(Y), PlainWant.ScanLine(Y), 320 * 3), 0);
}

class ExifFromTheFile : public testing::TestWithParam<int> {
protected:
  TTempDir Dir;
};

// The whole way from a camera's file: the orientation in its EXIF segment turns the decoded
// picture as a viewer would show it, pixel for pixel.
TEST_P(ExifFromTheFile, TurnsTheDecodedPicture) {
  const int Orientation = GetParam();
  const bool Across = Orientation >= 5;
  const int Width = Across ? kFrameHeight : kFrameWidth, Height = Across ? kFrameWidth : kFrameHeight;
  const std::string File = Dir.Path() + "/p.jpg";
  WriteBytes(File, WithExifOrientation(EncodeJpeg(Width, Height, PhotoLikeRgb(Width, Height, 3), TJpegKind::Baseline),
                                       Orientation, Orientation % 2 == 0));
  TJPEGImage Jpeg;
  Jpeg.LoadFromFile(File);
  TImage Stored = Blank(Width, Height);
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X) {
      const std::uint8_t* P = Jpeg.Pixels().Bits + Y * Jpeg.Pixels().Stride + X * 3;
      Stored.At(X, Y) = {P[0], P[1], P[2]};
    }
  TBitmap Work;
  PictureIntoWorkBitmap(Work, Jpeg, File, Options(TFitMode::Cover));
  const TImage Frame = FrameOf(Work), Want = Displayed(Stored, Orientation);
  for (int Y = 0; Y < kFrameHeight; ++Y)
    for (int X = 0; X < kFrameWidth; ++X) ASSERT_EQ(Frame.At(X, Y), Want.At(X, Y)) << X << "," << Y;
}

INSTANTIATE_TEST_SUITE_P(Orientations, ExifFromTheFile, testing::Range(1, 9));

struct TKindCase {
  const char* Path;
  TGraphicKind AsIs, Fitted;
};

class FitKinds : public testing::TestWithParam<TKindCase> {};

TEST_P(FitKinds, MoreNamesOnlyWhenFitted) {
  const TKindCase& C = GetParam();
  EXPECT_EQ(FitPictureKindOf(C.Path, TFitMode::AsIs), C.AsIs);
  for (const TFitMode Mode : {TFitMode::Contain, TFitMode::Cover, TFitMode::Stretch})
    EXPECT_EQ(FitPictureKindOf(C.Path, Mode), C.Fitted);
}

INSTANTIATE_TEST_SUITE_P(Cases, FitKinds,
                         testing::Values(TKindCase{"./temp/YuanTu.bmp", TGraphicKind::Bitmap, TGraphicKind::Bitmap},
                                         TKindCase{"a.JPG", TGraphicKind::Jpeg, TGraphicKind::Jpeg},
                                         TKindCase{"a.jpeg", TGraphicKind::None, TGraphicKind::Jpeg},
                                         TKindCase{"a.JPEG", TGraphicKind::None, TGraphicKind::Jpeg},
                                         TKindCase{"a.Jpe", TGraphicKind::None, TGraphicKind::Jpeg},
                                         TKindCase{"a.png", TGraphicKind::None, TGraphicKind::Png},
                                         TKindCase{"a.PnG", TGraphicKind::None, TGraphicKind::Png},
                                         TKindCase{"a.gif", TGraphicKind::None, TGraphicKind::None},
                                         TKindCase{"dir.png/YuanTu", TGraphicKind::None, TGraphicKind::None},
                                         TKindCase{"YuanTu", TGraphicKind::None, TGraphicKind::None}));
}  // namespace
