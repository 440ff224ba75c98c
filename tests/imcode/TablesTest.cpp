/*
 * Checks the GBK lookup tables used by GetPinyin against the system's code page 936 conversion
 * from GbkText. These are the pinyin index over every lead/trail cell, the syllable list it points
 * into, and the numeral, Greek and full-width rows. Each table is checked directly and also
 * through GetPinyin under several option flags. Parameterised cases pin down single cells.
 * Whole-table loops check counts per character area, which cells must be zero, and the order and
 * padding of the syllables.
 */
#include "GbkText.h"
#include "IMCode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>

namespace {

// Flattens a GBK pair into PinyinIndex, which has 191 cells per lead byte (trails 0x40 to 0xFE).
// For example, 0xB0A1 gives (0xB0 - 0x81) * 191 + (0xA1 - 0x40) = 47 * 191 + 97 = 9074. at()
// throws for a pair past the table's end.
std::uint16_t Cell(unsigned lead, unsigned trail) { return PinyinIndex.at((lead - 0x81) * 191 + (trail - 0x40)); }

// Uppercases ASCII letters only; the syllables hold nothing else.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Cells that names are most likely to show, and characters with several readings.
struct TellingCell {
  // Lead byte in the high eight bits, trail byte in the low eight.
  unsigned code;
  const char* character;  // UTF-8
  // Index into PinyinSyllables; 0 means the cell has no reading.
  unsigned entry;
  const char* syllable;  // empty for no reading
};

// Lets gtest print a failing case as its hex code and character, not as raw bytes.
void PrintTo(const TellingCell& c, std::ostream* os) { *os << std::hex << c.code << ' ' << c.character; }

// The three cells with entry 0 have characters whose readings are missing from the syllable list;
// the list test checks that "fo" and "gei" are absent.
const TellingCell TellingCells[] = {
    {0x8140, "丂", 354, "yu"},    {0xB0A1, "啊", 1, "a"},       {0xD7F9, "座", 393, "zuo"},
    {0xD8A1, "亍", 40, "chu"},    {0xF7FE, "齄", 367, "zha"},   {0xFD9B, "龥", 356, "yue"},
    {0xD6D0, "中", 376, "zhong"}, {0xB9FA, "国", 104, "guo"},   {0xB3A4, "长", 370, "zhang"},
    {0xD0D0, "行", 108, "hang"},  {0xD6D8, "重", 376, "zhong"}, {0xC0D6, "乐", 161, "le"},
    {0xBEF5, "觉", 128, "jiao"},  {0xCFC3, "厦", 276, "sha"},   {0xB3AF, "朝", 33, "chao"},
    {0xB5A5, "单", 57, "dan"},    {0xD4F8, "曾", 28, "ceng"},   {0xCBC6, "似", 284, "shi"},
    {0xCBDE, "宿", 339, "xiu"},   {0xC1A9, "俩", 167, "liang"}, {0xC2CA, "率", 404, "lv"},
    {0xC2CC, "绿", 404, "lv"},    {0xC5AE, "女", 405, "nv"},    {0xE0C5, "嗯", 76, "en"},
    {0xDAC0, "诶", 395, "ei"},    {0xB7F0, "佛", 0, ""},        {0xB8F8, "给", 0, ""},
    {0xF7D4, "髟", 0, ""},
};

class TellingCellTest : public ::testing::TestWithParam<TellingCell> {};

// Checks one cell four ways: its UTF-8 character must encode to exactly this pair, the index must
// give the entry, the entry must give the syllable, and GetPinyin must render it.
TEST_P(TellingCellTest, HoldsItsSyllable) {
  const TellingCell& c = GetParam();
  const unsigned lead = c.code >> 8;
  const unsigned trail = c.code & 0xFF;
  ASSERT_EQ(Gbk(c.character), Pair(lead, trail));
  EXPECT_EQ(Cell(lead, trail), c.entry);
  EXPECT_EQ(PinyinSyllables.at(c.entry), c.syllable);

  const std::string syllable = Upper(c.syllable);
  const std::string text = Gbk(c.character);
  EXPECT_EQ(GetPinyin(text, pyFullSyllable, 100), syllable);
  EXPECT_EQ(GetPinyin(text, 0, 100), syllable.substr(0, 1));
  // With no options, a cell without a reading gives an empty string, because the substring of an
  // empty syllable is empty. pyMarkMissing turns that same case into "?".
  EXPECT_EQ(GetPinyin(text, pyMarkMissing, 100), c.entry == 0 ? "?" : syllable.substr(0, 1));
}

// Names each case by its code as four uppercase hex digits, for example "B0A1". Eight bytes hold
// the four digits and the terminator, since every code fits in 16 bits.
INSTANTIATE_TEST_SUITE_P(Cells, TellingCellTest, ::testing::ValuesIn(TellingCells),
                         [](const ::testing::TestParamInfo<TellingCell>& info) {
                           char name[8];
                           std::snprintf(name, sizeof name, "%04X", info.param.code);
                           return std::string(name);
                         });

struct Area {
  const char* name;
  unsigned leadFirst, leadLast, trailFirst, trailLast;
  int nonZero;  // the committed table's count
};

// The readings' data give a few more GBK/3 and GBK/4 characters a syllable than the
// bare minimum; those readings are kept.
const Area Areas[] = {
    {"GB2312 level 1", 0xB0, 0xD7, 0xA1, 0xFE, 3753},
    {"GB2312 level 2", 0xD8, 0xF7, 0xA1, 0xFE, 3007},
    {"GBK/3", 0x81, 0xA0, 0x40, 0xFE, 6065},
    {"GBK/4", 0xAA, 0xFE, 0x40, 0xA0, 8050},
};

// Trail 0x7F is never a GBK trail byte, and D7FA to D7FE are empty cells inside level 1, so
// neither belongs to an area. The four areas do not overlap: the GB2312 levels use trails from
// 0xA1, and GBK/4 stops at 0xA0. Symbol rows such as A1 to A9, and leads F8 to FE above 0xA0, fall
// outside every area.
const Area* AreaOf(unsigned lead, unsigned trail) {
  if (trail == 0x7F || (lead == 0xD7 && trail > 0xF9)) return nullptr;
  for (const Area& a : Areas)
    if (lead >= a.leadFirst && lead <= a.leadLast && trail >= a.trailFirst && trail <= a.trailLast) return &a;
  return nullptr;
}

// Cells outside every area are counted under the nullptr key. There must be none, and each area's
// count must equal its committed nonZero.
TEST(PinyinIndexTable, CountsPerAreaAndNothingOutside) {
  std::map<const Area*, int> counts;
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead)
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail)
      if (Cell(lead, trail) != 0) ++counts[AreaOf(lead, trail)];
  EXPECT_EQ(counts.count(nullptr), 0u) << counts[nullptr] << " cells outside the character areas";
  for (const Area& a : Areas) EXPECT_EQ(counts[&a], a.nonZero) << a.name;
}

