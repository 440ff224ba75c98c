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
