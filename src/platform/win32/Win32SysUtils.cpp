// The file-system services over the W functions.
#include "WinApi.h"

#include "SysUtils.h"

#include "Classes.h"
#include "Exceptions.h"
#include "WinHandles.h"
#include "WinText.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace {
// Returns INVALID_FILE_ATTRIBUTES when the name cannot be found or read, and the existence checks
// below rely on that value.
DWORD AttributesOf(const std::string& Name) { return GetFileAttributesW(WideOf(Name).c_str()); }

// The identity of an existing file, to tell a copy onto itself (by another spelling of its
// name, a short 8.3 form say) from a copy onto another file.
bool SameFile(const std::string& A, const std::string& B) {
  // Opens with no access rights and every share mode, so a file already open elsewhere can still
  // be identified; backup semantics let a directory open too.
  const auto Info = [](const std::string& Name, BY_HANDLE_FILE_INFORMATION& Out) {
    const TKernelHandle H(CreateFileW(WideOf(Name).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    // False when the open failed, so a name that cannot be opened never matches.
    return H && GetFileInformationByHandle(H.Get(), &Out);
  };
  BY_HANDLE_FILE_INFORMATION X{}, Y{};
  // The volume serial plus the 64-bit file index identify a file whatever spelling its path uses.
  return Info(A, X) && Info(B, Y) && X.dwVolumeSerialNumber == Y.dwVolumeSerialNumber &&
         X.nFileIndexHigh == Y.nFileIndexHigh && X.nFileIndexLow == Y.nFileIndexLow;
}
}  // namespace

bool FileExists(const std::string& FileName) {
  const DWORD A = AttributesOf(FileName);
  return A != INVALID_FILE_ATTRIBUTES && !(A & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::string& Dir) {
  const DWORD A = AttributesOf(Dir);
  return A != INVALID_FILE_ATTRIBUTES && (A & FILE_ATTRIBUTE_DIRECTORY);
}

// Errors are ignored; success is judged by whether the folder exists afterwards, so a folder that
// already existed also returns true.
bool ForceDirectories(const std::string& Dir) {
  std::error_code Ec;
  std::filesystem::create_directories(std::filesystem::path(WideOf(Dir)), Ec);
  return DirectoryExists(Dir);
}

bool SetCurrentDir(const std::string& Dir) { return SetCurrentDirectoryW(WideOf(Dir).c_str()) != 0; }

std::string GetCurrentDir() {
  std::vector<wchar_t> Buffer(MAX_PATH);
  for (;;) {
    // On success the length excludes the terminator; when the buffer is too small, the size needed
    // including it comes back. For example, a 300-character path in a 260 buffer returns 301, the
    // buffer grows to 301, and the next call returns 300.
    const DWORD N = GetCurrentDirectoryW(static_cast<DWORD>(Buffer.size()), Buffer.data());
    if (N == 0) return ".";
    if (N < Buffer.size()) return PathOf(std::wstring_view(Buffer.data(), N));
    Buffer.resize(N);
  }
}

// Windows runs any file whose name ends in .exe; there is no permission to give.
bool SetExecutable(const std::string&) { return true; }

bool FileIsExecutable(const std::string& FileName) { return FileExists(FileName); }

bool DeleteFile(const std::string& FileName) { return DeleteFileW(WideOf(FileName).c_str()) != 0; }

void CopyFileA(const std::string& ExistingFileName, const std::string& NewFileName, bool FailIfExists) {
  // The stream refuses anything but a disk file.
  TFileStream Source(ExistingFileName, fmOpenRead);
  // Only an existing target needs the identity check; a copy onto the source itself returns before
  // Target is created.
  if (AttributesOf(NewFileName) != INVALID_FILE_ATTRIBUTES) {
    if (SameFile(ExistingFileName, NewFileName)) return;  // already in place
    if (FailIfExists) throw EFCreateError(ExpandFileName(NewFileName), ERROR_FILE_EXISTS);
  }
  TFileStream Target(NewFileName, fmCreate);
  Target.CopyFrom(Source, 0);
}

void RenameFile(const std::string& OldName, const std::string& NewName) {
  // MOVEFILE_REPLACE_EXISTING lets the rename overwrite an existing NewName.
  if (!MoveFileExW(WideOf(OldName).c_str(), WideOf(NewName).c_str(), MOVEFILE_REPLACE_EXISTING)) {
    const int Err = static_cast<int>(GetLastError());
    throw EOSError("无法将 \"" + ExpandFileName(OldName) + "\" 改名为 \"" + ExpandFileName(NewName) + "\"。" +
                   SysErrorMessage(Err));
  }
}

std::string ApplicationExeName() {
  std::vector<wchar_t> Buffer(MAX_PATH);
  for (;;) {
    // When the buffer is too small, the name is cut short and N equals the buffer size, so the
    // loop doubles it: 260, 520, 1040 and so on.
    const DWORD N = GetModuleFileNameW(nullptr, Buffer.data(), static_cast<DWORD>(Buffer.size()));
    if (N == 0) return {};
    if (N < Buffer.size()) return PathOf(std::wstring_view(Buffer.data(), N));
    Buffer.resize(Buffer.size() * 2);
  }
}

unsigned CurrentProcessId() { return static_cast<unsigned>(GetCurrentProcessId()); }

int GetLastOSError() { return static_cast<int>(GetLastError()); }

bool IsSharingViolation(int ErrorCode) {
  return ErrorCode == ERROR_SHARING_VIOLATION || ErrorCode == ERROR_LOCK_VIOLATION;
}

std::string SysErrorMessage(int Errno) {
  wchar_t* Text = nullptr;
  const DWORD N =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, static_cast<DWORD>(Errno), 0, reinterpret_cast<wchar_t*>(&Text), 0, nullptr);
  // On failure the numeric code is still reported.
  if (N == 0 || Text == nullptr) return "系统错误 " + std::to_string(Errno);
  // Frees the system-allocated buffer on every return after this point.
  const TLocalMemory Owned(Text);
  std::wstring Message(Text, N);
  // The system's texts end in a line break, which the error box would show as an empty line.
  while (!Message.empty() && (Message.back() == L'\r' || Message.back() == L'\n' || Message.back() == L' '))
    Message.pop_back();
  return Utf8Of(Message);
}
