// GetPinyin over any bytes: the picture's file name comes from the user's disk.
// Input: Options (4 bytes, little-endian), MaxLength (4 bytes), then the text.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "IMCode.h"
#include "fuzz_check.h"

namespace {

std::int32_t ReadInt32(const std::uint8_t* p) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                   static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}

bool IsAsciiAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::size_t Count(std::string_view s, char c) { return static_cast<std::size_t>(std::count(s.begin(), s.end(), c)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  const std::int32_t options = ReadInt32(data);
  const std::int32_t maxLength = ReadInt32(data + 4);
  const std::string_view text(reinterpret_cast<const char*>(data + 8), size - 8);

  const std::string result = GetPinyin(text, options, maxLength);
  if (options < 0 || maxLength <= 0) {
    FUZZ_CHECK(result.empty());
    return 0;
  }
  FUZZ_CHECK(result.size() <= static_cast<std::size_t>(maxLength));

  // The cut comes after the whole text is converted: the result is a prefix of the uncut one.
  const std::string whole = GetPinyin(text, options, INT32_MAX);
  FUZZ_CHECK(result == std::string_view(whole).substr(0, static_cast<std::size_t>(maxLength)));
  // A pair gives at most a six-letter syllable, a single byte at most itself.
  FUZZ_CHECK(whole.size() <= 3 * text.size());

  // Bits above the three options change nothing while the value stays non-negative.
  const std::int32_t low = options & (pyFullSyllable | pyMarkMissing | pyKeepOthers);
  FUZZ_CHECK(GetPinyin(text, low, INT32_MAX) == whole);

  const bool keepOthers = (options & pyKeepOthers) != 0;
  const bool markMissing = (options & pyMarkMissing) != 0;
  const std::size_t fullWidthLeads = Count(text, '\xA3');
  if (!keepOthers)
    for (char c : whole) FUZZ_CHECK(IsAsciiAlnum(c) || (c == '?' && markMissing));
  // Small letters only come from full-width ones: single bytes and syllables are capitals.
  FUZZ_CHECK(static_cast<std::size_t>(std::count_if(whole.begin(), whole.end(),
                                                    [](char c) { return c >= 'a' && c <= 'z'; })) <= fullWidthLeads);
  if (!markMissing) FUZZ_CHECK(Count(whole, '?') <= Count(text, '?') + fullWidthLeads);

  // Only the first letter of each syllable: never longer than the whole syllables.
  const std::string initials = GetPinyin(text, low & ~pyFullSyllable, INT32_MAX);
  const std::string syllables = GetPinyin(text, low | pyFullSyllable, INT32_MAX);
  FUZZ_CHECK(initials.size() <= syllables.size());
  return 0;
}
