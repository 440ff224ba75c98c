/*
 * Writes a byte string as a quoted JSON string literal. Valid multi-byte UTF-8 sequences are
 * copied as they are. Quotes, backslashes and control characters are escaped, and each byte that
 * starts no valid sequence becomes U+FFFD.
 */
#include "Json.h"

#include <cstdint>

namespace {
// The length of the valid UTF-8 sequence that starts at Text[At], or 0 where none does:
// no overlong forms, no surrogates, nothing above U+10FFFF.
std::size_t Utf8Length(std::string_view Text, std::size_t At) {
  const auto Byte = [&](std::size_t I) { return static_cast<std::uint8_t>(Text[I]); };
  const std::uint8_t B = Byte(At);
  std::size_t N = 0;
  std::uint32_t Code = 0, Least = 0;
  if (B < 0x80) return 1;
  // Lead bytes 0xC0 and 0xC1 could only start overlong forms and 0xF5 and above only values past
  // U+10FFFF, so those ranges return 0 at once.
  if (B >= 0xC2 && B <= 0xDF)
    N = 2, Code = B & 0x1F, Least = 0x80;
  else if (B >= 0xE0 && B <= 0xEF)
    N = 3, Code = B & 0x0F, Least = 0x800;
  else if (B >= 0xF0 && B <= 0xF4)
    N = 4, Code = B & 0x07, Least = 0x10000;
  else
    return 0;
  // A sequence cut short by the end of Text is invalid.
  if (At + N > Text.size()) return 0;
  for (std::size_t I = 1; I < N; ++I) {
    if ((Byte(At + I) & 0xC0) != 0x80) return 0;
    Code = Code << 6 | (Byte(At + I) & 0x3F);
  }
  // Example E4 BD A0 gives 0x4 then 0x13D then 0x4F60, at least 0x800, so 3; E0 80 80 gives 0,
  // overlong; ED A0 80 gives 0xD800, a surrogate.
  if (Code < Least || Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF)) return 0;
  return N;
}
}  // namespace

std::string JsonString(std::string_view Text) {
  static const char kHex[] = "0123456789abcdef";
  std::string Out = "\"";
  for (std::size_t At = 0; At < Text.size();) {
    const auto C = static_cast<std::uint8_t>(Text[At]);
    const std::size_t N = Utf8Length(Text, At);
    // One replacement per bad byte; moving on by one lets the next byte start a valid sequence of
    // its own.
    if (N == 0) {
      Out += "\xEF\xBF\xBD";
      ++At;
      continue;
    }
    if (N > 1) {
      Out.append(Text.substr(At, N));
      At += N;
      continue;
    }
    ++At;
    switch (C) {
      case '"': Out += "\\\""; break;
      case '\\': Out += "\\\\"; break;
      case '\n': Out += "\\n"; break;
      case '\r': Out += "\\r"; break;
      case '\t': Out += "\\t"; break;
      default:
        if (C < 0x20 || C == 0x7F) {
          Out += "\\u00";
          Out += kHex[C >> 4];
          Out += kHex[C & 15];
        } else {
          Out += static_cast<char>(C);
        }
    }
  }
  return Out + "\"";
}
