#include "Compress.h"
#include "Dither.h"
#include "GzipCheck.h"
#include "JpegMaker.h"
#include "LogoFormat.h"
#include "PhoneView.h"
#include "RealPhotos.h"
#include "Reduce.h"
#include "RgbFrame.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <tuple>

namespace {
constexpr int kW = 320, kH = 480;
// The raw frame's name as the run's gzip stores it.
const std::string kRawName = "tempYuanTu.jpg";

// The real gzip's member for Words, written as the run writes the raw frame.
std::int64_t RealGzipSize(const TTempDir& Dir, const std::vector<std::uint16_t>& Words) {
  const std::string Raw = Dir.Path() + kRawName;
  WriteFrameWords(Words, kW, kH, Raw);
  return CompressFrame(RealGzipProgram(), Raw)->Size();
}

// The goal a strength must meet: below the limit, a reduced frame with the margin to spare.
bool EstimateFits(const std::vector<std::uint16_t>& Frame, int Strength, std::int64_t Limit) {
  const std::int64_t Size = EstimateGzipSize(ReduceFrame(Frame, kW, kH, Strength), kRawName);
  return Size < (Strength == 0 ? Limit : Limit - kReduceEstimateMargin);
}
}  // namespace

class RealPhoto : public testing::TestWithParam<std::tuple<std::string, int>> {};

// Each photo, as a user would crop it to the screen, fits "128K" at 38 dB or better against
// its unreduced frame, with the weakest strength that fits by the estimate; a photo that fits
// as it is stays untouched. The real gzip has the last word: where it misses, the next
// stronger step is asked for, as the run does.
TEST_P(RealPhoto, FitsTheSmallestCapacityAtThirtyEightDecibels) {
  const auto& [Name, Zoom] = GetParam();
  const TBytes Rgb = LoadRealPhoto(Name, Zoom);
  if (Rgb.empty())
    GTEST_SKIP() << "/usr/share/backgrounds/" << Name << " cannot be read: install lomiri-wallpapers-16.04";
  const std::vector<std::uint16_t> Frame = FrameOfRgb(Rgb);
  const std::int64_t Limit = kCapacity128K.PayloadLimit;
  TTempDir Dir;
  const std::int64_t Before = RealGzipSize(Dir, Frame);

  TReduction R = ReduceToFit(Frame, kW, kH, Limit, kRawName);
  ASSERT_TRUE(R.Fits);
  EXPECT_EQ(R.EstimatedSize, EstimateGzipSize(R.Words, kRawName));
  EXPECT_EQ(R.Words, ReduceFrame(Frame, kW, kH, R.Strength));
  if (R.Strength == 0) {
    EXPECT_EQ(R.Words, Frame);
    EXPECT_LT(Before, Limit + 1024) << "the estimate let a frame far too large through";
  } else {
    EXPECT_TRUE(EstimateFits(Frame, R.Strength, Limit));
    EXPECT_FALSE(EstimateFits(Frame, R.Strength - 1, Limit)) << "a weaker strength fits: more reduced than needed";
  }
  // The run hands on its gzip's size of the unreduced frame: the search then starts nearer
  // the answer, and finds the same one.
  const TReduction Told = ReduceToFit(Frame, kW, kH, Limit, kRawName, 0, Before);
  if (Before < Limit) {
    EXPECT_EQ(Told.Strength, 0);
    EXPECT_EQ(Told.Rounds, 0);
  } else {
    EXPECT_EQ(Told.Strength, R.Strength);
    EXPECT_EQ(Told.Words, R.Words);
  }
  std::int64_t After = RealGzipSize(Dir, R.Words);
  for (int Retry = 0; After >= Limit && Retry < 3; ++Retry) {
    R = ReduceToFit(Frame, kW, kH, Limit, kRawName, R.Strength + 1, After);
    ASSERT_TRUE(R.Fits);
    After = RealGzipSize(Dir, R.Words);
  }
  EXPECT_LT(After, Limit);
  // gzip ends its deflate blocks by a rule of its own, which zlib lacks: on a photo with large
  // flat parts the two differ by up to about 1.5 %.
  EXPECT_NEAR(static_cast<double>(After), static_cast<double>(R.EstimatedSize), 0.02 * static_cast<double>(After));
  EXPECT_GE(FramePsnr(Frame, R.Words), 38.0);
  if (R.Strength > 0) {
    EXPECT_DOUBLE_EQ(R.Psnr, FramePsnr(Frame, R.Words));
  }
  std::cout << "[ photo    ] " << Name << " zoom " << Zoom << ": gzip " << Before << " -> " << After
            << " bytes, strength " << R.Strength << ", " << (R.Strength ? FramePsnr(Frame, R.Words) : INFINITY)
            << " dB\n";
}

