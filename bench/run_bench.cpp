// The whole generation run, from the chosen file to the completion message, against its floor:
// the same gzip and zip commands run alone on the same files. Runs and floors alternate, so
// that a busy moment of the machine falls on both; the medians and their ratio are printed.
// The same program is built for Windows and run under Wine (tests/app/wine_app_tests.sh), where gzip.exe
// and zip.exe are the Windows programs under the same Wine server.
//
//   run_bench [RUNS] [--target RATIO] [--trace]
//
// --trace prints the measured runs step by step: the median time of each step since the one
// before, and the moments of the last run.
#include "Unit1.h"

#include "Assembly.h"
#include "Capacity.h"
#include "Classes.h"
#include "LogoImage.h"
#include "Process.h"
#include "RawFrame.h"
#include "RunPaths.h"
#include "SysUtils.h"
#include "Trace.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {
double Milliseconds(Clock::duration D) { return std::chrono::duration<double, std::milli>(D).count(); }

double Median(std::vector<double> V) {
  std::sort(V.begin(), V.end());
  return V[V.size() / 2];
}

std::vector<std::pair<const char*, Clock::time_point>> GSteps;
std::mutex GStepsLock;
void Record(const char* Step) {
  const std::lock_guard<std::mutex> Hold(GStepsLock);
  GSteps.emplace_back(Step, Clock::now());
}

// The files a run hands to gzip and zip, made once in a folder of their own.
void MakeFloorFiles(const RunPaths& Floor, const std::string& Picture) {
  ForceDirectories(Floor.WorkDir);
  CopyFileA(Picture, Floor.PictureCopy, false);
  WriteRawFrameOfJpeg(Floor.PictureCopy, Floor.RawFrame);
  RunProgram(Floor.GzipProgram, {"-fkq9", Floor.RawFrame});
  {
    TResourceStream Base("logo_new", "file");
    TFileStream Compressed(Floor.CompressedFrame, fmOpenRead);
    WriteLogoImage(Base, Compressed, kCapacity128K, Floor.LogoImage);
  }
  WriteVersionAndReadme(Floor, kCapacity128K.PayloadLimit, "128K");
}
}  // namespace