TEST(PinyinIndexTable, CellsWithoutCharacterAreZero) {
  // FE50 to FEA0, FE40 to FE4F and D7FA to D7FE lie inside an area's byte ranges, so the counting
  // test alone would not catch a syllable there.
  for (unsigned trail = 0x50; trail <= 0xA0; ++trail) EXPECT_EQ(Cell(0xFE, trail), 0) << std::hex << trail;
  // Compatibility ideographs.
  for (unsigned trail = 0x9C; trail <= 0xA0; ++trail) EXPECT_EQ(Cell(0xFD, trail), 0) << std::hex << trail;
  for (unsigned trail = 0x40; trail <= 0x4F; ++trail) EXPECT_EQ(Cell(0xFE, trail), 0) << std::hex << trail;
  for (unsigned trail = 0xFA; trail <= 0xFE; ++trail) EXPECT_EQ(Cell(0xD7, trail), 0) << std::hex << trail;
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) EXPECT_EQ(Cell(lead, 0x7F), 0) << std::hex << lead;
}

// Checked against glibc's code page 936: the index must not give a syllable to a cell
// that is not a Chinese character.
TEST(PinyinIndexTable, NonZeroCellsAreIdeographsWithASyllable) {
  // Walks every cell. A cell with a syllable must decode to exactly one code point, in CJK Unified
  // Ideographs or Extension A. Its entry must be in range and must name a non-empty syllable,
  // which also rules out entry 394.
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      const std::uint16_t cell = Cell(lead, trail);
      if (cell == 0) continue;
      SCOPED_TRACE(::testing::Message() << std::hex << lead << trail);
      const std::optional<char32_t> cp =
          GbkPairCodePoint(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail));
      ASSERT_TRUE(cp.has_value());
      EXPECT_TRUE((*cp >= 0x4E00 && *cp <= 0x9FFF) || (*cp >= 0x3400 && *cp <= 0x4DBF));
      // This bound check comes before the unchecked operator[] below.
      ASSERT_LE(cell, PinyinSyllableCount);
      EXPECT_FALSE(PinyinSyllables[cell].empty());
    }
  }
}

