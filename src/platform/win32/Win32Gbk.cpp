// GBK through Windows' code page 936, one character at a time, so that a character the other
// side cannot hold is dropped instead of becoming a question mark.
#include "WinApi.h"

#include "Gbk.h"

#include "WinText.h"

namespace {
constexpr UINT kGbk = 936;
}

std::string Utf8ToGbk(std::string_view Utf8) {
  // Malformed UTF-8 turns into U+FFFD, which GBK cannot hold either.
  const std::wstring Wide = WideOf(Utf8);
  std::string Out;
  for (std::size_t I = 0; I < Wide.size();) {
    const bool Pair = IS_HIGH_SURROGATE(Wide[I]) && I + 1 < Wide.size() && IS_LOW_SURROGATE(Wide[I + 1]);
    const int Units = Pair ? 2 : 1;
    char Buffer[8];
    BOOL Lost = FALSE;
    const int N =
        WideCharToMultiByte(kGbk, WC_NO_BEST_FIT_CHARS, &Wide[I], Units, Buffer, sizeof Buffer, nullptr, &Lost);
    if (N > 0 && !Lost) Out.append(Buffer, static_cast<std::size_t>(N));
    I += static_cast<std::size_t>(Units);
  }
  return Out;
}

std::string GbkToUtf8(std::string_view Gbk) {
  std::wstring Wide;
  for (std::size_t I = 0; I < Gbk.size();) {
    const std::size_t Length = static_cast<unsigned char>(Gbk[I]) >= 0x81 && I + 1 < Gbk.size() ? 2 : 1;
    wchar_t Buffer[4];
    const int N = MultiByteToWideChar(kGbk, MB_ERR_INVALID_CHARS, Gbk.data() + I, static_cast<int>(Length), Buffer, 4);
    if (N > 0) Wide.append(Buffer, static_cast<std::size_t>(N));
    I += Length;
  }
  return Utf8Of(Wide);
}
