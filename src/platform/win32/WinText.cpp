/*
 * Converts text between UTF-8 and UTF-16 in two passes per call: one without a buffer to learn the
 * length, one filling a string of exactly that size.
 */
#include "WinText.h"

#include "WinApi.h"

std::wstring WideOf(std::string_view Utf8) {
  // Empty input returns at once; a zero length is an error to the conversion call.
  if (Utf8.empty()) return {};
  const int N = MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), static_cast<int>(Utf8.size()), nullptr, 0);
  std::wstring Wide(static_cast<std::size_t>(N), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), static_cast<int>(Utf8.size()), Wide.data(), N);
  return Wide;
}

std::string Utf8Of(std::wstring_view Wide) {
  if (Wide.empty()) return {};
  const int N =
      WideCharToMultiByte(CP_UTF8, 0, Wide.data(), static_cast<int>(Wide.size()), nullptr, 0, nullptr, nullptr);
  std::string Utf8(static_cast<std::size_t>(N), '\0');
  WideCharToMultiByte(CP_UTF8, 0, Wide.data(), static_cast<int>(Wide.size()), Utf8.data(), N, nullptr, nullptr);
  return Utf8;
}

std::string PathOf(std::wstring_view Wide) {
  std::string Path = Utf8Of(Wide);
  for (char& C : Path)
    if (C == '\\') C = '/';
  return Path;
}
