// Runs and previews with the picture options: fitting, PNG pictures, dithering and "make it
// fit", through the run library as the window and u830pack call it, with the real gzip and zip.
#include "RunTest.h"

#include "PngMaker.h"
#include "Run.h"

#include <cmath>
#include <random>

namespace {

// Records what the run tells, as the window would show it.
class TRecordingHost : public TRunHost {
public:
  // Keeps each note's text in the order it was told, so a test can compare the whole list with the
  // one message it expects, or check that a run told nothing.
  void Tell(const TRunNote& Note) override { Notes.push_back(Note.Text); }
  std::vector<std::string> Notes;
};

// A gradient with a little noise, as a camera photo has: busy enough that its frame does not fit
// 128K, smooth enough that a small reduction makes it fit.
TRgbPicture GrainyPicture(int Width, int Height, int Grain) {
  // Three bytes per pixel, rows from top to bottom. The size is computed in size_t, so
  // Width*Height*3 is not multiplied as int.
  TRgbPicture P{Width, Height, std::vector<std::uint8_t>(static_cast<std::size_t>(Width) * Height * 3)};
  // A fixed seed makes every call with the same arguments give the same bytes. The make-it-fit
  // test relies on this when it rebuilds the picture to compare frames.
  std::mt19937 Random(18);
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X)
      for (int C = 0; C < 3; ++C) {
        // Channel 0 ramps from left to right, channel 1 from top to bottom, and channel 2 along
        // the diagonal. For example, at X=160 of width 320 the first channel's base is 160*255/320
        // = 127.
        const int Base = (C == 0 ? X * 255 / Width : C == 1 ? Y * 255 / Height : (X + Y) * 255 / (Width + Height));
        // Noise is uniform in [-Grain, Grain]. With Grain 0 the modulus is 1, so the noise is
        // always 0, though a draw is still taken.
        const int V = Base + static_cast<int>(Random() % (2 * Grain + 1)) - Grain;
        P.Rgb[(static_cast<std::size_t>(Y) * Width + X) * 3 + C] = static_cast<std::uint8_t>(std::clamp(V, 0, 255));
      }
  return P;
}

// The phone's 8-bit level of each channel of a word, written out here on its own.
std::array<int, 3> PhoneRgb(unsigned Word) {
  // The word is 5-6-5: red in the top five bits, green in the middle six, blue in the low five.
  const unsigned R = Word >> 11, G = (Word >> 5) & 63, B = Word & 31;
  // Each field is widened to 8 bits by repeating its top bits in the new low ones, so 31 gives 255
  // and 0 gives 0. For example, red 8 gives 64|2 = 66.
  return {static_cast<int>((R << 3) | (R >> 2)), static_cast<int>((G << 2) | (G >> 4)),
          static_cast<int>((B << 3) | (B >> 2))};
}

class RunOptionsTest : public RunTest {
protected:
  // Every test here needs the program's folder and tools in place before it calls the run library.
  void SetUp() override {
    RunTest::SetUp();
    StartProgram();
  }
  // The program folder is passed with a trailing slash, and the picture's own path is given as the
  // second path.
  RunPaths PathsFor(const fs::path& Picture) const { return RunPaths(U8(ProgramDir) + "/", U8(Picture)); }
  TRunResult Generate(const fs::path& Picture, const TFrameOptions& Options, TCapacityButtons Buttons = {}) {
    // Calls the same entry point the window uses, with this fixture's pictures and recording host,
    // so notes pile up in Host.Notes until a test clears them.
    return GeneratePackage(PathsFor(Picture), U8(Picture), Buttons, Objects.Pictures(), Host, Options);
  }
  TPreview Preview(const fs::path& Picture, const TFrameOptions& Options, TCapacityButtons Buttons = {}) {
    return PreviewPicture(PathsFor(Picture), U8(Picture), Buttons, Objects.Pictures(), Host, Options);
  }
  // Options at their defaults except for the fit mode.
  static TFrameOptions Fitted(TFitMode Mode) {
    TFrameOptions O;
    O.Fit.Mode = Mode;
    return O;
  }
  // The frame inside a package's logo image.
  std::string PackagedFrame(const fs::path& Package) {
    // In the logo image, the four bytes at offset 4 give the gzip member's length and the member
    // starts at offset 8, so this gunzips exactly the frame.
    const std::string Logo = Entry(Package, "logo_new.img");
    return Gunzip(Logo.substr(8, Le32(Logo, 4)));
  }

  TOwnRunPictures Objects;
  TRecordingHost Host;
};

