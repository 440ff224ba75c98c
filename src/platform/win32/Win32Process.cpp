// Programs started over CreateProcessW: no console window, the output gathered through a pipe for
// the error box, the program ended at the time limit.
#include "WinApi.h"

#include "Process.h"

#include "Exceptions.h"
#include "FileNames.h"
#include "ProgramOutput.h"
#include "SysUtils.h"
#include "WinHandles.h"
#include "WinText.h"

#include <cstdio>
#include <memory>

namespace {
// One argument as the C runtime's command-line parser takes it apart again: quoted when it
// holds a space, a tab or a quote (or is empty), a quote escaped, and backslashes doubled only
// where they come before a quote, the closing one included.
void AppendQuoted(std::wstring& Line, const std::wstring& Arg) {
  if (!Arg.empty() && Arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    Line += Arg;
    return;
  }
  Line += L'"';
  std::size_t Backslashes = 0;
  for (wchar_t C : Arg) {
    if (C == L'\\') {
      ++Backslashes;
      continue;
    }
    Line.append(C == L'"' ? Backslashes * 2 + 1 : Backslashes, L'\\');
    Backslashes = 0;
    Line += C;
  }
  Line.append(Backslashes * 2, L'\\');
  Line += L'"';
}

// gzip and zip are ANSI programs: they see their arguments in the system's ANSI code page,
// where a Chinese folder on an English Windows turns into question marks. Such an argument
// that names a file in an existing folder is passed with the folder in its short 8.3 form;
// the file name itself stays as it is, since gzip names its output after it.
bool FitsAnsiCodePage(const std::wstring& Text) {
  if (Text.empty()) return true;
  BOOL Lost = FALSE;
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, Text.c_str(), static_cast<int>(Text.size()), nullptr, 0, nullptr,
                      &Lost);
  return !Lost;
}

std::wstring ShortPath(const std::wstring& Path) {
  const DWORD N = GetShortPathNameW(Path.c_str(), nullptr, 0);
  if (N == 0) return Path;
  std::wstring Short(N, L'\0');
  const DWORD Got = GetShortPathNameW(Path.c_str(), Short.data(), N);
  if (Got == 0 || Got >= N) return Path;
  Short.resize(Got);
  return Short;
}

std::wstring AnsiSafe(const std::string& Arg) {
  const std::wstring Wide = WideOf(Arg);
  if (FitsAnsiCodePage(Wide)) return Wide;
  const std::string Dir = ExtractFilePath(Arg);
  const std::wstring Name = WideOf(ExtractFileName(Arg));
  if (!Dir.empty() && FitsAnsiCodePage(Name) && DirectoryExists(Dir)) {
    std::wstring Folder = ShortPath(WideOf(Dir));
    if (!Folder.empty() && Folder.back() != L'\\' && Folder.back() != L'/') Folder += L'\\';
    return Folder + Name;
  }
  return FileExists(Arg) ? ShortPath(Wide) : Wide;
}

// Reads what the program has written so far, without waiting for more.
void Drain(HANDLE Pipe, std::string& Output) {
  for (;;) {
    DWORD Available = 0;
    if (!PeekNamedPipe(Pipe, nullptr, 0, nullptr, &Available, nullptr) || Available == 0) return;
    char Buffer[4096];
    DWORD Got = 0;
    if (!ReadFile(Pipe, Buffer, std::min<DWORD>(Available, sizeof Buffer), &Got, nullptr) || Got == 0) return;
    // Only the last lines are shown; a chatty program must not fill the memory.
    if (Output.size() > (1u << 20)) Output.erase(0, Output.size() - (1u << 16));
    Output.append(Buffer, Got);
  }
}

// The program's output is in the ANSI code page, like its arguments.
std::string Utf8OfAnsi(const std::string& Ansi) {
  if (Ansi.empty()) return {};
  const int N = MultiByteToWideChar(CP_ACP, 0, Ansi.data(), static_cast<int>(Ansi.size()), nullptr, 0);
  std::wstring Wide(static_cast<std::size_t>(N), L'\0');
  MultiByteToWideChar(CP_ACP, 0, Ansi.data(), static_cast<int>(Ansi.size()), Wide.data(), N);
  return Utf8Of(Wide);
}

