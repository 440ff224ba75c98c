// clang-format off
#include "WinApi.h"
#include <shlobj.h>
// clang-format on

#include "UserFolders.h"

#include "Exceptions.h"
#include "WinText.h"

#include <memory>

namespace {
struct TaskMemFree {
  void operator()(wchar_t* P) const { CoTaskMemFree(P); }
};

std::string KnownFolder(REFKNOWNFOLDERID Id, const char* What) {
  wchar_t* Raw = nullptr;
  // The path is allocated even when the call fails, and must be freed in either case.
  const HRESULT Result = SHGetKnownFolderPath(Id, KF_FLAG_CREATE, nullptr, &Raw);
  const std::unique_ptr<wchar_t, TaskMemFree> Path(Raw);
  if (FAILED(Result) || !Path)
    throw EOSError(std::string("找不到当前用户的") + What + "文件夹。" + SysErrorMessage(static_cast<int>(Result)));
  std::string Folder = PathOf(Path.get());
  while (Folder.size() > 3 && Folder.back() == '/') Folder.pop_back();
  return Folder;
}
}  // namespace

std::string UserFilesFolder() { return KnownFolder(FOLDERID_Documents, "“文档”"); }

std::string UserWorkFolder() { return KnownFolder(FOLDERID_LocalAppData, "本地应用数据"); }

std::string SystemPathOf(const std::string& Path) {
  std::string Native = Path;
  for (char& C : Native)
    if (C == '/') C = '\\';
  return Native;
}
