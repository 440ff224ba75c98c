// "Make it fit" on real photos (lomiri-wallpapers-16.04): for each photo cropped to 320 × 480,
// the real gzip's size before and after, the strength, the PSNR against the unreduced frame,
// and the search's time against one run of gzip -9 on the frame (the run's own gzip step, its
// check of the result included). Target: the search within about 3 gzip runs.
// A plain program: it prints a table.
#include "Compress.h"
#include "Dither.h"
#include "GzipCheck.h"
#include "LogoFormat.h"
#include "PhoneView.h"
#include "RealPhotos.h"
#include "Reduce.h"
#include "RgbFrame.h"
#include "TestFiles.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {
using TClock = std::chrono::steady_clock;
constexpr int kW = 320, kH = 480;
const std::string kRawName = "tempYuanTu.jpg";

double Ms(TClock::duration D) { return std::chrono::duration<double, std::milli>(D).count(); }

// The real gzip's size of Words and the time of its run (the best of Runs).
std::pair<std::int64_t, double> RealGzip(const TTempDir& Dir, const std::vector<std::uint16_t>& Words, int Runs) {
  const std::string Raw = Dir.Path() + kRawName;
  WriteFrameWords(Words, kW, kH, Raw);
  double Best = 1e9;
  std::int64_t Size = 0;
  for (int I = 0; I < Runs; ++I) {
    const auto T0 = TClock::now();
    Size = CompressFrame(RealGzipProgram(), Raw)->Size();
    Best = std::min(Best, Ms(TClock::now() - T0));
  }
  return {Size, Best};
}
}  // namespace

// Every strength's estimated size relative to the unreduced frame's, and its PSNR: the curve
// the search's first guess follows.
int PrintCurves() {
  std::vector<std::string> Names = RealPhotoNames();
  Names.push_back(kDenseRealPhoto);
  for (const std::string& Name : Names) {
    const TBytes Rgb = LoadRealPhoto(Name);
    if (Rgb.empty()) continue;
    const std::vector<std::uint16_t> Frame = FrameOfRgb(Rgb);
    const double Size0 = static_cast<double>(EstimateGzipSize(Frame, kRawName));
    std::printf("%s", Name.c_str());
    for (int S = 1; S <= kMaxReduceStrength; ++S) {
      const std::vector<std::uint16_t> Words = ReduceFrame(Frame, kW, kH, S);
      std::printf(" %d:%.4f/%.1f", S, static_cast<double>(EstimateGzipSize(Words, kRawName)) / Size0,
                  FramePsnr(Frame, Words));
    }
    std::printf("\n");
    std::fflush(stdout);
  }
  return 0;
}

// The two parts of a probe, the reduction and the estimate, timed at a few strengths.
int PrintProbeTimes() {
  for (const std::string& Name : {RealPhotoNames()[0], kDenseRealPhoto}) {
    const TBytes Rgb = LoadRealPhoto(Name);
    if (Rgb.empty()) continue;
    const std::vector<std::uint16_t> Frame = FrameOfRgb(Rgb);
    for (const int S : {0, 10, 20, 30, 40, 50, 60}) {
      double ReduceMs = 1e9, EstimateMs = 1e9;
      for (int I = 0; I < 3; ++I) {
        auto T0 = TClock::now();
        const std::vector<std::uint16_t> Words = ReduceFrame(Frame, kW, kH, S);
        ReduceMs = std::min(ReduceMs, Ms(TClock::now() - T0));
        T0 = TClock::now();
        EstimateGzipSize(Words, kRawName);
        EstimateMs = std::min(EstimateMs, Ms(TClock::now() - T0));
      }
      std::printf("%-40s strength %2d: reduce %5.1f ms, estimate %5.1f ms\n", Name.c_str(), S, ReduceMs, EstimateMs);
    }
  }
  return 0;
}

