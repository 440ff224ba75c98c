// The picture intake and the raw frame, the steps of a run that depend on the picture.
// Targets: intake of a 320 × 480 baseline JPEG of about 16 KB under 5 ms; the frame of a
// 320 × 480 picture under 1 ms. The BMP intake is shown beside Qt's reader of the same file,
// the reader the program used before its own. A 4000 × 3000 camera picture fitted to the
// screen shows the decode and the scaling apart.
#include "BmpMaker.h"
#include "Classes.h"
#include "Fit.h"
#include "Jpeg.h"
#include "JpegMaker.h"
#include "PictureIntake.h"
#include "Rgb565.h"
#include "TestFiles.h"

#include <QImageReader>

#include <benchmark/benchmark.h>

namespace {
TBytes SamplePicture() { return EncodeJpeg(320, 480, PhotoLikeRgb(320, 480, 42), TJpegKind::Baseline, 75); }

void BM_IntakeJpeg320x480(benchmark::State& State) {
  TTempDir Dir;
  const TBytes File = SamplePicture();
  WriteBytes(Dir.Path() + "YuanTu.jpg", File);
  TJPEGImage Jpeg;
  TBitmap Work;
  for (auto _ : State) {
    Jpeg.LoadFromFile(Dir.Path() + "YuanTu.jpg");
    DrawIntoWorkBitmap(Work, Jpeg);
    benchmark::DoNotOptimize(Work.ScanLine(0));
  }
  State.counters["jpeg_bytes"] = static_cast<double>(File.size());
}
BENCHMARK(BM_IntakeJpeg320x480)->Unit(benchmark::kMillisecond);

void IntakeBmp(benchmark::State& State, TBmpKind Kind) {
  TTempDir Dir;
  const TBytes File = MakeBmp(MakePattern(320, 480, 256, 42), Kind);
  WriteBytes(Dir.Path() + "YuanTu.bmp", File);
  TBitmap Source, Work;
  for (auto _ : State) {
    Source.LoadFromFile(Dir.Path() + "YuanTu.bmp");
    DrawIntoWorkBitmap(Work, Source);
    benchmark::DoNotOptimize(Work.ScanLine(0));
  }
  State.counters["bmp_bytes"] = static_cast<double>(File.size());
}
void BM_IntakeBmp24_320x480(benchmark::State& State) { IntakeBmp(State, TBmpKind::Bits24); }
BENCHMARK(BM_IntakeBmp24_320x480)->Unit(benchmark::kMillisecond);
void BM_IntakeBmp8_320x480(benchmark::State& State) { IntakeBmp(State, TBmpKind::Bits8); }
BENCHMARK(BM_IntakeBmp8_320x480)->Unit(benchmark::kMillisecond);
void BM_IntakeBmpRle8_320x480(benchmark::State& State) { IntakeBmp(State, TBmpKind::Rle8); }
BENCHMARK(BM_IntakeBmpRle8_320x480)->Unit(benchmark::kMillisecond);

void BM_QtReaderBmp24_320x480(benchmark::State& State) {
  TTempDir Dir;
  WriteBytes(Dir.Path() + "YuanTu.bmp", MakeBmp(MakePattern(320, 480, 256, 42), TBmpKind::Bits24));
  for (auto _ : State) {
    QImageReader Reader(QString::fromStdString(Dir.Path() + "YuanTu.bmp"), "bmp");
    benchmark::DoNotOptimize(Reader.read().constBits());
  }
}
BENCHMARK(BM_QtReaderBmp24_320x480)->Unit(benchmark::kMillisecond);

TBytes CameraPicture() { return EncodeJpeg(4000, 3000, PhotoLikeRgb(4000, 3000, 7), TJpegKind::Baseline, 85); }

// The whole step: the JPEG read and decoded, then fitted (covered, turned a quarter by EXIF).
void BM_FitJpeg4000x3000(benchmark::State& State) {
  TTempDir Dir;
  const std::string File = Dir.Path() + "YuanTu.jpg";
  const TBytes Jpeg = WithExifOrientation(CameraPicture(), 6);
  WriteBytes(File, Jpeg);
  TFitOptions Options;
  Options.Mode = static_cast<TFitMode>(State.range(0));
  TJPEGImage Source;
  TBitmap Work;
  for (auto _ : State) {
    Source.LoadFromFile(File);
    PictureIntoWorkBitmap(Work, Source, File, Options);
    benchmark::DoNotOptimize(Work.ScanLine(0));
  }
  State.counters["jpeg_bytes"] = static_cast<double>(Jpeg.size());
}
BENCHMARK(BM_FitJpeg4000x3000)
    ->Arg(static_cast<int>(TFitMode::Contain))
    ->Arg(static_cast<int>(TFitMode::Cover))
    ->Arg(static_cast<int>(TFitMode::Stretch))
    ->Unit(benchmark::kMillisecond);

// The scaling alone, the picture decoded once.
void BM_FitOnly4000x3000(benchmark::State& State) {
  TBytesStream Stream(CameraPicture());
  TJPEGImage Source;
  Source.LoadFromStream(Stream);
  TFitOptions Options;
  Options.Mode = static_cast<TFitMode>(State.range(0));
  TBitmap Work;
  for (auto _ : State) {
    FitIntoWorkBitmap(Work, Source, Options, static_cast<int>(State.range(1)));
    benchmark::DoNotOptimize(Work.ScanLine(0));
  }
}
BENCHMARK(BM_FitOnly4000x3000)
    ->Args({static_cast<int>(TFitMode::Contain), 1})
    ->Args({static_cast<int>(TFitMode::Cover), 1})
    ->Args({static_cast<int>(TFitMode::Cover), 6})
    ->Args({static_cast<int>(TFitMode::Stretch), 3})
    ->Unit(benchmark::kMillisecond);

// Target "" writes the frame into the benchmark's folder; "/dev/null" shows the conversion and
// the row writes without a file system, to tell the program's share from the disk's.
void SaveFrame(benchmark::State& State, const std::string& Target) {
  TTempDir Dir;
  WriteBytes(Dir.Path() + "YuanTu.jpg", SamplePicture());
  TJPEGImage Jpeg;
  Jpeg.LoadFromFile(Dir.Path() + "YuanTu.jpg");
  TBitmap Work;
  DrawIntoWorkBitmap(Work, Jpeg);
  TRowBuffer RowBuffer{};
  std::uint8_t* ScanPtr = nullptr;
  std::uint16_t* RowPtr = nullptr;
  const std::string FileName = Target.empty() ? Dir.Path() + "tempYuanTu.jpg" : Target;
  for (auto _ : State) SaveRgb565(Work, FileName, RowBuffer, ScanPtr, RowPtr);
}

void BM_SaveRgb565_320x480(benchmark::State& State) { SaveFrame(State, ""); }
BENCHMARK(BM_SaveRgb565_320x480)->Unit(benchmark::kMillisecond);

void BM_SaveRgb565_320x480_DevNull(benchmark::State& State) { SaveFrame(State, "/dev/null"); }
BENCHMARK(BM_SaveRgb565_320x480_DevNull)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
