// TFileStream over a Win32 file handle.
#include "WinApi.h"

#include "Classes.h"
#include "Exceptions.h"
#include "FileNames.h"
#include "WinHandles.h"
#include "WinText.h"

#include <algorithm>

namespace {
HANDLE HandleOf(std::intptr_t H) { return reinterpret_cast<HANDLE>(H); }

// Why a name that is not a disk file cannot be read as a picture or a data file. A pipe
// ("\\.\pipe\…") or a device (CON, NUL, COM1, even as "nul.bmp") opens, and reading it could
// wait for ever or give nothing.
std::string NotRegularReason(DWORD FileType) {
  if (FileType == FILE_TYPE_PIPE) return "这是一个管道，不是普通文件";
  if (FileType == FILE_TYPE_CHAR) return "这是一个设备，不是普通文件";
  return "不是普通文件";
}

bool IsDirectory(const std::wstring& Name) {
  const DWORD Attributes = GetFileAttributesW(Name.c_str());
  return Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_DIRECTORY);
}
}  // namespace

TFileStream::TFileStream(const std::string& FileName, unsigned Mode) : FFileName(FileName) {
  const std::wstring Name = WideOf(FileName);
  const bool Create = (Mode & 0xFF00) == fmCreate;
  const bool Reading = !Create && (Mode & 0x3) != fmOpenWrite;
  DWORD Access = GENERIC_READ;
  if (Create || (Mode & 0x3) == fmOpenReadWrite) Access = GENERIC_READ | GENERIC_WRITE;
  if (!Create && (Mode & 0x3) == fmOpenWrite) Access = GENERIC_WRITE;
  // A new file, and one opened for this stream alone, is shared with nobody: a second such
  // open fails at once (ERROR_SHARING_VIOLATION), which makes the run lock and keeps gzip's
  // output from being read while gzip still writes it. Otherwise others may read along, and
  // for fmShareDenyNone write and delete too.
  DWORD Share = FILE_SHARE_READ;
  if (Create || (Mode & 0xF0) == fmShareExclusive) Share = 0;
  if (!Create && (Mode & 0xF0) == fmShareDenyNone) Share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  TKernelHandle H(CreateFileW(Name.c_str(), Access, Share, nullptr, Create ? CREATE_ALWAYS : OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!H) {
    const int Err = static_cast<int>(GetLastError());
    if (Create) throw EFCreateError(ExpandFileName(FileName), Err);
    if (Reading && IsDirectory(Name)) throw EFOpenError(ExpandFileName(FileName), "这是一个文件夹，不是普通文件");
    throw EFOpenError(ExpandFileName(FileName), Err);
  }
  if (Reading) {
    const DWORD Type = GetFileType(H.Get());
    if (Type != FILE_TYPE_DISK) throw EFOpenError(ExpandFileName(FileName), NotRegularReason(Type));
  }
  FHandle = reinterpret_cast<std::intptr_t>(H.Release());
}

TFileStream::~TFileStream() {
  if (FHandle != -1) CloseHandle(HandleOf(FHandle));
}

std::int64_t TFileStream::Read(void* Buffer, std::int64_t Count) {
  auto* P = static_cast<std::uint8_t*>(Buffer);
  std::int64_t Done = 0;
  while (Done < Count) {
    const DWORD Ask = static_cast<DWORD>(std::min<std::int64_t>(Count - Done, 1 << 30));
    DWORD Got = 0;
    if (!ReadFile(HandleOf(FHandle), P + Done, Ask, &Got, nullptr) || Got == 0) break;
    Done += Got;
  }
  return Done;
}

std::int64_t TFileStream::Write(const void* Buffer, std::int64_t Count) {
  const auto* P = static_cast<const std::uint8_t*>(Buffer);
  std::int64_t Done = 0;
  FWriteErrno = 0;
  while (Done < Count) {
    const DWORD Ask = static_cast<DWORD>(std::min<std::int64_t>(Count - Done, 1 << 30));
    DWORD Put = 0;
    if (!WriteFile(HandleOf(FHandle), P + Done, Ask, &Put, nullptr)) {
      FWriteErrno = static_cast<int>(GetLastError());
      break;
    }
    if (Put == 0) break;
    Done += Put;
  }
  return Done;
}

void TFileStream::RaiseWriteError() const { throw EWriteError(ExpandFileName(FFileName), FWriteErrno); }

std::int64_t TFileStream::Seek(std::int64_t Offset, TSeekOrigin Origin) {
  const DWORD Method = Origin == soBeginning ? FILE_BEGIN : Origin == soCurrent ? FILE_CURRENT : FILE_END;
  LARGE_INTEGER Distance, Result;
  Distance.QuadPart = Offset;
  if (!SetFilePointerEx(HandleOf(FHandle), Distance, &Result, Method)) return -1;
  return Result.QuadPart;
}

void TFileStream::Flush() {
  if (!FlushFileBuffers(HandleOf(FHandle))) {
    const int Err = static_cast<int>(GetLastError());
    throw EWriteError(ExpandFileName(FFileName), Err);
  }
}
