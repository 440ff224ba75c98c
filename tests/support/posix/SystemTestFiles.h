#pragma once
// Test helpers that only Linux has: shell-script stand-ins and the file-size limit.
#include <string>

// Writes Text and makes the file executable (a shell-script stand-in program).
void WriteScript(const std::string& FileName, const std::string& Text);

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

// While it lives, Folder (an existing, empty folder) takes no new file from this process: as
// root, whom permission bits do not stop, a read-only tmpfs is mounted over it; otherwise its
// permission bits are taken away. Made() is false, with Reason(), when neither is possible.
class TReadOnlyFolder {
public:
  explicit TReadOnlyFolder(const std::string& Folder);
  ~TReadOnlyFolder();
  TReadOnlyFolder(const TReadOnlyFolder&) = delete;
  TReadOnlyFolder& operator=(const TReadOnlyFolder&) = delete;
  bool Made() const { return FMade; }
  const std::string& Reason() const { return FReason; }

private:
  std::string FFolder;
  bool FMounted = false, FMade = false;
  std::string FReason;
};

// An environment variable set (or, with nullptr, removed) while the object lives.
class TEnvironmentVariable {
public:
  TEnvironmentVariable(const char* Name, const char* Value);
  ~TEnvironmentVariable();
  TEnvironmentVariable(const TEnvironmentVariable&) = delete;
  TEnvironmentVariable& operator=(const TEnvironmentVariable&) = delete;

private:
  std::string FName, FOld;
  bool FHadOld = false;
};
