#pragma once
// Scratch directories and whole-file helpers for tests.
#include <cstdint>
#include <string>
#include <vector>

using TBytes = std::vector<std::uint8_t>;

// A fresh directory under /tmp, removed with everything in it when the object goes.
class TTempDir {
public:
  TTempDir();
  ~TTempDir();
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;
  // With a trailing '/'.
  const std::string& Path() const { return FPath; }

private:
  std::string FPath;
};

void WriteBytes(const std::string& FileName, const TBytes& Bytes);
TBytes ReadBytes(const std::string& FileName);
// Writes Text and makes the file executable (a stand-in program).
void WriteScript(const std::string& FileName, const std::string& Text);
// Open descriptors of this process, to catch a stream left open.
int OpenDescriptorCount();
// Deterministic bytes for synthetic files.
TBytes PseudoRandomBytes(std::size_t Count, std::uint32_t Seed);

// An exclusive flock on FileName held by another process (flock(1) from util-linux) until the
// object goes. Held() is false when flock(1) is missing or did not get the lock in 10 s.
class TLockHolder {
public:
  explicit TLockHolder(const std::string& FileName);
  ~TLockHolder();
  TLockHolder(const TLockHolder&) = delete;
  TLockHolder& operator=(const TLockHolder&) = delete;
  bool Held() const { return FHeld; }

private:
  int FPid = -1;
  int FRelease = -1;  // the child's stdin; closing it lets the child end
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
  bool Running() const { return FPid > 0; }

private:
  int FPid = -1;
  int FStdin = -1;
};

// While it lives, this process cannot write files beyond Bytes: the system refuses the write
// (EFBIG, "File too large"), as it would on a full disk, without root or a small file system.
class TFileSizeLimit {
public:
  explicit TFileSizeLimit(unsigned long Bytes);
  ~TFileSizeLimit();
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
  unsigned long FOldSoft = 0;
  void (*FOldHandler)(int) = nullptr;
};

// Ends the test program (SIGALRM) if it lives longer than Seconds, so that an open that blocks
// fails the test instead of hanging it.
class THangGuard {
public:
  explicit THangGuard(unsigned Seconds);
  ~THangGuard();
  THangGuard(const THangGuard&) = delete;
  THangGuard& operator=(const THangGuard&) = delete;
};
