/*
 * The POSIX side of SysUtils.h, built on stat, unistd calls and std::filesystem. The existence
 * checks use stat, so they follow symbolic links, and a file counts as existing when it is
 * anything but a folder. Copying goes through two TFileStream objects, and failures of the copy
 * and the rename become the exceptions of Exceptions.h, carrying the reason from errno.
 */
#include "SysUtils.h"

#include "Classes.h"
#include "Exceptions.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

bool FileExists(const std::string& FileName) {
  struct stat St {};
  return ::stat(FileName.c_str(), &St) == 0 && !S_ISDIR(St.st_mode);
}

bool DirectoryExists(const std::string& Dir) {
  struct stat St {};
  return ::stat(Dir.c_str(), &St) == 0 && S_ISDIR(St.st_mode);
}

bool ForceDirectories(const std::string& Dir) {
  std::error_code Ec;
  // Errors are ignored here and the check afterwards decides, so a folder that already exists
  // counts as success.
  std::filesystem::create_directories(Dir, Ec);
  return DirectoryExists(Dir);
}

bool SetCurrentDir(const std::string& Dir) { return ::chdir(Dir.c_str()) == 0; }

std::string GetCurrentDir() {
  std::vector<char> Buffer(PATH_MAX);
  // A failed getcwd, for example a path longer than PATH_MAX, gives "." instead.
  if (::getcwd(Buffer.data(), Buffer.size()) == nullptr) return ".";
  return Buffer.data();
}

bool SetExecutable(const std::string& FileName) { return ::chmod(FileName.c_str(), 0755) == 0; }

bool FileIsExecutable(const std::string& FileName) { return ::access(FileName.c_str(), X_OK) == 0; }

bool DeleteFile(const std::string& FileName) { return ::unlink(FileName.c_str()) == 0; }

void CopyFileA(const std::string& ExistingFileName, const std::string& NewFileName, bool FailIfExists) {
  // The stream refuses anything but a regular file.
  TFileStream Source(ExistingFileName, fmOpenRead);
  struct stat From {
  }, To{};
  if (::stat(ExistingFileName.c_str(), &From) != 0) throw EFOpenError(ExpandFileName(ExistingFileName), errno);
  if (::stat(NewFileName.c_str(), &To) == 0) {
    // The same device and inode mean both names are one file; opening the target with fmCreate
    // would truncate the source, so the copy stops here.
    if (From.st_dev == To.st_dev && From.st_ino == To.st_ino) return;  // already in place
    if (FailIfExists) throw EFCreateError(ExpandFileName(NewFileName), EEXIST);
  }
  TFileStream Target(NewFileName, fmCreate);
  Target.CopyFrom(Source, 0);
}

void RenameFile(const std::string& OldName, const std::string& NewName) {
  if (std::rename(OldName.c_str(), NewName.c_str()) != 0) {
    const int Err = errno;
    throw EOSError("无法将 \"" + ExpandFileName(OldName) + "\" 改名为 \"" + ExpandFileName(NewName) + "\"。" +
                   SysErrorMessage(Err));
  }
}

std::string ApplicationExeName() {
  std::vector<char> Buffer(PATH_MAX + 1);
  // readlink writes no terminating zero, so exactly N bytes are taken; a failure gives an empty
  // string.
  const ssize_t N = ::readlink("/proc/self/exe", Buffer.data(), PATH_MAX);
  return N > 0 ? std::string(Buffer.data(), static_cast<std::size_t>(N)) : std::string();
}

int GetLastOSError() { return errno; }

// A non-blocking flock refused because another holder has the lock fails with EWOULDBLOCK, as
// TFileStream's exclusive open does.
bool IsSharingViolation(int ErrorCode) { return ErrorCode == EWOULDBLOCK; }

unsigned CurrentProcessId() { return static_cast<unsigned>(::getpid()); }

std::string SysErrorMessage(int Errno) {
  char buffer[256];
  // GNU strerror_r returns a pointer that may or may not point into buffer.
  return strerror_r(Errno, buffer, sizeof buffer);
}
