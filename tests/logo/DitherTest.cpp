#include "Dither.h"
#include "Exceptions.h"
#include "JpegMaker.h"
#include "PhoneView.h"
#include "Rgb565.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <ostream>

namespace {
// A 24-bit working bitmap of R, G, B bytes (top row first), as the intake leaves it.
std::unique_ptr<TBitmap> WorkBitmapOf(int W, int H, const TBytes& Rgb) {
  auto Work = std::make_unique<TBitmap>();
  Work->SetPixelFormat(pf24bit);
  Work->SetWidth(W);
  Work->SetHeight(H);
  for (int Y = 0; Y < H; ++Y) {
    std::uint8_t* Scan = Work->ScanLine(Y);
    for (int X = 0; X < W; ++X) {
      const std::size_t I =
          (static_cast<std::size_t>(Y) * static_cast<std::size_t>(W) + static_cast<std::size_t>(X)) * 3;
      Scan[3 * X] = Rgb[I + 2];
      Scan[3 * X + 1] = Rgb[I + 1];
      Scan[3 * X + 2] = Rgb[I];
    }
  }
  return Work;
}

std::unique_ptr<TBitmap> Flat(int W, int H, std::uint8_t R, std::uint8_t G, std::uint8_t B) {
  TBytes Rgb;
  for (int I = 0; I < W * H; ++I) Rgb.insert(Rgb.end(), {R, G, B});
  return WorkBitmapOf(W, H, Rgb);
}

unsigned RedOf(std::uint16_t W) { return W >> 11; }
unsigned GreenOf(std::uint16_t W) { return (W >> 5) & 0x3F; }
}  // namespace

// Without a dither the words are the design's truncation, and written out they are the bytes
// SaveRgb565 writes, odd sizes and a photo-like picture included.
TEST(FrameWords, NoDitherWritesWhatSaveRgb565Writes) {
  for (const auto& [W, H] : {std::pair{320, 480}, std::pair{7, 5}, std::pair{1, 1}}) {
    const std::unique_ptr<TBitmap> Work = WorkBitmapOf(W, H, PhotoLikeRgb(W, H, 11));
    TTempDir Dir;
    TRowBuffer RowBuffer{};
    std::uint8_t* ScanPtr = nullptr;
    std::uint16_t* RowPtr = nullptr;
    SaveRgb565(*Work, Dir.Path() + "saved", RowBuffer, ScanPtr, RowPtr);
    WriteFrameWords(MakeFrameWords(*Work, TDither::None), W, H, Dir.Path() + "words");
    EXPECT_EQ(ReadBytes(Dir.Path() + "words"), ReadBytes(Dir.Path() + "saved")) << W << "x" << H;
  }
}

TEST(FrameWords, WrongWordCountIsRefusedAndWritesNothing) {
  TTempDir Dir;
  EXPECT_THROW(WriteFrameWords(std::vector<std::uint16_t>(5), 2, 3, Dir.Path() + "f"), EInvalidGraphic);
  EXPECT_FALSE(std::filesystem::exists(U8Path(Dir.Path() + "f")));
}

struct TMixCase {
  const char* Name;
  std::uint8_t R, G;
  unsigned (*Channel)(std::uint16_t);
  unsigned Lower;
  int Wanted;         // the 8-bit value on the screen that the mix should average to
  int OrderedUppers;  // how many of the 16 Bayer ranks take the upper level
};

void PrintTo(const TMixCase& C, std::ostream* Os) { *Os << C.Name; }

class FlatMix : public testing::TestWithParam<TMixCase> {};

