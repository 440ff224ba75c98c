// u830pack on a batch of pictures against its floor: the same gzip and zip commands, one pair a
// picture, run alone and spread over the machine's cores. Prints both times and their ratio.
// Usage: u830pack_bench [PICTURES] (default 100); u830pack lies beside it.
#include "Classes.h"
#include "Process.h"
#include "RawFrame.h"
#include "RunPaths.h"
#include "SysUtils.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {
double Seconds(Clock::duration D) { return std::chrono::duration<double>(D).count(); }

void Save(const char* Resource, const std::string& Path, bool Executable = false) {
  TResourceStream(Resource, "file").SaveToFile(Path, Executable);
}

// Runs Work(I) for I below Count on one thread a core.
template <typename F>
void SpreadOverCores(int Count, unsigned Cores, F Work) {
  std::atomic<int> Next{0};
  std::vector<std::thread> Threads;
  for (unsigned T = 0; T < Cores; ++T)
    Threads.emplace_back([&] {
      for (int I; (I = Next++) < Count;) Work(I);
    });
  for (std::thread& T : Threads) T.join();
}
}  // namespace

int main(int argc, char** argv) {
  const int Count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
  const unsigned Cores = std::max(1u, std::thread::hardware_concurrency());
  const fs::path Dir = fs::temp_directory_path() / ("u830pack-bench-" + std::to_string(::getpid()));
  const fs::path Pictures = Dir / "pictures", Out = Dir / "out";
  fs::create_directories(Pictures);
  std::vector<std::string> Args{"make", "--out", Out.string()};
  for (int I = 0; I < Count; ++I) {
    const fs::path P = Pictures / ("猛虎" + std::to_string(1000 + I) + ".jpg");
    Save("MengHu", P.string());
    Args.push_back(P.string());
  }
  const std::string Program = ExtractFilePath(ApplicationExeName()) + "u830pack";

  const Clock::time_point Start = Clock::now();
  RunProgram(Program, Args, std::chrono::minutes(30));
  const double Whole = Seconds(Clock::now() - Start);
  if (static_cast<int>(std::distance(fs::directory_iterator(Out), fs::directory_iterator())) != Count) {
    std::fprintf(stderr, "u830pack did not make %d packages\n", Count);
    return 1;
  }

  // The floor: each picture's files for gzip and zip, made before the clock starts, in a
  // folder of its own; then the same commands, one gzip and one zip a picture.
  const std::string Sample = (Pictures / "猛虎1000.jpg").string();
  std::vector<RunPaths> Paths;
  for (int I = 0; I < Count; ++I) {
    const std::string Work = (Dir / ("work" + std::to_string(I))).string() + "/";
    Paths.emplace_back(Work, Work, Sample);
  }
  const RunPaths& First = Paths[0];
  fs::create_directories(First.WorkDir);
  Save("gzip", First.GzipProgram, true);
  Save("zip", First.ZipProgram, true);
  CopyFileA(Sample, First.PictureCopy, false);
  WriteRawFrameOfJpeg(First.PictureCopy, First.RawFrame);
  std::system(
      ("unzip -p '" + (Out / "MENGHU1000_128K.supk").string() + "' logo_new.img > '" + First.LogoImage + "'").c_str());
  Save("version128", First.VersionDescription);
  Save("readme", First.ReadmeCopy("128K"));
  for (int I = 1; I < Count; ++I) {
    fs::create_directories(Paths[I].WorkDir);
    for (const auto& [From, To] : {std::pair{First.RawFrame, Paths[I].RawFrame},
                                   {First.PictureCopy, Paths[I].PictureCopy},
                                   {First.LogoImage, Paths[I].LogoImage},
                                   {First.VersionDescription, Paths[I].VersionDescription},
                                   {First.ReadmeCopy("128K"), Paths[I].ReadmeCopy("128K")}})
      fs::copy_file(From, To);
  }
  for (const RunPaths& P : Paths) Save("Supk", P.WorkingPackage);

  const Clock::time_point FloorStart = Clock::now();
  SpreadOverCores(Count, Cores, [&](int I) {
    const RunPaths& P = Paths[static_cast<std::size_t>(I)];
    RunProgram(First.GzipProgram, {"-fkq9", P.RawFrame});
    RunProgram(First.ZipProgram,
               {"-j", P.WorkingPackage, P.LogoImage, P.PictureCopy, P.VersionDescription, P.ReadmeCopy("128K")});
  });
  const double Floor = Seconds(Clock::now() - FloorStart);

  std::printf("u830pack make, %d pictures (-j %u): %.2f s, %.1f ms a picture\n", Count, Cores, Whole,
              1000 * Whole / Count);
  std::printf("floor, %d gzip and %d zip runs over %u cores: %.2f s\n", Count, Count, Cores, Floor);
  std::printf("ratio: %.2f (goal at most 1.3)\n", Whole / Floor);
  fs::remove_all(Dir);
  return 0;
}