std::string Hex(DWORD Code) {
  char Buffer[16];
  std::snprintf(Buffer, sizeof Buffer, "0x%08lX", static_cast<unsigned long>(Code));
  return Buffer;
}
}  // namespace

struct TStartedProgram::TState {
  std::string Name;
  std::chrono::milliseconds Timeout{};
  ULONGLONG Deadline = 0;
  TKernelHandle Reader, Process, Thread;
  bool Waited = false;
};

TStartedProgram::TStartedProgram(const std::string& Program, const std::vector<std::string>& Args,
                                 std::chrono::milliseconds Timeout)
    : FState(std::make_unique<TState>()) {
  TState& S = *FState;
  S.Name = ExtractFileName(Program);
  S.Timeout = Timeout;
  S.Deadline = GetTickCount64() + static_cast<ULONGLONG>(Timeout.count());
  S.Waited = true;  // until the program runs, there is nothing to kill
  std::wstring Line;
  AppendQuoted(Line, AnsiSafe(Program));
  for (const std::string& A : Args) {
    Line += L' ';
    AppendQuoted(Line, AnsiSafe(A));
  }

  SECURITY_ATTRIBUTES Inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE ReadEnd = nullptr, WriteEnd = nullptr;
  if (!CreatePipe(&ReadEnd, &WriteEnd, &Inherit, 0))
    throw EProgramError(CannotStartText(S.Name, Program, SysErrorMessage(static_cast<int>(GetLastError()))));
  S.Reader = TKernelHandle(ReadEnd);
  TKernelHandle Writer(WriteEnd);
  SetHandleInformation(ReadEnd, HANDLE_FLAG_INHERIT, 0);
  TKernelHandle Nothing(
      CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &Inherit, OPEN_EXISTING, 0, nullptr));

  STARTUPINFOW Startup{};
  Startup.cb = sizeof Startup;
  Startup.dwFlags = STARTF_USESTDHANDLES;
  Startup.hStdInput = Nothing.Get();
  Startup.hStdOutput = WriteEnd;
  Startup.hStdError = WriteEnd;
  PROCESS_INFORMATION Info{};
  const std::wstring Image = WideOf(Program);
  if (!CreateProcessW(Image.c_str(), Line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &Startup,
                      &Info))
    throw EProgramError(CannotStartText(S.Name, Program, SysErrorMessage(static_cast<int>(GetLastError()))));
  S.Process = TKernelHandle(Info.hProcess);
  S.Thread = TKernelHandle(Info.hThread);
  S.Waited = false;
  // Only the child holds the write end now, so the pipe ends with it.
}

TStartedProgram::~TStartedProgram() {
  if (FState->Waited) return;
  TerminateProcess(FState->Process.Get(), 1);
  WaitForSingleObject(FState->Process.Get(), 5000);
}

void TStartedProgram::Wait() {
  TState& S = *FState;
  S.Waited = true;
  const HANDLE Process = S.Process.Get(), ReadEnd = S.Reader.Get();
  std::string Output;
  bool Ended = false;
  while (!Ended) {
    Drain(ReadEnd, Output);
    const ULONGLONG Now = GetTickCount64();
    if (Now >= S.Deadline) break;
    Ended =
        WaitForSingleObject(Process, static_cast<DWORD>(std::min<ULONGLONG>(S.Deadline - Now, 20))) == WAIT_OBJECT_0;
  }
  if (!Ended) {
    TerminateProcess(Process, 1);
    WaitForSingleObject(Process, 5000);
    Drain(ReadEnd, Output);
    throw EProgramError(TimedOutText(S.Name, S.Timeout, LastLines(Utf8OfAnsi(Output))));
  }
  Drain(ReadEnd, Output);
  const std::string Printed = LastLines(Utf8OfAnsi(Output));
  DWORD Code = 0;
  GetExitCodeProcess(Process, &Code);
  // An unhandled exception ends a program with its NTSTATUS code, 0xC0000005 and the like.
  if ((Code & 0xF0000000u) == 0xC0000000u) throw EProgramError(AbortedText(S.Name, "异常代码 " + Hex(Code), Printed));
  if (Code != 0) throw EProgramError(FailedText(S.Name, static_cast<long>(Code), Printed));
}

void RunProgram(const std::string& Program, const std::vector<std::string>& Args, std::chrono::milliseconds Timeout) {
  TStartedProgram(Program, Args, Timeout).Wait();
}