// A flat colour between two of the phone's levels becomes a mix of exactly those two whose
// average on the screen is the colour; truncation would give the lower level everywhere.
TEST_P(FlatMix, OrderedAndDiffusionMixTheTwoLevelsAround) {
  const TMixCase& C = GetParam();
  const std::unique_ptr<TBitmap> Work = Flat(32, 32, C.R, C.G, 0);
  for (const TDither D : {TDither::Ordered, TDither::Diffusion}) {
    const std::vector<std::uint16_t> Words = MakeFrameWords(*Work, D);
    ASSERT_EQ(Words.size(), 32u * 32u);
    std::map<unsigned, int> Count;
    for (const std::uint16_t W : Words) ++Count[C.Channel(W)];
    for (const auto& [Value, N] : Count) EXPECT_TRUE(Value == C.Lower || Value == C.Lower + 1) << Value;
    const std::unique_ptr<TBitmap> View = PhoneView(Words, 32, 32);
    double Sum = 0;
    const int Offset = C.Channel == RedOf ? 2 : 1;
    for (int Y = 0; Y < 32; ++Y)
      for (int X = 0; X < 32; ++X) Sum += View->ScanLine(Y)[3 * X + Offset];
    EXPECT_NEAR(Sum / (32 * 32), C.Wanted, 0.5) << static_cast<int>(D);
    if (D == TDither::Ordered) {
      EXPECT_EQ(Count[C.Lower + 1], C.OrderedUppers * 64);  // 64 tiles of 4 × 4
    }
  }
  // Plain truncation, for contrast: one value everywhere.
  const std::vector<std::uint16_t> Plain = MakeFrameWords(*Work, TDither::None);
  for (const std::uint16_t W : Plain) ASSERT_EQ(W, Plain[0]);
}

