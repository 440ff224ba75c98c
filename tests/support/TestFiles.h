#pragma once
// Scratch directories, whole-file helpers and stand-in programs for tests. What differs
// between the systems is implemented in posix/ or win32/ (the build picks the folder);
// SystemTestFiles.h adds what only one system has.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using TBytes = std::vector<std::uint8_t>;

// A fresh directory in the system's temporary folder, removed with everything in it when the
// object goes.
class TTempDir {
public:
  TTempDir();
  ~TTempDir();
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;
  // UTF-8, folders separated by '/', with a trailing '/'.
  const std::string& Path() const { return FPath; }

private:
  std::string FPath;
};

// A UTF-8 name as a path: std::filesystem takes a plain string in the system's code page.
std::filesystem::path U8Path(const std::string& Utf8);
// A path as UTF-8.
std::string U8String(const std::filesystem::path& Path);

void WriteBytes(const std::string& FileName, const TBytes& Bytes);
TBytes ReadBytes(const std::string& FileName);
// Open descriptors (handles on Windows) of this process, to catch a stream left open.
int OpenDescriptorCount();
// Deterministic bytes for synthetic files.
TBytes PseudoRandomBytes(std::size_t Count, std::uint32_t Seed);

// The system's words for a missing file, and for a missing folder on its path, as its error
// texts give them (independent of the platform's SysErrorMessage).
std::string FileNotFoundText();
std::string PathNotFoundText();

// A file that takes no byte, as a full disk ("/dev/full"; under Wine its Z: path; "" where the
// system has none), and the system's words for the refused write.
std::string FullDiskFile();
std::string FullDiskText();

// The folder that holds the running test program, with its trailing '/'; the build puts
// the stand-in program and the real tools there.
std::string TestProgramDir();

// Installs our stand-in program (fake_tool) as FileName, e.g. ".../temp/gzip.exe", with the
// script it follows: one action a line, as fake_tool.cpp describes.
void InstallFakeTool(const std::string& FileName, const std::string& Script);

// An exclusive lock on FileName held by another process until the object goes: flock(1) on
// Linux, a file opened with no sharing on Windows. Held() is false when that process did not
// get the lock in 10 s.
class TLockHolder {
public:
  explicit TLockHolder(const std::string& FileName);
  ~TLockHolder();
  TLockHolder(const TLockHolder&) = delete;
  TLockHolder& operator=(const TLockHolder&) = delete;
  bool Held() const { return FHeld; }

private:
  struct TChild;
  std::unique_ptr<TChild> FChild;
  bool FHeld = false;
};

// A program started with its stdin on a pipe, so that it runs (blocked in its read) until the
// object goes. Running() is false when it could not be started.
class TRunningProgram {
public:
  explicit TRunningProgram(const std::string& FileName);
  ~TRunningProgram();
  TRunningProgram(const TRunningProgram&) = delete;
  TRunningProgram& operator=(const TRunningProgram&) = delete;
  bool Running() const { return FChild != nullptr; }

private:
  struct TChild;
  std::unique_ptr<TChild> FChild;
};

// Ends the test program if it lives longer than Seconds, so that an open that blocks fails
// the test instead of hanging it.
class THangGuard {
public:
  explicit THangGuard(unsigned Seconds);
  ~THangGuard();
  THangGuard(const THangGuard&) = delete;
  THangGuard& operator=(const THangGuard&) = delete;
};

#include "SystemTestFiles.h"