// Entries 0 and 394 are the only empty slots. Every other entry has one to six lowercase letters
// and appears once. Exactly three entries have six letters, and exactly five have one.
TEST(PinyinSyllableList, EntriesAreToneFreeLowercaseSyllables) {
  ASSERT_EQ(PinyinSyllables.size(), 406u);
  EXPECT_EQ(PinyinSyllables[0], "");
  EXPECT_EQ(PinyinSyllables[394], "");
  std::set<std::string_view> seen;
  std::set<std::string_view> longest, oneLetter;
  for (std::size_t n = 1; n <= 405; ++n) {
    const std::string_view s = PinyinSyllables[n];
    if (n == 394) continue;
    SCOPED_TRACE(n);
    EXPECT_GE(s.size(), 1u);
    EXPECT_LE(s.size(), 6u);
    EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](char c) { return c >= 'a' && c <= 'z'; }));
    EXPECT_TRUE(seen.insert(s).second) << s << " twice";
    if (s.size() == 6) longest.insert(s);
    if (s.size() == 1) oneLetter.insert(s);
  }
  EXPECT_EQ(longest, (std::set<std::string_view>{"chuang", "shuang", "zhuang"}));
  EXPECT_EQ(oneLetter, (std::set<std::string_view>{"a", "e", "o", "m", "n"}));
  // Neither syllable is in the list, which is why the cells for 佛 and 给 hold entry 0.
  EXPECT_EQ(seen.count("fo"), 0u);
  EXPECT_EQ(seen.count("gei"), 0u);
}

// GetPinyin copies a syllable as one word: what follows the letters must be zero bytes,
// or they would show in the result.
TEST(PinyinSyllableList, EntriesArePaddedWithZeroBytes) {
  // Reads each entry's bytes past the view's end, up to the stride, so the entries must sit at a
  // fixed stride in one buffer. The size check leaves at least one zero byte after every syllable.
  for (std::size_t n = 0; n <= PinyinSyllableCount; ++n) {
    const std::string_view s = PinyinSyllables[n];
    ASSERT_LT(s.size(), PinyinSyllableStride) << n;
    for (std::size_t i = s.size(); i < PinyinSyllableStride; ++i) EXPECT_EQ(s.data()[i], '\0') << n << ' ' << i;
  }
}

// The index is numbered by this order: an entry moved or inserted would shift every
// syllable after it.
TEST(PinyinSyllableList, OrderIsAlphabeticalButForFourAndTheTail) {
  EXPECT_EQ(PinyinSyllables[85], "fou");
  EXPECT_EQ(PinyinSyllables[92], "ji");
  EXPECT_EQ(PinyinSyllables[127], "qiao");
  EXPECT_EQ(PinyinSyllables[220], "yao");
  std::string_view previous;
  // Apart from the four entries checked above, entries 1 to 393 must rise strictly. Since previous
  // starts empty, entry 1 must also be non-empty.
  for (std::size_t n = 1; n <= 393; ++n) {
    if (n == 85 || n == 92 || n == 127 || n == 220) continue;
    EXPECT_LT(previous, PinyinSyllables[n]) << n;
    previous = PinyinSyllables[n];
  }
  const std::string_view tail[] = {"ei", "m", "n", "dia", "cen", "nou", "jv", "qv", "xv", "lv", "nv"};
  // Entries 395 to 405 are appended after the empty slot 394 in this fixed order, outside the
  // alphabetical run.
  for (std::size_t i = 0; i < std::size(tail); ++i) EXPECT_EQ(PinyinSyllables[395 + i], tail[i]);
  EXPECT_EQ(PinyinSyllables[177], "lue");
  EXPECT_EQ(PinyinSyllables[219], "nue");
}

// The number each numbered symbol stands for, from its code point.
std::string NumberOf(char32_t cp) {
  struct Run {
    char32_t first;
    int count;
  };
  // Small Roman, full stop, parentheses, circled, parenthesised ideographs, Roman.
  const Run runs[] = {{0x2170, 10}, {0x2488, 20}, {0x2474, 20}, {0x2460, 10}, {0x3220, 10}, {0x2160, 12}};
  // Each run maps its code points to 1 through its count. For example, U+2462 gives 0x2462 -
  // 0x2460 + 1 = 3, and U+216B gives 12. Any other code point gives "".
  for (const Run& r : runs)
    if (cp >= r.first && cp < r.first + static_cast<char32_t>(r.count)) return std::to_string(cp - r.first + 1);
  return "";
}