TEST_F(RunOptionsTest, CoverMakesAScreenFrameOfALandscapePictureWithoutTheSizeWarning) {
  const fs::path Picture = Pictures() / "wide.bmp";
  SaveBmp(GrainyPicture(480, 320, 0), Picture);
  // Without fitting, a 480x320 picture is still packaged after the wrong-size note, its pixels
  // laid into the 320x480 frame in the order they come.
  const TRunResult As = Generate(Picture, {});
  ASSERT_TRUE(As.Made);
  EXPECT_EQ(Host.Notes, (std::vector<std::string>{std::string(kWrongSizeMessage)}));
  const std::string Sheared = PackagedFrame(ProgramDir / As.UpdatePackage);

  Host.Notes.clear();
  const TRunResult Fit = Generate(Picture, Fitted(TFitMode::Cover));
  ASSERT_TRUE(Fit.Made);
  EXPECT_TRUE(Host.Notes.empty());
  const std::string Frame = PackagedFrame(ProgramDir / Fit.UpdatePackage);
  // 307200 bytes is 320*480 pixels at two bytes each.
  ASSERT_EQ(Frame.size(), 307200u);
  EXPECT_NE(Frame, Sheared);
  // Passing the frame makes CheckPackage also compare the gunzipped frame with it.
  CheckPackage(ProgramDir / Fit.UpdatePackage, Fit.CapacityLabel, "YuanTu.bmp", Picture, &Frame);
  ExpectOnlyTheTools();
}

TEST_F(RunOptionsTest, PngAndJpegNamesAreTakenOnlyWhenFitting) {
  const fs::path Png = Pictures() / "pic.png";
  TPngSpec Spec;
  Spec.Width = 200;
  Spec.Height = 300;
  // Every byte of the image data is 0x40, a uniform grey.
  WriteBytes(U8(Png), EncodePng(Spec, TBytes(PngRowBytes(Spec) * 300, 0x40)));
  // Without a fit mode the .png name is refused with the wrong-format note.
  EXPECT_FALSE(Generate(Png, {}).Made);
  EXPECT_EQ(Host.Notes, (std::vector<std::string>{std::string(kWrongFormatMessage)}));

  Host.Notes.clear();
  const TRunResult Made = Generate(Png, Fitted(TFitMode::Contain));
  ASSERT_TRUE(Made.Made);
  EXPECT_TRUE(Host.Notes.empty());
  EXPECT_EQ(Made.OutputName, "PIC_128K.supk");
  const std::string Frame = PackagedFrame(ProgramDir / Made.UpdatePackage);
  ASSERT_EQ(Frame.size(), 307200u);
  // Contained: a 2:3 picture fills the 2:3 screen, grey 0x40 everywhere.
  EXPECT_EQ(Frame.substr(0, 2), std::string("\x08\x42", 2));
  EXPECT_EQ(Frame.substr(307198), std::string("\x08\x42", 2));

  const fs::path Jpeg = Pictures() / "photo.jpeg";
  // The sample JPEG under a .jpeg name is refused without fitting and taken when stretching.
  fs::copy_file(ProgramDir / U8Path("猛虎.jpg"), Jpeg);
  Host.Notes.clear();
  EXPECT_FALSE(Generate(Jpeg, {}).Made);
  EXPECT_TRUE(Generate(Jpeg, Fitted(TFitMode::Stretch)).Made);
}

TEST_F(RunOptionsTest, MakeItFitTakesABusyPhotoInto128KAndOnlyWhenAsked) {
  const fs::path Picture = Pictures() / "grain.bmp";
  SaveBmp(GrainyPicture(320, 480, 10), Picture);
  // All three capacity buttons are off, which the refusal's 131064-byte limit ties to 128K.
  const TCapacityButtons Only128{false, false, false};
  EXPECT_FALSE(Generate(Picture, {}, Only128).Made);
  ASSERT_EQ(Host.Notes.size(), 1u);
  // rfind at 0 checks that the note starts with the too-large message for the 131064-byte limit;
  // the current size follows.
  EXPECT_EQ(Host.Notes[0].rfind("文件太大了，压缩后需要小于131064\r现尺寸为", 0), 0u) << Host.Notes[0];

  Host.Notes.clear();
  TFrameOptions Fit;
  // Only MakeItFit is set: no fit mode and no dithering.
  Fit.MakeItFit = true;
  const TRunResult Made = Generate(Picture, Fit, Only128);
  ASSERT_TRUE(Made.Made) << (Host.Notes.empty() ? "" : Host.Notes[0]);
  EXPECT_EQ(Made.CapacityLabel, "128K");
  // A positive strength shows the frame was reduced to come under the limit. A finite PSNR shows
  // the frame differs from the original, and a PSNR above 30 shows it stays close to it.
  EXPECT_GT(Made.ReduceStrength, 0);
  EXPECT_LT(Made.CompressedSize, 131064);
  EXPECT_GT(Made.Psnr, 30.0);
  EXPECT_TRUE(std::isfinite(Made.Psnr));
  // No frame is passed, since the reduced frame is not the picture's own.
  CheckPackage(ProgramDir / Made.UpdatePackage, "128K", "YuanTu.bmp", Picture, nullptr);

  // A frame that fits as it is stays as it is.
  const TRunResult Roomy = Generate(Picture, Fit, {});
  ASSERT_TRUE(Roomy.Made);
  EXPECT_EQ(Roomy.ReduceStrength, 0);
  EXPECT_EQ(PackagedFrame(ProgramDir / Roomy.UpdatePackage), ExpectedFrame(GrainyPicture(320, 480, 10)));
}

