#pragma once
// The paths of one generation run: every working file lies in a "temp/" folder (under the base
// path, or under a working base of its own: the user's working folder where the program cannot
// write beside itself, or u830pack's), and the update package in the base path itself.
#include "Classes.h"

#include <memory>
#include <string>
#include <string_view>

// Told when another copy of the program is generating in the same folder.
inline constexpr std::string_view kRunBusyMessage = "另一个本程序正在这个文件夹里生成第一屏，请等它完成后再试。";

struct RunPaths {
  // BasePath ends in '/': the program directory, or "./" for the relative mode.
  // PickedFile gives the picture copy its extension, as it stands (none at start-up, which
  // needs only the working directory and the tools).
  explicit RunPaths(std::string BasePath, const std::string& PickedFile = "");
  // Working files in WorkBase + "temp/", the update package in BasePath; both end in '/'.
  RunPaths(std::string BasePath, std::string WorkBase, const std::string& PickedFile);

  std::string BasePath;
  std::string WorkDir;             // WorkBase (the base path unless told) + "temp"
  std::string ZipProgram;          // temp/zip.exe
  std::string GzipProgram;         // temp/gzip.exe
  std::string PictureCopy;         // temp/YuanTu + extension
  std::string RawFrame;            // temp/temp + the picture copy's file name
  std::string CompressedFrame;     // the raw frame + ".gz"
  std::string VersionDescription;  // temp/version.xml
  std::string LogoImage;           // temp/logo_new.img
  std::string WorkingPackage;      // temp/tempSupk.zip
  std::string RunLock;             // temp/run.lock, held for the whole run

  // temp/ + capacity label + ".txt"
  std::string ReadmeCopy(const std::string& Label) const;
  // base path + output name
  std::string UpdatePackage(const std::string& OutputName) const;
};

// Takes the run's lock on its working directory without waiting: the open lock file, which
// holds the lock until it is released, or nullptr when another run (in this program or
// another copy of it) holds it. The working directory must exist; other failures raise
// EFCreateError.
std::unique_ptr<TFileStream> LockRun(const RunPaths& Paths);
