// Peak memory of a run's picture intake and raw frame: the window is built and shown, a run is
// started with a picture, the preview is painted, and the process's peak resident size is read
// (getrusage). The gzip program is replaced by one that fails, so that the run stops right
// after the raw frame is written. Each case runs in a fresh process of its own, this program
// started again with "--case", so that no case inherits the heap of another.
//
// Printed per case: the window's peak before the run, the peak after it, the growth, and the
// growth in units of one 24-bit copy of the last picture (width × height × 3 bytes), and
// whether the raw frame came out whole. Target: about two copies, the decoded picture and the
// working bitmap (a BMP decodes to 32 bits a pixel, so its two copies count as 2.33).
#include "Unit1.h"

#include "BmpMaker.h"
#include "JpegMaker.h"
#include "SysUtils.h"
#include "TestFiles.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace fs = std::filesystem;

namespace {
long PeakKb() {
  rusage Usage{};
  getrusage(RUSAGE_SELF, &Usage);
  return Usage.ru_maxrss;
}

// One case: the program directory Dir, then the pictures, one run each, in that order.
int RunCase(const std::string& Dir, const std::vector<std::string>& Pictures) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  std::size_t Next = 0;
  Seam::Hooks Hooks;
  Hooks.OpenDialog = [&](const TOpenPictureDialog&) { return std::optional<std::string>(Pictures[Next]); };
  Hooks.MessageBox = [](const Seam::MessageBoxRecord&) {};
  Seam::Scope Scope(std::move(Hooks));

  TApplication App;
  App.ExeName = Dir + "/u830logo";
  App.Initialize();
  App.CreateForm(Form1);
  WriteScript(Dir + "/temp/gzip.exe", "#!/bin/sh\nexit 1\n");
  Form1->Show();
  Application->ProcessMessages();
  const long Before = PeakKb();
  for (; Next < Pictures.size(); ++Next) {
    Form1->btnBlank->Click();
    Form1->Repaint();
    Application->ProcessMessages();
  }
  const long After = PeakKb();
  const TBitmap& Last = *Form1->WorkBitmap();
  const std::string Frame = Dir + "/temp/tempYuanTu" + ExtractFileExt(Pictures.back());
  const bool Whole =
      fs::exists(Frame) && fs::file_size(Frame) == static_cast<std::uintmax_t>(Last.Width()) * Last.Height() * 2;
  std::printf("%ld %ld %s\n", Before, After, Whole ? "whole" : "missing");
  Form1->Close();
  return 0;
}

struct Case {
  std::string Name;
  std::vector<std::string> Files;  // in the pictures folder
  long long Pixels;                // of the last picture
};

double Mb(double Kb) { return Kb / 1024.0; }
}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "--case") == 0)
    return RunCase(argv[2], std::vector<std::string>(argv + 3, argv + argc));

  const fs::path Root = fs::temp_directory_path() / ("u830-intake-bench-" + std::to_string(::getpid()));
  const fs::path Pictures = Root / "pictures";
  fs::create_directories(Pictures);
  const auto Jpeg = [&](const char* Name, int W, int H, bool Flat) {
    const TBytes Rgb = Flat ? TBytes(static_cast<std::size_t>(W) * H * 3, 0x80) : PhotoLikeRgb(W, H, 7);
    WriteBytes((Pictures / Name).string(), EncodeJpeg(W, H, Rgb, TJpegKind::Baseline, 75));
  };
  const auto Bmp = [&](const char* Name, int W, int H) {
    WriteBytes((Pictures / Name).string(), MakeBmp(MakePattern(W, H, 256, 7), TBmpKind::Bits24));
  };
  Jpeg("p320x480.jpg", 320, 480, false);
  Jpeg("p4000x3000.jpg", 4000, 3000, false);
  Jpeg("p8196x8196.jpg", 8196, 8196, true);
  Bmp("p320x480.bmp", 320, 480);
  Bmp("p4000x3000.bmp", 4000, 3000);
  Bmp("p8196x8196.bmp", 8196, 8196);

  const std::vector<Case> Cases = {
      {"JPEG 320 x 480", {"p320x480.jpg"}, 320LL * 480},
      {"JPEG 4000 x 3000", {"p4000x3000.jpg"}, 4000LL * 3000},
      {"JPEG 8196 x 8196", {"p8196x8196.jpg"}, 8196LL * 8196},
      {"BMP 320 x 480", {"p320x480.bmp"}, 320LL * 480},
      {"BMP 4000 x 3000", {"p4000x3000.bmp"}, 4000LL * 3000},
      {"BMP 8196 x 8196", {"p8196x8196.bmp"}, 8196LL * 8196},
      {"JPEG 4000 x 3000, then 8196 x 8196", {"p4000x3000.jpg", "p8196x8196.jpg"}, 8196LL * 8196},
  };

  const std::string Self = ApplicationExeName();
  std::printf("%-36s %12s %11s %11s %11s %8s  %s\n", "case (last picture)", "file bytes", "window MB", "peak MB",
              "growth MB", "copies", "frame");
  int Failures = 0;
  for (std::size_t I = 0; I < Cases.size(); ++I) {
    const Case& C = Cases[I];
    const fs::path Dir = Root / ("case" + std::to_string(I));
    fs::create_directories(Dir);
    std::string Command = "'" + Self + "' --case '" + Dir.string() + "'";
    for (const std::string& F : C.Files) Command += " '" + (Pictures / F).string() + "'";
    std::FILE* Child = ::popen(Command.c_str(), "r");
    long Before = 0, After = 0;
    char Outcome[32] = "";
    const bool Read = Child && std::fscanf(Child, "%ld %ld %31s", &Before, &After, Outcome) == 3;
    const int Status = Child ? ::pclose(Child) : -1;
    if (!Read || Status != 0) {
      std::printf("%-36s failed (status %d)\n", C.Name.c_str(), Status);
      ++Failures;
      continue;
    }
    const double Copy = static_cast<double>(C.Pixels) * 3 / 1024.0;
    std::printf("%-36s %12lld %11.1f %11.1f %11.1f %8.2f  %s\n", C.Name.c_str(),
                static_cast<long long>(fs::file_size(Pictures / C.Files.back())), Mb(static_cast<double>(Before)),
                Mb(static_cast<double>(After)), Mb(static_cast<double>(After - Before)),
                static_cast<double>(After - Before) / Copy, Outcome);
    std::fflush(stdout);
    fs::remove_all(Dir);
  }
  fs::remove_all(Root);
  return Failures == 0 ? 0 : 1;
}
