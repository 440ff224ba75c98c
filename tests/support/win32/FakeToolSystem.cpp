#include "FakeToolSystem.h"

#include "WinApi.h"

#include <shellapi.h>

namespace {
std::string Utf8(const wchar_t* W) {
  const int N = ::WideCharToMultiByte(CP_UTF8, 0, W, -1, nullptr, 0, nullptr, nullptr);
  // With length −1 the count includes the terminating null, hence N − 1 characters. N is 0 on
  // failure, which gives an empty string.
  std::string R(N > 0 ? N - 1 : 0, '\0');
  if (N > 1) ::WideCharToMultiByte(CP_UTF8, 0, W, -1, R.data(), N, nullptr, nullptr);
  return R;
}
}  // namespace

std::filesystem::path OwnPath() {
  std::wstring Name(32768, L'\0');
  // The buffer is cut to the character count GetModuleFileNameW returns.
  Name.resize(::GetModuleFileNameW(nullptr, Name.data(), static_cast<DWORD>(Name.size())));
  return Name;
}

// The wide command line split by the same rules as the C runtime's.
std::vector<std::string> Utf8Arguments(int, char**) {
  int Count = 0;
  wchar_t** Words = ::CommandLineToArgvW(::GetCommandLineW(), &Count);
  std::vector<std::string> R;
  // Index 0, the program name, is skipped, so the list matches argv from 1.
  for (int I = 1; I < Count; ++I) R.push_back(Utf8(Words[I]));
  ::LocalFree(Words);
  return R;
}

std::filesystem::path NativeArgumentPath(const std::string& Argument) {
  const int N = ::MultiByteToWideChar(CP_ACP, 0, Argument.data(), static_cast<int>(Argument.size()), nullptr, 0);
  std::wstring W(static_cast<std::size_t>(N), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, Argument.data(), static_cast<int>(Argument.size()), W.data(), N);
  return W;
}

bool HoldLock(const std::filesystem::path& File) {
  // No sharing at all: every other opener fails until this program ends.
  const HANDLE H = ::CreateFileW(File.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
  // The handle is never closed, so the lock lasts until the process ends.
  return H != INVALID_HANDLE_VALUE;
}
