/*
 * Checks the conversions between UTF-8 and GBK in both directions. Short strings, ASCII-only and
 * empty ones included, must round-trip exactly. Single characters from across the GBK table must
 * map to their known two-byte codes and back. Input that cannot be converted must vanish from the
 * output while its neighbours stay.
 */
#include "Gbk.h"

#include <gtest/gtest.h>

namespace {
// The same text in both encodings, the GBK side as raw bytes compared as a std::string, so ASCII
// must pass through unchanged.
struct TGbkCase {
  const char* Utf8;
  const char* Gbk;
};

class GbkRoundTrip : public testing::TestWithParam<TGbkCase> {};

// Each direction is checked on its own, so a converter that is wrong both ways cannot hide behind
// a round trip.
TEST_P(GbkRoundTrip, ConvertsBothWays) {
  EXPECT_EQ(Utf8ToGbk(GetParam().Utf8), GetParam().Gbk);
  EXPECT_EQ(GbkToUtf8(GetParam().Gbk), GetParam().Utf8);
}

INSTANTIATE_TEST_SUITE_P(Cases, GbkRoundTrip,
                         testing::Values(TGbkCase{"猛虎.jpg", "\xC3\xCD\xBB\xA2.jpg"}, TGbkCase{"abc 123", "abc 123"},
                                         TGbkCase{"文件格式不对！",
                                                  "\xCE\xC4\xBC\xFE\xB8\xF1\xCA\xBD\xB2\xBB\xB6\xD4\xA3\xA1"},
                                         TGbkCase{"", ""}));

// Characters at their places in the GBK table, from every region: GB2312's symbols, Greek,
// Cyrillic, pinyin, bopomofo, box drawing and its first and last ideographs, and GBK's own
// extensions below and above it. An independent reference for the system's code page 936.
struct TKnownPair {
  const char* Utf8;
  // The character's two GBK bytes, lead first. The trail bytes here include values below 0xA1,
  // such as 0x40, that GBK's extensions use.
  unsigned Lead, Trail;
};
void PrintTo(const TKnownPair& P, std::ostream* Os) { *Os << P.Utf8; }

class GbkKnownPair : public testing::TestWithParam<TKnownPair> {};

TEST_P(GbkKnownPair, SitsAtItsPlaceInTheTable) {
  // The bytes go through char so the pair compares byte for byte with the converter's std::string
  // output.
  const std::string Pair{static_cast<char>(GetParam().Lead), static_cast<char>(GetParam().Trail)};
  EXPECT_EQ(Utf8ToGbk(GetParam().Utf8), Pair);
  EXPECT_EQ(GbkToUtf8(Pair), GetParam().Utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Table, GbkKnownPair,
    testing::Values(TKnownPair{"啊", 0xB0, 0xA1}, TKnownPair{"阿", 0xB0, 0xA2}, TKnownPair{"齄", 0xF7, 0xFE},
                    TKnownPair{"丂", 0x81, 0x40}, TKnownPair{"中", 0xD6, 0xD0}, TKnownPair{"国", 0xB9, 0xFA},
                    TKnownPair{"猛", 0xC3, 0xCD}, TKnownPair{"虎", 0xBB, 0xA2}, TKnownPair{"龍", 0xFD, 0x88},
                    TKnownPair{"鑫", 0xF6, 0xCE}, TKnownPair{"堃", 0x88, 0xD2}, TKnownPair{"〇", 0xA9, 0x96},
                    TKnownPair{"ａ", 0xA3, 0xE1}, TKnownPair{"Ｚ", 0xA3, 0xDA}, TKnownPair{"、", 0xA1, 0xA2},
                    TKnownPair{"。", 0xA1, 0xA3}, TKnownPair{"「", 0xA1, 0xB8}, TKnownPair{"」", 0xA1, 0xB9},
                    TKnownPair{"￥", 0xA3, 0xA4}, TKnownPair{"①", 0xA2, 0xD9}, TKnownPair{"㈠", 0xA2, 0xE5},
                    TKnownPair{"ⅰ", 0xA2, 0xA1}, TKnownPair{"Α", 0xA6, 0xA1}, TKnownPair{"ω", 0xA6, 0xD8},
                    TKnownPair{"А", 0xA7, 0xA1}, TKnownPair{"я", 0xA7, 0xF1}, TKnownPair{"ā", 0xA8, 0xA1},
                    TKnownPair{"ǖ", 0xA8, 0xB5}, TKnownPair{"ㄅ", 0xA8, 0xC5}, TKnownPair{"─", 0xA9, 0xA4},
                    TKnownPair{"╋", 0xA9, 0xEF}, TKnownPair{"兀", 0xD8, 0xA3}, TKnownPair{"亍", 0xD8, 0xA1},
                    TKnownPair{"乂", 0x81, 0x56}, TKnownPair{"龘", 0xFD, 0x93}, TKnownPair{"瑬", 0xAC, 0x96},
                    TKnownPair{"珡", 0xAB, 0x8F}));

TEST(Gbk, WhatCannotBeConvertedIsDropped) {
  EXPECT_EQ(Utf8ToGbk("a\xF0\x9F\x98\x80"
                      "b"),
            "ab");  // an emoji has no GBK code
  EXPECT_EQ(Utf8ToGbk("a\xFF"
                      "b\xC3"),
            "ab");                     // malformed and cut-off UTF-8
  EXPECT_EQ(GbkToUtf8("a\xC3"), "a");  // a lead byte without its trail
  // Both 0xFF bytes disappear, and the b after them survives.
  EXPECT_EQ(GbkToUtf8("\xFF\xFF"
                      "b"),
            "b");
}
}  // namespace
