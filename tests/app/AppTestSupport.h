#pragma once
// A program directory of its own for each test, the window built in it, the seam's answers and
// records, and the pictures and packages the tests make and read. Only the toolkit's interface
// is used, so the tests run over every backend.
#include "TestFiles.h"
#include "Unit1.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

// The program's UTF-8 strings from paths (U8Path, from TestFiles.h, goes the other way):
// fs::path's narrow strings are the system's code page on Windows. The program's names have
// '/' between their parts on every platform, and so do U8's.
std::string U8(const fs::path& P);

std::string ReadAll(const fs::path& P);
void WriteAll(const fs::path& P, const std::string& Bytes);
std::string ResourceBytes(const char* UpperName);
std::vector<std::string> FilesIn(const fs::path& Dir);

// A 24-bit picture: red, green, blue bytes a pixel, the top row first.
struct TRgbPicture {
  int Width = 0, Height = 0;
  std::vector<std::uint8_t> Rgb;
};
// A picture whose first NoisyRows rows are random and the rest black: its frame compresses to
// about NoisyRows × 640 bytes, which picks the capacity.
TRgbPicture NoisyPicture(int Width, int Height, int NoisyRows);
// A plain 24-bit BMP of the picture, written byte by byte.
void SaveBmp(const TRgbPicture& Picture, const fs::path& File);
// A real PNG file (1 × 1), a picture kind the program does not take.
void SavePng(const fs::path& File);
// The frame as the phone reads it, computed here from the picture's pixels.
std::string ExpectedFrame(const TRgbPicture& Picture);

// A zip entry's bytes ("<missing>" when there is none), its entry names, and whether libzip
// finds it consistent and every entry's data matches its CRC.
std::string ZipEntry(const fs::path& Package, const std::string& Name);
std::vector<std::string> ZipEntryNames(const fs::path& Package);
bool ZipIntact(const fs::path& Package);
// The one gzip member's inflated bytes ("<not one gzip member>" otherwise).
std::string Gunzip(const std::string& Member);

// Checks by the platform's own tools, independent of the libraries the program uses, where
// the platform has them (unzip -t and gzip on Linux); elsewhere the library's answers above.
bool ExternalZipTest(const fs::path& Package);
std::string ExternalGunzip(const fs::path& Scratch, const std::string& Member);

// The system's error code for "not enough memory", with which the test seam fails the
// creation of a window.
extern const int kNoRoomForAWindow;

class WindowFixture : public testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // Builds the window as the entry point does, with the program directory ProgramDir.
  void StartProgram();
  void CloseProgram();
  // Clicks a generate button; the dialog answers Answer (nullopt: cancel).
  void Click(TBitBtn* Button, std::optional<std::string> Answer);

  fs::path ProgramDir;  // ends without a separator
  std::vector<Seam::MessageBoxRecord> Boxes;
  std::vector<std::string> Opened;
  std::unique_ptr<TApplication> App;
  std::unique_ptr<Seam::Scope> SeamScope;
  std::optional<std::string> NextAnswer;
  int DialogsShown = 0;
};

// The components the window owns: the design's sixteen and the twenty of the options' strip.
inline constexpr int kComponents = 16 + 20;

// The control of the window by its name in the form definition.
TControl* ControlNamed(const std::string& Name);
