/*
 * Implements the GbkText helpers with the Windows code page functions. UTF-8 goes to UTF-16 and
 * then to code page 936, and a single pair is decoded back the other way. Each conversion calls
 * the API twice, first to size the buffer and then to fill it.
 */
#include "GbkText.h"

#include "WinApi.h"

#include <stdexcept>

namespace {
constexpr UINT kGbk = 936;

std::wstring Wide(std::string_view Utf8) {
  const int N =
      ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, Utf8.data(), static_cast<int>(Utf8.size()), nullptr, 0);
  // The sizing call rejects invalid UTF-8. The filling call therefore needs no check, and empty
  // input yields an empty string.
  if (N <= 0 && !Utf8.empty()) throw std::runtime_error("not UTF-8: \"" + std::string(Utf8) + "\"");
  std::wstring R(static_cast<std::size_t>(N), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), static_cast<int>(Utf8.size()), R.data(), N);
  return R;
}
}  // namespace

std::string Gbk(std::string_view utf8) {
  // Returns early because the Windows functions report zero for empty input, which the check below
  // would treat as a failure.
  if (utf8.empty()) return {};
  const std::wstring W = Wide(utf8);
  BOOL Defaulted = FALSE;
  const int N = ::WideCharToMultiByte(kGbk, WC_NO_BEST_FIT_CHARS, W.data(), static_cast<int>(W.size()), nullptr, 0,
                                      nullptr, &Defaulted);
  std::string R(static_cast<std::size_t>(N), '\0');
  ::WideCharToMultiByte(kGbk, WC_NO_BEST_FIT_CHARS, W.data(), static_cast<int>(W.size()), R.data(), N, nullptr,
                        &Defaulted);
  // WC_NO_BEST_FIT_CHARS makes an unmappable character set Defaulted instead of being silently
  // replaced by a look-alike.
  if (N <= 0 || Defaulted) throw std::runtime_error("no GBK code for \"" + std::string(utf8) + "\"");
  return R;
}

std::optional<char32_t> GbkPairCodePoint(unsigned char lead, unsigned char trail) {
  const char Pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  wchar_t W[4] = {};
  const int N = ::MultiByteToWideChar(kGbk, MB_ERR_INVALID_CHARS, Pair, 2, W, 4);
  // A pair that decodes to anything other than one UTF-16 unit counts as not a character.
  if (N != 1) return std::nullopt;
  // Code page 936 gives U+F8xx private-use characters for pairs that GBK leaves empty, and the
  // default character for pairs it cannot map; neither is a character.
  if (W[0] >= 0xE000 && W[0] <= 0xF8FF) return std::nullopt;
  return static_cast<char32_t>(W[0]);
}

std::string Pair(unsigned lead, unsigned trail) { return {static_cast<char>(lead), static_cast<char>(trail)}; }
