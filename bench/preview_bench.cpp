// The preview of a camera-sized picture (4000 × 3000 JPEG: decode, fit, RGB565 frame, the real
// gzip's size) against its floor: djpeg decoding the same file and one gzip -9 of the frame,
// both run as programs. Preview and floor alternate; the medians and the median of the pairs'
// ratios are printed (target at most 2).
#include "JpegMaker.h"
#include "Process.h"
#include "Run.h"
#include "SysUtils.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {
double Median(std::vector<double> V) {
  std::sort(V.begin(), V.end());
  return V[V.size() / 2];
}
double Since(Clock::time_point Start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - Start).count();
}

class TQuietHost : public TRunHost {
public:
  void Tell(const TRunNote& Note) override { std::fprintf(stderr, "%s\n", Note.Text.c_str()); }
};
}  // namespace

int main(int argc, char** argv) {
  const int Runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
  const fs::path Dir = fs::temp_directory_path() / ("u830-preview-bench-" + std::to_string(CurrentProcessId()));
  fs::create_directories(Dir / "temp");
  const std::string Base = Dir.string() + "/";
  const RunPaths Paths(Base, "photo.jpg");
  TResourceStream("gzip", "file").SaveToFile(Paths.GzipProgram, true);
  const std::string Photo = Base + "photo.jpg";
  {
    const TBytes Jpeg = EncodeJpeg(4000, 3000, PhotoLikeRgb(4000, 3000, 7), TJpegKind::Baseline, 90);
    std::ofstream(Photo, std::ios::binary)
        .write(reinterpret_cast<const char*>(Jpeg.data()), static_cast<std::streamsize>(Jpeg.size()));
  }
  const std::string Frame = Base + "frame.raw";
  const std::string Null = Base + "decoded.ppm";

  TFrameOptions Options;
  Options.Fit.Mode = TFitMode::Cover;
  TOwnRunPictures Objects;
  TQuietHost Host;
  std::vector<double> Previews, Floors, Ratios;
  std::int64_t Size = 0;
  for (int I = 0; I < Runs; ++I) {
    Clock::time_point Start = Clock::now();
    const TPreview P = PreviewPicture(Paths, Photo, TCapacityButtons{}, Objects.Pictures(), Host, Options);
    Previews.push_back(Since(Start));
    if (!P.Made) return 1;
    Size = P.CompressedSize;
    if (I == 0) {
      // The frame the floor's gzip compresses: the preview's own words.
      std::ofstream Out(Frame, std::ios::binary);
      for (int Y = 0; Y < 480; ++Y)
        for (int X = 0; X < 320; ++X) {
          const std::uint8_t* Px = P.Phone->ScanLine(Y) + 3 * X;
          const std::uint16_t W = static_cast<std::uint16_t>(((Px[2] >> 3) << 11) | ((Px[1] >> 2) << 5) | (Px[0] >> 3));
          Out.put(static_cast<char>(W & 0xFF)).put(static_cast<char>(W >> 8));
        }
    }
    Start = Clock::now();
    RunProgram("/usr/bin/djpeg", {"-outfile", Null, Photo});
    RunProgram(Paths.GzipProgram, {"-fk9", Frame});
    Floors.push_back(Since(Start));
    Ratios.push_back(Previews.back() / Floors.back());
  }
  std::printf("preview of a 4000 x 3000 JPEG (median of %d): %.1f ms (compressed frame %lld bytes)\n", Runs,
              Median(Previews), static_cast<long long>(Size));
  std::printf("floor, djpeg + gzip -9 of the frame (median of %d): %.1f ms\n", Runs, Median(Floors));
  std::printf("ratio (median of the %d pairs): %.3f (target at most 2)\n", Runs, Median(Ratios));
  std::error_code Ignored;
  fs::remove_all(Dir, Ignored);
  return 0;
}
