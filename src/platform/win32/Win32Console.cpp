#include "Console.h"

#include "FileNames.h"
#include "WinText.h"

#include "WinApi.h"

#include <shellapi.h>

#include <algorithm>
#include <conio.h>
#include <memory>

namespace {
HANDLE Handle(TStdStream Stream) {
  return GetStdHandle(Stream == TStdStream::Out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

bool IsConsole(HANDLE H) {
  DWORD Mode;
  return H != INVALID_HANDLE_VALUE && H != nullptr && GetConsoleMode(H, &Mode);
}

struct LocalFreer {
  void operator()(LPWSTR* P) const { LocalFree(P); }
};

struct FindCloser {
  void operator()(HANDLE H) const { FindClose(H); }
};
}  // namespace

std::vector<std::string> ProgramArguments(int, char**) {
  int Count = 0;
  const std::unique_ptr<LPWSTR, LocalFreer> Args(CommandLineToArgvW(GetCommandLineW(), &Count));
  std::vector<std::string> Result;
  if (!Args) return Result;
  for (int I = 0; I < Count; ++I) Result.push_back(Utf8Of(Args.get()[I]));
  return Result;
}

void WriteStd(TStdStream Stream, std::string_view Utf8) {
  const HANDLE H = Handle(Stream);
  if (IsConsole(H)) {
    const std::wstring Wide = WideOf(Utf8);
    std::wstring_view Rest(Wide);
    while (!Rest.empty()) {
      DWORD Written = 0;
      const DWORD Chunk = static_cast<DWORD>(std::min<std::size_t>(Rest.size(), 8192));
      if (!WriteConsoleW(H, Rest.data(), Chunk, &Written, nullptr) || Written == 0) return;
      Rest.remove_prefix(Written);
    }
    return;
  }
  while (!Utf8.empty()) {
    DWORD Written = 0;
    const DWORD Chunk = static_cast<DWORD>(std::min<std::size_t>(Utf8.size(), 1 << 20));
    if (!WriteFile(H, Utf8.data(), Chunk, &Written, nullptr) || Written == 0) return;
    Utf8.remove_prefix(Written);
  }
}

bool IsTerminal(TStdStream Stream) { return IsConsole(Handle(Stream)); }

// Windows 7's console shows the sequences as they are, and so does Wine's, which yet accepts
// ENABLE_VIRTUAL_TERMINAL_PROCESSING: plain text is the one safe choice.
bool ColourTerminal(TStdStream) { return false; }

std::vector<std::string> ExpandWildcards(const std::string& Typed) {
  // Our file-name functions take '/' between the parts; cmd.exe users type '\'.
  std::string Argument = Typed;
  std::replace(Argument.begin(), Argument.end(), '\\', '/');
  const std::string Name = ExtractFileName(Argument);
  if (Name.find_first_of("*?") == std::string::npos) return {Argument};
  const std::string Dir = ExtractFilePath(Argument);
  WIN32_FIND_DATAW Found;
  const HANDLE First = FindFirstFileW(WideOf(Argument).c_str(), &Found);
  if (First == INVALID_HANDLE_VALUE) return {Argument};
  const std::unique_ptr<void, FindCloser> Search(First);
  std::vector<std::string> Files;
  do {
    if (!(Found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) Files.push_back(Dir + Utf8Of(Found.cFileName));
  } while (FindNextFileW(First, &Found));
  if (Files.empty()) return {Argument};
  std::sort(Files.begin(), Files.end());
  return Files;
}

std::string UserCacheDir() {
  wchar_t Buffer[MAX_PATH * 2];
  const DWORD N = GetEnvironmentVariableW(L"LOCALAPPDATA", Buffer, MAX_PATH * 2);
  if (N == 0 || N >= MAX_PATH * 2) return {};
  return PathOf(std::wstring_view(Buffer, N)) + "/";
}

bool StartedOwnConsole() {
  // A program that starts us with pipes or files as our streams (a test, a script) is no
  // Explorer, even where we are alone in a console made for us.
  if (!IsConsole(GetStdHandle(STD_INPUT_HANDLE)) || !IsConsole(GetStdHandle(STD_OUTPUT_HANDLE))) return false;
  DWORD Processes[2];
  return GetConsoleProcessList(Processes, 2) == 1;
}

void WaitForKey() { _getwch(); }