int main(int argc, char** argv) {
  int Runs = 15;
  double Target = 1.07;
  bool Trace = false;
  for (int I = 1; I < argc; ++I) {
    if (!std::strcmp(argv[I], "--trace"))
      Trace = true;
    else if (!std::strcmp(argv[I], "--target") && I + 1 < argc)
      Target = std::atof(argv[++I]);
    else
      Runs = std::max(1, std::atoi(argv[I]));
  }
  // The temporary folder's name is plain ASCII on both systems.
  const fs::path Dir = fs::temp_directory_path() / ("u830-run-bench-" + std::to_string(CurrentProcessId()));
  fs::create_directories(Dir);
  const std::string DirName = Dir.string() + "/";
  const std::string Picture = DirName + "猛虎.jpg";

  std::vector<std::string> Completions;
  Seam::Hooks Hooks;
  Hooks.OpenDialog = [&](const TOpenPictureDialog&) { return std::optional<std::string>(Picture); };
  Hooks.MessageBox = [&](const Seam::MessageBoxRecord& R) { Completions.push_back(R.Caption); };
  Seam::Scope Scope(std::move(Hooks));

  if (!std::getenv("QT_QPA_PLATFORM")) putenv(const_cast<char*>("QT_QPA_PLATFORM=offscreen"));
  TApplication App;
  App.ExeName = DirName + "u830logo.exe";
  App.Initialize();
  App.CreateForm(Form1);

  // gzip and zip as the window wrote them; the floor's files beside, in a folder of their own.
  const RunPaths Tools(DirName, "猛虎.jpg");
  RunPaths Floor(DirName + "floor/", "猛虎.jpg");
  Floor.GzipProgram = Tools.GzipProgram;
  Floor.ZipProgram = Tools.ZipProgram;
  MakeFloorFiles(Floor, Picture);
  TResourceStream Template("Supk", "file");

  // With --trace, each measured run's steps: the time since the step before, by step.
  std::vector<std::string> Names;
  std::vector<std::vector<double>> Deltas;
  std::vector<std::pair<std::string, double>> LastRun;
  const auto WholeRun = [&](int I) {
    Completions.clear();
    GSteps.clear();
    const Clock::time_point Start = Clock::now();
    Form1->btnBlank->Click();
    const Clock::time_point End = Clock::now();
    const double Ms = Milliseconds(End - Start);
    if (Trace && I >= 0) {
      GSteps.emplace_back("completion message shown", End);
      LastRun.clear();
      Clock::time_point Before = Start;
      for (std::size_t K = 0; K < GSteps.size(); ++K) {
        if (Deltas.size() <= K) {
          Deltas.emplace_back();
          Names.emplace_back(GSteps[K].first);
        }
        Deltas[K].push_back(Milliseconds(GSteps[K].second - Before));
        LastRun.emplace_back(GSteps[K].first, Milliseconds(GSteps[K].second - Start));
        Before = GSteps[K].second;
      }
    }
    if (Completions.size() != 1 || Completions[0] != "完成了!") {
      std::fprintf(stderr, "run %d did not complete\n", I);
      std::exit(1);
    }
    return Ms;
  };

  std::vector<double> Whole, FloorTimes, GzipTimes;
  const auto FloorRun = [&] {
    DeleteFile(Floor.CompressedFrame);
    Template.SaveToFile(Floor.WorkingPackage);
    const Clock::time_point Start = Clock::now();
    RunProgram(Floor.GzipProgram, {"-fkq9", Floor.RawFrame});
    const Clock::time_point GzipEnd = Clock::now();
    RunProgram(Floor.ZipProgram, {"-j", Floor.WorkingPackage, Floor.LogoImage, Floor.PictureCopy,
                                  Floor.VersionDescription, Floor.ReadmeCopy("128K")});
    const auto Times = std::pair(Milliseconds(Clock::now() - Start), Milliseconds(GzipEnd - Start));
    // What the floor wrote goes to the disk now, untimed: a run's flush of its package would
    // otherwise wait for the floor's files as well.
    for (const std::string& Written : {Floor.CompressedFrame, Floor.WorkingPackage})
      TFileStream(Written, fmOpenReadWrite).Flush();
    return Times;
  };
  // A few pairs first, unmeasured: the first starts of the tools (and under Wine, its server's
  // first look at them) are slower than any later one.
  for (int I = 0; I < 3; ++I) {
    WholeRun(-1);
    FloorRun();
  }
  if (Trace) SetTraceSink(Record);
  for (int I = 0; I < Runs; ++I) {
    // Every other pair has the floor first, so that neither side always follows the other.
    std::pair<double, double> F;
    if (I % 2) F = FloorRun();
    Whole.push_back(WholeRun(I));
    if (I % 2 == 0) F = FloorRun();
    FloorTimes.push_back(F.first);
    GzipTimes.push_back(F.second);
  }

  // Each run against the floor measured right after it: a slow spell of a shared machine then
  // falls on both sides of a ratio.
  std::vector<double> Ratios;
  for (int I = 0; I < Runs; ++I) Ratios.push_back(Whole[I] / FloorTimes[I]);
  const double W = Median(Whole), F = Median(FloorTimes), G = Median(GzipTimes);
  std::printf("whole run (median of %d): %.1f ms\n", Runs, W);
  std::printf("floor, gzip + zip alone (median of %d): %.1f ms (gzip %.1f, zip %.1f)\n", Runs, F, G, F - G);
  std::printf("the program's own share: %.1f ms\n", W - F);
  std::printf("ratio of the medians: %.3f\n", W / F);
  std::printf("ratio (median of the %d run/floor pairs): %.3f (target at most %.2f)\n", Runs, Median(Ratios), Target);

  if (Trace) {
    SetTraceSink(nullptr);
    std::printf("the measured runs step by step (median ms since the step before; the last run's moments):\n");
    for (std::size_t K = 0; K < Deltas.size(); ++K)
      std::printf("  +%6.2f  %7.2f  %s\n", Median(Deltas[K]), K < LastRun.size() ? LastRun[K].second : 0.0,
                  Names[K].c_str());
  }
  Form1->Close();
  std::error_code Ignored;
  fs::remove_all(Dir, Ignored);
  return 0;
}
