/*
 * Implements the Windows side of the test helpers. UTF-8 and UTF-16 conversions wrap every Win32
 * call. TPipedChild starts a program with its stdin on a pipe and its stdout either captured or
 * discarded, and TLockHolder and TRunningProgram each own such a child through their TChild.
 * THangGuard keeps its flag, mutex, condition and thread at file scope, shared by every guard, and
 * terminates the process when its destructor does not come in time. The reference gzip calls go to
 * zlib helpers, and the real programs are looked up beside the test executable.
 */
#include "GzipCheck.h"
#include "TestFiles.h"

#include "WinApi.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace {
// Two passes: the first call with no buffer returns the UTF-16 length N, and the second fills a
// string of exactly N. Sizes are passed explicitly, so embedded NULs are converted and no
// terminator is counted.
std::wstring Wide(const std::string& Utf8) {
  const int N = ::MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), static_cast<int>(Utf8.size()), nullptr, 0);
  std::wstring R(static_cast<std::size_t>(N), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), static_cast<int>(Utf8.size()), R.data(), N);
  return R;
}

// Mirrors Wide: measure, then fill. For example, L"é" measures 2 bytes in UTF-8.
std::string Utf8(const std::wstring& W) {
  const int N = ::WideCharToMultiByte(CP_UTF8, 0, W.data(), static_cast<int>(W.size()), nullptr, 0, nullptr, nullptr);
  std::string R(static_cast<std::size_t>(N), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, W.data(), static_cast<int>(W.size()), R.data(), N, nullptr, nullptr);
  return R;
}

// A child process with its stdin on a pipe; closing the pipe lets it end.
struct TPipedChild {
  // Owned process handle, set only by a successful Start; the destructor waits on it before
  // closing it.
  HANDLE Process = nullptr;
  // The parent's end of the child's stdin. It is kept uninheritable so that closing it here gives
  // the child end of input.
  HANDLE StdinWrite = nullptr;
  // Stays null unless Start ran with Capture.
  HANDLE StdoutRead = nullptr;

  // Starts Program; its stdout comes to StdoutRead when Capture, else goes to NUL.
  bool Start(const std::string& Program, bool Capture) {
    // Every handle made with this attribute is inheritable. The parent's own ends are switched off
    // right after, so only the child's ends pass through CreateProcessW with bInheritHandles TRUE.
    SECURITY_ATTRIBUTES Inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE StdinRead = nullptr, StdoutWrite = nullptr;
    // If the child inherited StdinWrite, its own copy would keep the pipe open and it would never
    // see end of input.
    if (!::CreatePipe(&StdinRead, &StdinWrite, &Inherit, 0)) return false;
    ::SetHandleInformation(StdinWrite, HANDLE_FLAG_INHERIT, 0);
    if (Capture) {
      if (!::CreatePipe(&StdoutRead, &StdoutWrite, &Inherit, 0)) return false;
      ::SetHandleInformation(StdoutRead, HANDLE_FLAG_INHERIT, 0);
    } else {
      // A failed open yields INVALID_HANDLE_VALUE, which is why the close below tests for it as
      // well as for null.
      StdoutWrite =
          ::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &Inherit, OPEN_EXISTING, 0, nullptr);
    }
    STARTUPINFOW Si{};
    Si.cb = sizeof Si;
    // STARTF_USESTDHANDLES makes the child use the three handles below instead of the console's.
    Si.dwFlags = STARTF_USESTDHANDLES;
    Si.hStdInput = StdinRead;
    Si.hStdOutput = StdoutWrite;
    // The child's stderr is the test program's own, so its diagnostics show up in the test output.
    Si.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    // The path is quoted so that a path with spaces stays a single first argument; the command
    // line holds nothing else.
    std::wstring CommandLine = L"\"" + Wide(Program) + L"\"";
    PROCESS_INFORMATION Pi{};
    // CreateProcessW may modify the command line buffer, so it gets a mutable wstring's data, not
    // a literal.
    const BOOL Started = ::CreateProcessW(Wide(Program).c_str(), CommandLine.data(), nullptr, nullptr, TRUE,
                                          CREATE_NO_WINDOW, nullptr, nullptr, &Si, &Pi);
    ::CloseHandle(StdinRead);
    // The child now holds its own copies. Closing the parent's copies of the child's ends lets the
    // stdout pipe report end of data once the child exits.
    if (StdoutWrite && StdoutWrite != INVALID_HANDLE_VALUE) ::CloseHandle(StdoutWrite);
    if (!Started) return false;
    ::CloseHandle(Pi.hThread);
    Process = Pi.hProcess;
    return true;
  }

  // Closes stdin first so the child can finish, then waits up to ten seconds before terminating
  // it. The second wait makes sure the process really ended before its handle is closed.
  ~TPipedChild() {
    if (StdinWrite) ::CloseHandle(StdinWrite);
    if (StdoutRead) ::CloseHandle(StdoutRead);
    if (Process) {
      if (::WaitForSingleObject(Process, 10000) != WAIT_OBJECT_0) ::TerminateProcess(Process, 1);
      ::WaitForSingleObject(Process, INFINITE);
      ::CloseHandle(Process);
    }
  }
};
}  // namespace