TEST(NumeralRow, MatchesTheCodePointsOfCodePage936) {
  // NumeralTable holds one string per trail from 0xA1 to 0xFE.
  ASSERT_EQ(NumeralTable.size(), 94u);
  int numbered = 0;
  for (unsigned trail = 0xA1; trail <= 0xFE; ++trail) {
    SCOPED_TRACE(::testing::Message() << "A2" << std::hex << trail);
    const std::optional<char32_t> cp = GbkPairCodePoint(0xA2, static_cast<unsigned char>(trail));
    const std::string expected = cp ? NumberOf(*cp) : "";
    numbered += !expected.empty();
    EXPECT_EQ(NumeralTable[trail - 0xA1], expected);
    // Numbers are whole under any options, and an empty cell is never marked.
    for (std::int32_t options : {0, 7}) EXPECT_EQ(GetPinyin(Pair(0xA2, trail), options, 100), expected);
  }
  // The runs add up to 10 + 20 + 20 + 10 + 10 + 12 = 82, so every run must be present in row A2.
  EXPECT_EQ(numbered, 82);
}

TEST(GreekRow, MatchesTheLettersOfCodePage936) {
  // Capital letters in code point order; U+03A2 is unassigned.
  const std::map<char32_t, std::string> latin = {
      {0x391, "A"}, {0x392, "B"},  {0x393, "G"},  {0x394, "D"},  {0x395, "E"},  {0x396, "Z"},
      {0x397, "E"}, {0x398, "TH"}, {0x399, "I"},  {0x39A, "K"},  {0x39B, "L"},  {0x39C, "M"},
      {0x39D, "N"}, {0x39E, "X"},  {0x39F, "O"},  {0x3A0, "P"},  {0x3A1, "R"},  {0x3A3, "S"},
      {0x3A4, "T"}, {0x3A5, "U"},  {0x3A6, "PH"}, {0x3A7, "KH"}, {0x3A8, "PS"}, {0x3A9, "O"},
  };
  ASSERT_EQ(GreekTable.size(), 24u);
  int letters = 0;
  for (unsigned trail = 0xA1; trail <= 0xFE; ++trail) {
    SCOPED_TRACE(::testing::Message() << "A6" << std::hex << trail);
    const std::optional<char32_t> cp = GbkPairCodePoint(0xA6, static_cast<unsigned char>(trail));
    std::string expected = "?";
    // A small letter is mapped through its capital, 0x20 below. For example, U+03B1 - 0x20 =
    // U+0391 gives "A". The final sigma is skipped because U+03C2 - 0x20 falls on the unassigned
    // U+03A2.
    if (cp && *cp >= 0x391 && *cp <= 0x3A9)
      expected = latin.at(*cp);
    else if (cp && *cp >= 0x3B1 && *cp <= 0x3C9 && *cp != 0x3C2)
      expected = latin.at(*cp - 0x20);
    letters += expected != "?";
    EXPECT_EQ(GetPinyin(Pair(0xA6, trail), pyMarkMissing, 100), expected);
  }
  // 24 capitals plus 24 small letters; every other cell in row A6 must give "?".
  EXPECT_EQ(letters, 48);
}

TEST(FullWidthRow, GivesTheAsciiOfCodePage936) {
  int others = 0;
  for (unsigned trail = 0xA1; trail <= 0xFE; ++trail) {
    SCOPED_TRACE(::testing::Message() << "A3" << std::hex << trail);
    const std::optional<char32_t> cp = GbkPairCodePoint(0xA3, static_cast<unsigned char>(trail));
    ASSERT_TRUE(cp.has_value());
    char ascii = 0;
    // Full-width forms sit 0xFEE0 above their ASCII characters. For example, U+FF21 - 0xFEE0 =
    // 0x41, which is 'A'.
    if (*cp >= 0xFF01 && *cp <= 0xFF5E) {
      ascii = static_cast<char>(*cp - 0xFEE0);
    } else {
      // The yen and macron signs stand where ASCII has $ and ~.
      ++others;
      ascii = *cp == 0xFFE5 ? '$' : *cp == 0xFFE3 ? '~' : '\0';
    }
    const bool alnum =
        (ascii >= '0' && ascii <= '9') || (ascii >= 'A' && ascii <= 'Z') || (ascii >= 'a' && ascii <= 'z');
    EXPECT_EQ(GetPinyin(Pair(0xA3, trail), pyKeepOthers, 100), std::string(1, ascii));
    // pyMarkMissing keeps only digits and letters. Punctuation gives an empty string rather than
    // "?".
    EXPECT_EQ(GetPinyin(Pair(0xA3, trail), pyMarkMissing, 100), alnum ? std::string(1, ascii) : "");
  }
  EXPECT_EQ(others, 2);
}

}  // namespace