// Zoom 1 is the whole photo scaled to cover the screen, zoom 2 a detail of it.
INSTANTIATE_TEST_SUITE_P(Lomiri, RealPhoto,
                         testing::Combine(testing::ValuesIn(RealPhotoNames()), testing::Values(1, 2)),
                         [](const auto& Info) {
                           const std::string& File = std::get<0>(Info.param);
                           std::string Name = File.substr(0, File.find("_by_"));
                           for (char& C : Name)
                             if (!std::isalnum(static_cast<unsigned char>(C))) C = '_';
                           return Name + "_zoom" + std::to_string(std::get<1>(Info.param));
                         });

// Noise does not compress however much detail goes: the strongest strength comes back,
// reported as not fitting, for the caller to refuse.
TEST(ReduceToFit, NoiseIsReportedAsNotFitting) {
  const TBytes Noise = PseudoRandomBytes(kW * kH * 2, 21);
  std::vector<std::uint16_t> Frame;
  for (std::size_t I = 0; I < Noise.size(); I += 2)
    Frame.push_back(static_cast<std::uint16_t>(Noise[I] | (Noise[I + 1] << 8)));
  const TReduction R = ReduceToFit(Frame, kW, kH, kCapacity128K.PayloadLimit, kRawName);
  EXPECT_FALSE(R.Fits);
  EXPECT_EQ(R.Strength, kMaxReduceStrength);
  EXPECT_GE(R.EstimatedSize, kCapacity128K.PayloadLimit);
  EXPECT_EQ(R.Words.size(), Frame.size());
}

// Limits no frame can meet, the margin's size and below included, end the search the same way.
TEST(ReduceToFit, ALimitNoFrameMeetsIsReportedAsNotFitting) {
  const std::vector<std::uint16_t> Frame = FrameOfRgb(PhotoLikeRgb(kW, kH, 7));
  for (const std::int64_t Limit : {std::int64_t{0}, kReduceEstimateMargin, std::int64_t{2000}}) {
    const TReduction R = ReduceToFit(Frame, kW, kH, Limit, kRawName);
    EXPECT_FALSE(R.Fits) << Limit;
    EXPECT_EQ(R.Strength, kMaxReduceStrength);
  }
}

// A caller whose gzip missed asks for the next stronger step and gets at least that one.
TEST(ReduceToFit, MinStrengthIsKept) {
  const std::vector<std::uint16_t> Frame = FrameOfRgb(PhotoLikeRgb(kW, kH, 7));
  for (const int Min : {1, 9, kMaxReduceStrength}) {
    const TReduction R = ReduceToFit(Frame, kW, kH, kCapacity256K.PayloadLimit, kRawName, Min);
    EXPECT_EQ(R.Strength, Min);  // the frame fits 256K as it is, so the weakest allowed is taken
    EXPECT_TRUE(R.Fits);
  }
}

TEST(ReduceFrame, StrengthZeroIsTheFrameAndTheSameStrengthTheSameWords) {
  const std::vector<std::uint16_t> Frame = FrameOfRgb(PhotoLikeRgb(kW, kH, 7));
  EXPECT_EQ(ReduceFrame(Frame, kW, kH, 0), Frame);
  for (const int S : {16, 30, kMaxReduceStrength}) {
    const std::vector<std::uint16_t> A = ReduceFrame(Frame, kW, kH, S);
    EXPECT_EQ(A, ReduceFrame(Frame, kW, kH, S));
    EXPECT_NE(A, Frame) << S;
  }
  EXPECT_THROW(ReduceFrame(Frame, kW, kH - 1, 3), std::invalid_argument);
  EXPECT_THROW(ReduceToFit(Frame, kW + 1, kH, 1000, kRawName), std::invalid_argument);
}

// The estimate against the real gzip -9 of the frame file, its name stored in the header.
TEST(EstimateGzipSize, AgreesWithTheRealGzip) {
  TTempDir Dir;
  const TBytes Noise = PseudoRandomBytes(kW * kH * 2, 4);
  std::vector<std::uint16_t> NoiseFrame;
  for (std::size_t I = 0; I < Noise.size(); I += 2)
    NoiseFrame.push_back(static_cast<std::uint16_t>(Noise[I] | (Noise[I + 1] << 8)));
  const std::vector<std::uint16_t> Photo = FrameOfRgb(PhotoLikeRgb(kW, kH, 7));
  for (const auto& Frame :
       {Photo, ReduceFrame(Photo, kW, kH, 30), NoiseFrame, std::vector<std::uint16_t>(kW * kH, 0x1234)}) {
    const std::int64_t Real = RealGzipSize(Dir, Frame), Estimate = EstimateGzipSize(Frame, kRawName);
    std::cout << "[ estimate ] real " << Real << ", estimate " << Estimate << "\n";
    EXPECT_NEAR(static_cast<double>(Estimate), static_cast<double>(Real), 0.01 * static_cast<double>(Real) + 8);
  }
  // The stored name counts with its terminating zero; without a name there is no field.
  const std::vector<std::uint16_t> Flat(100, 7);
  EXPECT_EQ(EstimateGzipSize(Flat, "ab"), EstimateGzipSize(Flat, "") + 3);
}