unsigned AnsiCodePage() { return ::GetACP(); }

std::string ShortPathName(const std::string& Name) {
  const std::wstring W = Wide(Name);
  std::wstring Short(32768, L'\0');
  const DWORD N = ::GetShortPathNameW(W.c_str(), Short.data(), static_cast<DWORD>(Short.size()));
  // GetShortPathNameW returns 0 on failure, and the needed size counting the terminator when the
  // buffer is too small. Both cases give ""; otherwise N is the length without the terminator.
  if (N == 0 || N >= Short.size()) return "";
  Short.resize(N);
  return Utf8(Short);
}

std::string SystemErrorText(unsigned long Code) {
  wchar_t* Text = nullptr;
  // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the system allocate the text and store its pointer
  // through the cast, which is why LocalFree follows. Language 0 lets the system choose.
  const DWORD N =
      ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, Code, 0, reinterpret_cast<wchar_t*>(&Text), 0, nullptr);
  // If the lookup fails, Text stays null and N is 0, giving an empty string. System messages end
  // in a line break, which the loop below strips along with spaces.
  std::wstring R(Text ? Text : L"", N);
  ::LocalFree(Text);
  while (!R.empty() && (R.back() == L'\n' || R.back() == L'\r' || R.back() == L' ')) R.pop_back();
  return Utf8(R);
}

// Counts handles of every kind the process holds, not only files. N stays 0 if the call fails.
int OpenDescriptorCount() {
  DWORD N = 0;
  ::GetProcessHandleCount(::GetCurrentProcess(), &N);
  return static_cast<int>(N);
}

std::string TestProgramDir() {
  std::wstring Name(32768, L'\0');
  // GetModuleFileNameW returns the length written without the terminator, so the resize trims the
  // buffer to the exact path.
  Name.resize(::GetModuleFileNameW(nullptr, Name.data(), static_cast<DWORD>(Name.size())));
  // generic_wstring uses '/' throughout, and the appended "/" lets callers add a bare file name.
  return Utf8(std::filesystem::path(Name).parent_path().generic_wstring()) + "/";
}

struct TLockHolder::TChild {
  TTempDir Dir;  // holds the stand-in program and its script; goes after the program ended
  TPipedChild Program;
};

// Needs nothing beyond the piped child; destroying it closes stdin and waits up to ten seconds.
struct TRunningProgram::TChild : TPipedChild {};