int main(int Argc, char** Argv) {
  if (Argc > 1 && std::string(Argv[1]) == "--curves") return PrintCurves();
  if (Argc > 1 && std::string(Argv[1]) == "--probes") return PrintProbeTimes();
  const std::int64_t Limit = kCapacity128K.PayloadLimit;
  std::printf("goal: 128K (payload limit %lld), PSNR against the unreduced frame\n", static_cast<long long>(Limit));
  std::printf("%-40s %4s %8s %8s %8s %4s %7s %6s %9s %9s %9s %6s\n", "photo", "zoom", "before", "estimate", "after",
              "str", "PSNR", "rounds", "search ms", "zlib9 ms", "gzip ms", "ratio");
  double WorstRatio = 0;
  std::vector<std::string> Names = RealPhotoNames();
  Names.push_back(kDenseRealPhoto);
  for (const std::string& Name : Names) {
    for (const int Zoom : {1, 2}) {
      const TBytes Rgb = LoadRealPhoto(Name, Zoom);
      if (Rgb.empty()) {
        std::printf("%-40s cannot be read: install lomiri-wallpapers-16.04\n", Name.c_str());
        break;
      }
      const std::vector<std::uint16_t> Frame = FrameOfRgb(Rgb);
      TTempDir Dir;
      const auto [Before, GzipMs] = RealGzip(Dir, Frame, 3);
      if (Before < Limit) {
        std::printf("%-40s %4d %8lld %8s %8s %4s %7s %6s %9s %9s %9.0f %6s\n", Name.c_str(), Zoom,
                    static_cast<long long>(Before), "-", "fits", "0", "-", "-", "-", "-", GzipMs, "-");
        continue;
      }
      // Best of three searches: the machine is shared. The run knows its gzip's size of the
      // unreduced frame and hands it on; without it the search takes the rounds shown second.
      double SearchMs = 1e9;
      TReduction R;
      for (int I = 0; I < 3; ++I) {
        const auto T0 = TClock::now();
        R = ReduceToFit(Frame, kW, kH, Limit, kRawName, 0, Before);
        SearchMs = std::min(SearchMs, Ms(TClock::now() - T0));
      }
      const TReduction Blind = ReduceToFit(Frame, kW, kH, Limit, kRawName);
      // One estimate alone: the unit a round costs on each core.
      double ZlibMs = 1e9;
      for (int I = 0; I < 3; ++I) {
        const auto T0 = TClock::now();
        EstimateGzipSize(Frame, kRawName);
        ZlibMs = std::min(ZlibMs, Ms(TClock::now() - T0));
      }
      std::int64_t After = RealGzip(Dir, R.Words, 1).first;
      int Retries = 0;
      if (Blind.Strength != R.Strength) std::printf("  (without the known size: strength %d)\n", Blind.Strength);
      while (R.Fits && After >= Limit && Retries < 5) {
        R = ReduceToFit(Frame, kW, kH, Limit, kRawName, R.Strength + 1, After);
        After = RealGzip(Dir, R.Words, 1).first;
        ++Retries;
      }
      const double Ratio = SearchMs / GzipMs;
      WorstRatio = std::max(WorstRatio, Ratio);
      std::printf("%-40s %4d %8lld %8lld %8lld %4d %7.2f %3d/%-2d %9.0f %9.0f %9.0f %6.2f%s%s\n", Name.c_str(), Zoom,
                  static_cast<long long>(Before), static_cast<long long>(R.EstimatedSize),
                  static_cast<long long>(After), R.Strength, FramePsnr(Frame, R.Words), R.Rounds, Blind.Rounds,
                  SearchMs, ZlibMs, GzipMs, Ratio, R.Fits ? "" : "  does not fit",
                  Retries ? "  (gzip missed: stronger step taken)" : "");
    }
  }
  std::printf("worst search / gzip ratio: %.2f\n", WorstRatio);

  // The method's quality on every photo, the ones that fit 128K included: each taken down to
  // four fifths of its size, as a limit that small would ask.
  std::printf("\nevery photo to 80 %% of its size\n%-40s %4s %8s %8s %8s %4s %7s\n", "photo", "zoom", "before", "limit",
              "after", "str", "PSNR");
  for (const std::string& Name : Names) {
    for (const int Zoom : {1, 2}) {
      const TBytes Rgb = LoadRealPhoto(Name, Zoom);
      if (Rgb.empty()) break;
      const std::vector<std::uint16_t> Frame = FrameOfRgb(Rgb);
      TTempDir Dir;
      const std::int64_t Before = RealGzip(Dir, Frame, 1).first;
      const std::int64_t Goal = Before * 4 / 5;
      TReduction R = ReduceToFit(Frame, kW, kH, Goal, kRawName, 0, Before);
      std::int64_t After = RealGzip(Dir, R.Words, 1).first;
      while (R.Fits && After >= Goal) {
        R = ReduceToFit(Frame, kW, kH, Goal, kRawName, R.Strength + 1, After);
        After = RealGzip(Dir, R.Words, 1).first;
      }
      std::printf("%-40s %4d %8lld %8lld %8lld %4d %7.2f\n", Name.c_str(), Zoom, static_cast<long long>(Before),
                  static_cast<long long>(Goal), static_cast<long long>(After), R.Strength, FramePsnr(Frame, R.Words));
    }
  }
  return 0;
}
