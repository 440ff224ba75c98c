// The whole generation run, from the chosen file to the completion message, against its floor:
// the same gzip and zip commands run alone on the same files. Prints both times and their ratio.
#include "Unit1.h"

#include "Classes.h"
#include "PictureIntake.h"
#include "Process.h"
#include "RunPaths.h"
#include "SysUtils.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {
double Milliseconds(Clock::duration D) { return std::chrono::duration<double, std::milli>(D).count(); }

double Median(std::vector<double> V) {
  std::sort(V.begin(), V.end());
  return V[V.size() / 2];
}

void Save(const char* Resource, const fs::path& Path) { TResourceStream(Resource, "file").SaveToFile(Path.string()); }
}  // namespace

int main(int argc, char** argv) {
  const int Runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  const fs::path Dir = fs::temp_directory_path() / ("u830-run-bench-" + std::to_string(::getpid()));
  fs::create_directories(Dir);

  std::vector<std::string> Completions;
  Seam::Hooks Hooks;
  Hooks.OpenDialog = [&](const TOpenPictureDialog&) { return std::optional<std::string>((Dir / "猛虎.jpg").string()); };
  Hooks.MessageBox = [&](const Seam::MessageBoxRecord& R) { Completions.push_back(R.Caption); };
  Seam::Scope Scope(std::move(Hooks));

  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  TApplication App;
  App.ExeName = (Dir / "u830logo").string();
  App.Initialize();
  App.CreateForm(Form1);

  std::vector<double> Whole;
  for (int I = 0; I < Runs; ++I) {
    Completions.clear();
    const Clock::time_point Start = Clock::now();
    Form1->btnBlank->Click();
    Whole.push_back(Milliseconds(Clock::now() - Start));
    if (Completions.size() != 1 || Completions[0] != "完成了!") {
      std::fprintf(stderr, "run %d did not complete\n", I);
      return 1;
    }
  }

  // The floor: the files a run hands to gzip and zip, made once, then the two commands alone.
  SetCurrentDir(Dir.string());
  const RunPaths Paths("./", "猛虎.jpg");
  fs::copy_file("猛虎.jpg", Paths.PictureCopy, fs::copy_options::overwrite_existing);
  std::system(("unzip -p MENGHU_128K.supk logo_new.img > '" + Paths.LogoImage + "'").c_str());
  {
    TBitmap Work;
    TJPEGImage Jpeg;
    Jpeg.LoadFromFile(Paths.PictureCopy);
    DrawIntoWorkBitmap(Work, Jpeg);
    TRowBuffer Row{};
    std::uint8_t* Scan = nullptr;
    std::uint16_t* RowPtr = nullptr;
    SaveRgb565(Work, Paths.RawFrame, Row, Scan, RowPtr);
  }
  Save("version128", Paths.VersionDescription);
  Save("readme", Paths.ReadmeCopy("128K"));
  std::vector<double> Floor;
  for (int I = 0; I < Runs; ++I) {
    fs::remove(Paths.CompressedFrame);
    Save("Supk", Paths.WorkingPackage);
    const Clock::time_point Start = Clock::now();
    RunProgram(Paths.GzipProgram, {"-fkq9", Paths.RawFrame});
    RunProgram(Paths.ZipProgram, {"-j", Paths.WorkingPackage, Paths.LogoImage, Paths.PictureCopy,
                                  Paths.VersionDescription, Paths.ReadmeCopy("128K")});
    Floor.push_back(Milliseconds(Clock::now() - Start));
  }

  const double W = Median(Whole), F = Median(Floor);
  std::printf("whole run (median of %d): %.1f ms\n", Runs, W);
  std::printf("floor, gzip + zip alone (median of %d): %.1f ms\n", Runs, F);
  std::printf("ratio: %.2f (target at most 1.5)\n", W / F);
  Form1->Close();
  fs::remove_all(Dir);
  return 0;
}
