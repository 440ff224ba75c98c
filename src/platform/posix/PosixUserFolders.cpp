#include "UserFolders.h"

#include "Exceptions.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace {
std::string HomeFolder() {
  if (const char* Home = std::getenv("HOME"); Home && Home[0] == '/') return Home;
  // Without HOME (a service, su without -), the user database tells.
  std::vector<char> Buffer(16384);
  passwd Entry{};
  passwd* Found = nullptr;
  const int Err = ::getpwuid_r(::getuid(), &Entry, Buffer.data(), Buffer.size(), &Found);
  if (Found && Entry.pw_dir && Entry.pw_dir[0] == '/') return Entry.pw_dir;
  throw EOSError("找不到当前用户的主文件夹（HOME 未设置）。" + SysErrorMessage(Err ? Err : ENOENT));
}

// An XDG base directory: the variable when it holds an absolute path (a relative one is to be
// ignored), otherwise its default under the home folder.
std::string XdgFolder(const char* Variable, const char* UnderHome) {
  if (const char* Value = std::getenv(Variable); Value && Value[0] == '/') {
    std::string Folder = Value;
    while (Folder.size() > 1 && Folder.back() == '/') Folder.pop_back();
    return Folder;
  }
  return HomeFolder() + "/" + UnderHome;
}
}  // namespace

std::string UserFilesFolder() { return XdgFolder("XDG_DATA_HOME", ".local/share"); }

std::string UserWorkFolder() { return XdgFolder("XDG_CACHE_HOME", ".cache"); }

std::string SystemPathOf(const std::string& Path) { return Path; }
