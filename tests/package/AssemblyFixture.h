#pragma once
// A program directory with the working files of a run that reached the zip step, for the
// assembly's tests on every system.
#include "Assembly.h"
#include "Classes.h"
#include "Exceptions.h"
#include "SysUtils.h"
#include "TestFiles.h"
#include "ZipCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

inline std::string ReadAll(const fs::path& P) {
  std::ifstream In(P, std::ios::binary);
  return {std::istreambuf_iterator<char>(In), {}};
}

inline void WriteAll(const fs::path& P, const std::string& Bytes) {
  std::ofstream Out(P, std::ios::binary | std::ios::trunc);
  Out << Bytes;
}

// UTF-8 names, as the program's paths are.
inline std::string ReadAll(const std::string& P) { return ReadAll(U8Path(P)); }
inline void WriteAll(const std::string& P, const std::string& Bytes) { WriteAll(U8Path(P), Bytes); }

inline std::string Pattern(std::size_t N, unsigned Seed) {
  std::string S(N, '\0');
  for (std::size_t I = 0; I < N; ++I) S[I] = static_cast<char>((I * 131 + Seed * 7 + I / 251) & 0xFF);
  return S;
}

inline std::string Resource(const char* Name) {
  TResourceStream R(Name, "file");
  return std::string(reinterpret_cast<const char*>(R.Memory()), static_cast<std::size_t>(R.Size()));
}

// A program directory with the working files of a run that reached the zip step.
class AssemblyTest : public testing::Test {
protected:
  void SetUp() override {
    OldDir = GetCurrentDir();
    fs::create_directories(Dir / "temp");
    Paths = std::make_unique<RunPaths>(Temp.Path(), "/pics/x.jpg");
    WriteAll(Paths->LogoImage, Pattern(262144, 1));
    WriteAll(Paths->PictureCopy, Pattern(5000, 2));
    WriteAll(Paths->VersionDescription, Pattern(248, 3));
    WriteAll(Paths->ReadmeCopy("128K"), Pattern(1200, 4));
  }
  // Windows keeps a process's current directory from being removed.
  void TearDown() override { SetCurrentDir(OldDir); }

  // The working package as zip -j would leave it (made by libzip), the given files put into the
  // template package or, for a Fresh one, into a new archive.
  void MakeWorkingPackage(const std::vector<std::string>& Files, bool Fresh = false) {
    if (!Fresh) {
      const std::string Template = Resource("SUPK");
      if (Template.empty()) GTEST_SKIP() << "the template package is not embedded in this build";
      WriteAll(Paths->WorkingPackage, Template);
    }
    ZipJunkPaths(U8String(Dir / "temp") + "/", Paths->WorkingPackage, Files);
  }
  void MakeCompleteWorkingPackage() { MakeWorkingPackage({"logo_new.img", "YuanTu.jpg", "version.xml", "128K.txt"}); }

  // The embedded zip.exe fills the template package from the program directory, and the package
  // is published; the published package's name.
  std::string PublishWithRealZip() {
    WriteAll(Paths->ZipProgram, Resource("ZIP"));
    SetExecutable(Paths->ZipProgram);
    SetCurrentDir(Dir.string());
    FillWorkingPackage(*Paths, "128K");
    const std::string Target = Paths->UpdatePackage("X_128K.supk");
    PublishPackage(*Paths, Target, "128K");
    return Target;
  }

  std::vector<std::string> FilesIn(const fs::path& D) {
    std::vector<std::string> Names;
    for (const auto& E : fs::directory_iterator(D)) Names.push_back(U8String(E.path().filename()));
    std::sort(Names.begin(), Names.end());
    return Names;
  }

  TTempDir Temp;
  const fs::path Dir = U8Path(Temp.Path());
  std::string OldDir;
  std::unique_ptr<RunPaths> Paths;
};