INSTANTIATE_TEST_SUITE_P(Colours, FlatMix,
                         testing::Values(
                             // red 136 lies halfway between the levels 132 (16) and 140 (17)
                             TMixCase{"RedHalfway", 136, 0, RedOf, 16, 136, 8},
                             // red 134: a quarter of the way, so 4 of 16 ranks take the upper level
                             TMixCase{"RedQuarter", 134, 0, RedOf, 16, 134, 4},
                             // green 128 lies 3/5 of the way from 125 (31) to 130 (32): ranks whose (2r+1)/32 < 3/5
                             TMixCase{"GreenThreeFifths", 0, 128, GreenOf, 31, 128, 10},
                             // a value on a level stays there
                             TMixCase{"RedOnALevel", 132, 0, RedOf, 16, 132, 0}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// The extremes neither wrap nor overflow.
TEST(Dither, BlackAndWhiteStayBlackAndWhite) {
  for (const TDither D : {TDither::None, TDither::Ordered, TDither::Diffusion}) {
    for (const std::uint16_t W : MakeFrameWords(*Flat(9, 9, 255, 255, 255), D)) ASSERT_EQ(W, 0xFFFF);
    for (const std::uint16_t W : MakeFrameWords(*Flat(9, 9, 0, 0, 0), D)) ASSERT_EQ(W, 0x0000);
  }
}

// Worked by hand: a row of red 136 (between 132 and 140). The first pixel's tie goes to the
// lower level and hands +4 on (7/16 of it: +2 after rounding), so the second rounds up to 140
// and hands on -2, which takes the third to 135 and the lower level.
TEST(Dither, DiffusionOfARowIsAsWorkedByHand) {
  const std::vector<std::uint16_t> Words = MakeFrameWords(*Flat(3, 1, 136, 0, 0), TDither::Diffusion);
  EXPECT_EQ(Words, (std::vector<std::uint16_t>{16 << 11, 17 << 11, 16 << 11}));
  // The ordered pattern's first row for the same red: ranks 0, 8, 2, 10 of the Bayer matrix.
  EXPECT_EQ(MakeFrameWords(*Flat(4, 1, 136, 0, 0), TDither::Ordered),
            (std::vector<std::uint16_t>{17 << 11, 16 << 11, 17 << 11, 16 << 11}));
}

TEST(Dither, SamePictureSameWords) {
  const std::unique_ptr<TBitmap> Work = WorkBitmapOf(320, 480, PhotoLikeRgb(320, 480, 5));
  for (const TDither D : {TDither::Ordered, TDither::Diffusion}) {
    const std::vector<std::uint16_t> A = MakeFrameWords(*Work, D);
    EXPECT_EQ(A, MakeFrameWords(*Work, D));
    EXPECT_NE(A, MakeFrameWords(*Work, TDither::None));
    // A dither moves a pixel at most to the level above or below its truncation's.
    const std::vector<std::uint16_t> T = MakeFrameWords(*Work, TDither::None);
    for (std::size_t I = 0; I < A.size(); ++I) {
      ASSERT_LE(std::abs(static_cast<int>(A[I] >> 11) - static_cast<int>(T[I] >> 11)), 1) << I;
      ASSERT_LE(std::abs(static_cast<int>(A[I] & 0x1F) - static_cast<int>(T[I] & 0x1F)), 1) << I;
    }
  }
}

TEST(Dither, ABitmapThatIsNot24BitsIsRefused) {
  TBitmap Work;
  Work.SetPixelFormat(pf32bit);
  Work.SetWidth(2);
  Work.SetHeight(2);
  EXPECT_THROW(MakeFrameWords(Work, TDither::Diffusion), EInvalidGraphic);
}

// Widened by repeating the top bits, every word comes back whole when the view is truncated
// again; the known levels are the phone's.
TEST(PhoneViewTest, RepeatsTheTopBitsAndTruncatesBackToTheSameWords) {
  const TBytes Random = PseudoRandomBytes(2 * 13 * 7, 3);
  std::vector<std::uint16_t> Words;
  for (std::size_t I = 0; I < Random.size(); I += 2)
    Words.push_back(static_cast<std::uint16_t>(Random[I] | (Random[I + 1] << 8)));
  Words[0] = 0xFFFF;
  Words[1] = 0x8410;
  Words[2] = 0x0821;  // 1, 1, 1
  const std::unique_ptr<TBitmap> View = PhoneView(Words, 13, 7);
  ASSERT_EQ(View->Width(), 13);
  ASSERT_EQ(View->Height(), 7);
  EXPECT_EQ(MakeFrameWords(*View, TDither::None), Words);
  const std::uint8_t* Top = View->ScanLine(0);
  EXPECT_EQ((std::vector<int>(Top, Top + 9)), (std::vector<int>{255, 255, 255, 132, 130, 132, 8, 4, 8}));
  EXPECT_THROW(PhoneView(Words, 13, 6), EInvalidGraphic);
}

namespace {
// Written apart from the program: levels by multiplication, sums in floating point.
double ReferencePsnr(const std::vector<std::uint16_t>& A, const std::vector<std::uint16_t>& B) {
  auto Channels = [](std::uint16_t W) {
    const unsigned R = W / 2048, G = (W / 32) % 64, Bl = W % 32;
    return std::array<double, 3>{R * 8.0 + R / 4, G * 4.0 + G / 16, Bl * 8.0 + Bl / 4};
  };
  double Sum = 0;
  for (std::size_t I = 0; I < A.size(); ++I) {
    const auto P = Channels(A[I]), Q = Channels(B[I]);
    for (int C = 0; C < 3; ++C) Sum += (P[C] - Q[C]) * (P[C] - Q[C]);
  }
  return 10 * std::log10(255.0 * 255.0 * 3.0 * static_cast<double>(A.size()) / Sum);
}
}  // namespace

TEST(FramePsnrTest, AgreesWithASeparateComputation) {
  const std::unique_ptr<TBitmap> Work = WorkBitmapOf(320, 480, PhotoLikeRgb(320, 480, 9));
  const std::vector<std::uint16_t> A = MakeFrameWords(*Work, TDither::None);
  for (const TDither D : {TDither::Ordered, TDither::Diffusion}) {
    const std::vector<std::uint16_t> B = MakeFrameWords(*Work, D);
    EXPECT_NEAR(FramePsnr(A, B), ReferencePsnr(A, B), 1e-9);
  }
  // One pixel, green 32 against 33: levels 130 and 134, a difference of 4 in one channel of three.
  EXPECT_NEAR(FramePsnr({32 << 5}, {33 << 5}), 10 * std::log10(255.0 * 255.0 * 3 / 16), 1e-9);
  EXPECT_TRUE(std::isinf(FramePsnr(A, A)));
  EXPECT_THROW(FramePsnr(A, {1, 2}), EInvalidGraphic);
  EXPECT_THROW(FramePsnr({}, {}), EInvalidGraphic);
}