TEST_F(RunOptionsTest, NoiseThatCannotFitIsRefusedWithTheDesignsMessage) {
  const fs::path Picture = Pictures() / "noise.bmp";
  // All 480 rows are noise, so even make-it-fit cannot bring the frame under 128K.
  SaveBmp(NoisyPicture(320, 480, 480), Picture);
  TFrameOptions Fit;
  Fit.MakeItFit = true;
  EXPECT_FALSE(Generate(Picture, Fit, {false, false, false}).Made);
  ASSERT_EQ(Host.Notes.size(), 1u);
  EXPECT_EQ(Host.Notes[0].rfind("文件太大了，压缩后需要小于131064\r现尺寸为", 0), 0u) << Host.Notes[0];
  // As the design's refusal leaves it: the raw frame, as the picture gave it.
  EXPECT_EQ(ReadAll(ProgramDir / "temp" / "tempYuanTu.bmp"), ExpectedFrame(NoisyPicture(320, 480, 480)));
}

TEST_F(RunOptionsTest, ThePreviewShowsThePhonesPixelsAndTheSizeTheRunGets) {
  const fs::path Picture = Pictures() / "grain.bmp";
  const TRgbPicture Rgb = GrainyPicture(320, 480, 3);
  SaveBmp(Rgb, Picture);
  // A preview runs the same conversion as a run, yet afterwards temp holds only the tools.
  const TPreview P = Preview(Picture, {});
  ASSERT_TRUE(P.Made);
  ExpectOnlyTheTools();
  ASSERT_TRUE(P.Phone);
  ASSERT_EQ(P.Phone->Width(), 320);
  ASSERT_EQ(P.Phone->Height(), 480);
  const std::string Frame = ExpectedFrame(Rgb);
  // Samples every seventh row and every fifth column, enough to catch a shift or a channel swap.
  for (int Y = 0; Y < 480; Y += 7)
    for (int X = 0; X < 320; X += 5) {
      const std::size_t I = (static_cast<std::size_t>(Y) * 320 + X) * 2;
      // Frame words are little-endian: the low byte comes first.
      const unsigned Word = static_cast<std::uint8_t>(Frame[I]) | static_cast<std::uint8_t>(Frame[I + 1]) << 8;
      const std::array<int, 3> Rgb8 = PhoneRgb(Word);
      const std::uint8_t* Px = P.Phone->ScanLine(Y) + X * 3;
      // The preview's scan line holds blue, green and red in that order, so it is reversed before
      // comparing with PhoneRgb's red, green and blue.
      ASSERT_EQ((std::array<int, 3>{Px[2], Px[1], Px[0]}), Rgb8) << X << "," << Y;
    }
  EXPECT_TRUE(P.Fits);
  const TRunResult Made = Generate(Picture, {});
  ASSERT_TRUE(Made.Made);
  // The preview's size and capacity must match what a run with the same picture and options gets.
  EXPECT_EQ(P.CompressedSize, Made.CompressedSize);
  EXPECT_EQ(P.CapacityLabel, Made.CapacityLabel);
}

TEST_F(RunOptionsTest, ThePreviewTellsAFrameTooLargeWithItsLimitAndDitheringShowsInIt) {
  const fs::path Picture = Pictures() / "noise.bmp";
  SaveBmp(NoisyPicture(320, 480, 480), Picture);
  // With this button set the reported limit is 262136 bytes, and the noise frame's compressed size
  // is above it.
  const TPreview Large = Preview(Picture, {}, {false, true, false});
  ASSERT_TRUE(Large.Made);
  EXPECT_FALSE(Large.Fits);
  EXPECT_EQ(Large.PayloadLimit, 262136);
  EXPECT_GT(Large.CompressedSize, 262136);
  // A frame that does not fit is reported through the preview's fields, not as a note.
  EXPECT_TRUE(Host.Notes.empty());
  ExpectOnlyTheTools();

  const fs::path Smooth = Pictures() / "smooth.bmp";
  SaveBmp(GrainyPicture(320, 480, 0), Smooth);
  TFrameOptions Dithered;
  Dithered.Dither = TDither::Ordered;
  const TPreview Plain = Preview(Smooth, {});
  const TPreview Dots = Preview(Smooth, Dithered);
  ASSERT_TRUE(Plain.Made && Dots.Made);
  // Ordered dithering changes the frame, which shows as a different compressed size for the smooth
  // gradient.
  EXPECT_NE(Plain.CompressedSize, Dots.CompressedSize);
  const TRunResult Made = Generate(Smooth, Dithered);
  ASSERT_TRUE(Made.Made);
  // A run with dithering packages the same frame the dithered preview measured.
  EXPECT_EQ(Made.CompressedSize, Dots.CompressedSize);
}

}  // namespace
