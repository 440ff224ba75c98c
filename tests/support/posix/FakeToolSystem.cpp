#include "FakeToolSystem.h"

#include <fcntl.h>
#include <sys/file.h>

std::filesystem::path OwnPath() { return std::filesystem::read_symlink("/proc/self/exe"); }

std::vector<std::string> Utf8Arguments(int Argc, char** Argv) { return {Argv + 1, Argv + Argc}; }

std::filesystem::path NativeArgumentPath(const std::string& Argument) { return Argument; }

bool HoldLock(const std::filesystem::path& File) {
  const int Fd = ::open(File.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);  // open until the program ends
  // LOCK_NB makes a lock held elsewhere fail at once instead of blocking.
  return Fd >= 0 && ::flock(Fd, LOCK_EX | LOCK_NB) == 0;
}