// Starts the holder with stdout captured and blocks until it replies. A failed start returns
// without assigning FHeld.
TLockHolder::TLockHolder(const std::string& FileName) : FChild(std::make_unique<TChild>()) {
  const std::string Holder = FChild->Dir.Path() + "holder.exe";
  InstallFakeTool(Holder, "hold " + FileName + "\n");
  if (!FChild->Program.Start(Holder, true)) return;
  // "held" once the lock is taken; the pipe ends without it when the holder failed.
  std::string Said;
  char C = 0;
  // Reads one byte at a time, up to four, so nothing past "held" is consumed. ReadFile fails or
  // gets 0 bytes once the holder's end closes, which ends the loop early.
  DWORD Got = 0;
  while (Said.size() < 4 && ::ReadFile(FChild->Program.StdoutRead, &C, 1, &Got, nullptr) && Got == 1) Said += C;
  // Compares the exact text, so a partial or different reply counts as not held.
  FHeld = Said == "held";
}

TLockHolder::~TLockHolder() = default;

// FChild is set only when the start worked.
TRunningProgram::TRunningProgram(const std::string& FileName) {
  auto Child = std::make_unique<TChild>();
  if (Child->Start(FileName, false)) FChild = std::move(Child);
}

TRunningProgram::~TRunningProgram() = default;

namespace {
std::mutex GuardMutex;
std::condition_variable GuardEnded;
// The watcher's predicate reads this under GuardMutex, so a notify sent before the wait begins is
// not lost.
bool GuardActive = false;
std::thread GuardThread;
}  // namespace

// The watcher sleeps on GuardEnded for Seconds. wait_for returns false only when the time runs out
// with GuardActive still true, and then the whole process is terminated with code 14.
THangGuard::THangGuard(unsigned Seconds) {
  // The lock is held while the thread is created, so the watcher cannot test the flag before it is
  // set.
  std::lock_guard<std::mutex> Lock(GuardMutex);
  GuardActive = true;
  GuardThread = std::thread([Seconds] {
    std::unique_lock<std::mutex> L(GuardMutex);
    if (!GuardEnded.wait_for(L, std::chrono::seconds(Seconds), [] { return !GuardActive; })) {
      std::fputs("THangGuard: the test hung; ending the program\n", stderr);
      // Flushed by hand because TerminateProcess ends the process without the runtime's shutdown.
      std::fflush(stderr);
      ::TerminateProcess(::GetCurrentProcess(), 14);
    }
  });
}

// Clears the flag under the lock, then wakes and joins the watcher, which returns without
// terminating.
THangGuard::~THangGuard() {
  {
    std::lock_guard<std::mutex> Lock(GuardMutex);
    GuardActive = false;
  }
  GuardEnded.notify_all();
  GuardThread.join();
}

// Windows has no gzip of its own: zlib is the reference, and the real programs are the builds
// the program embeds, put beside the test programs by the build.
bool ReferenceGzipTest(const std::string& File) { return ZlibGzipTest(ReadBytes(File)); }

TBytes ReferenceGunzip(const std::string& File) { return ZlibGunzip(ReadBytes(File)); }

TBytes ReferenceGzip(const TBytes& Data, const char* Options) {
  // Only the presence of "-1" in Options selects level 1. For example, "-1" gives 1 and "-9" gives
  // 9.
  return ZlibGzip(Data, std::string(Options).find("-1") != std::string::npos ? 1 : 9);
}

std::string RealGzipProgram() { return TestProgramDir() + "gzip.exe"; }
std::string RealZipProgram() { return TestProgramDir() + "zip.exe"; }

// Wine shows the Linux file system as drive Z:, /dev/full included; Windows itself has no such
// file.
std::string FullDiskFile() {
  // The result depends only on whether ntdll exports wine_get_version. On plain Windows
  // GetProcAddress returns null and the result is "".
  const HMODULE Ntdll = ::GetModuleHandleW(L"ntdll.dll");
  const bool UnderWine = Ntdll && ::GetProcAddress(Ntdll, "wine_get_version");
  return UnderWine ? "Z:/dev/full" : "";
}
// These texts come from the system's own wording in the current language rather than fixed
// English.
std::string FullDiskText() { return SystemErrorText(ERROR_DISK_FULL); }

std::string FileNotFoundText() { return SystemErrorText(ERROR_FILE_NOT_FOUND); }
std::string PathNotFoundText() { return SystemErrorText(ERROR_PATH_NOT_FOUND); }
