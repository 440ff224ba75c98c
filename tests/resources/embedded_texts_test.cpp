// The texts the program writes into every package: the version descriptions byte for byte,
// the readme line by line after decoding it from GBK (glibc's iconv; code page 936 on Windows).

#include "WebLinks.h"
#include "embedded_test_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using u830::test::readEmbedded;

// Built here from the lines as the phone's version file has them, independently of the
// generator: line, indent and text.
std::string versionText(const std::string& softwareVersion) {
  // The software version follows five spaces inside its quotes, as the manufacturer's name does.
  // The 248-byte total asserted below holds for the three four-character versions used here.
  const std::vector<std::string> lines = {
      R"(<?xml version="1.0" encoding="utf-8"?>)",
      "<version>",
      std::string(4, ' ') + R"(<software version="     )" + softwareVersion + R"("/>)",
      std::string(9, ' ') + "<device name=\"U830 \xE7\xAC\xAC\xE4\xB8\x80\xE5\xB1\x8F\"/>",
      std::string(3, ' ') + R"(<manufacturer name="     vemol"/>)",
      std::string(4, ' ') + R"(<wipe_data value="false"/>)",
      "",
      std::string(4, ' ') + R"(<build_time value="20111024.211837"/>)",
      "</version>",
  };
  std::string text;
  // Every line, the empty one and the last included, ends in a lone LF; the test below also
  // rejects any CR.
  for (const auto& line : lines) text += line + "\n";
  return text;
}

struct VersionCase {
  const char* name;
  const char* softwareVersion;
};

void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.name; }

class VersionDescription : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionDescription, HasExactBytes) {
  const std::string expected = versionText(GetParam().softwareVersion);
  // Guards the hand-built text itself, so a size mismatch points here rather than at the embedded
  // file.
  ASSERT_EQ(expected.size(), 248u);
  const std::string actual = readEmbedded(GetParam().name);
  EXPECT_EQ(actual.size(), 248u);
  EXPECT_EQ(actual, expected);
  EXPECT_EQ(actual.find('\r'), std::string::npos);
  // Compares the first three bytes, so a UTF-8 byte-order mark before the XML declaration fails
  // here.
  EXPECT_NE(actual.substr(0, 3), "\xEF\xBB\xBF") << "no byte-order mark";
}

INSTANTIATE_TEST_SUITE_P(Capacities, VersionDescription,
                         ::testing::Values(VersionCase{"VERSION128", "128k"}, VersionCase{"VERSION160", "160k"},
                                           VersionCase{"VERSION256", "256K"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Reads key=value lines. A line with no '=' is skipped, the key ends at the first '=', and a
// repeated key keeps its last value. A missing file gives an empty map, which the callers catch
// through count() or size().
std::map<std::string, std::string> readWeblinks() {
  std::ifstream in(U830_WEBLINKS_FILE);
  std::map<std::string, std::string> links;
  std::string line;
  while (std::getline(in, line)) {
    const auto eq = line.find('=');
    if (eq != std::string::npos) links[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return links;
}

using u830::test::gbkToUtf8;

// Splits on CR LF only, so a lone LF stays inside a line. Text with n separators gives n + 1
// pieces: "a\r\nb" gives {"a", "b"}, "a\r\n" gives {"a", ""}, and "" gives {""}.
std::vector<std::string> splitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const auto end = text.find("\r\n", start);
    lines.push_back(text.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) return lines;
    start = end + 2;
  }
}

TEST(Readme, HasTheThirtyTwoLinesInGbkWithCrLfBetweenThem) {
  const auto links = readWeblinks();
  // Both addresses appear as whole lines of the readme; at() below would throw if either key were
  // absent.
  ASSERT_TRUE(links.count("README_BIN_URL") && links.count("README_LIST_URL"));

  // The lines as UTF-8 source text; the file holds them in GBK.
  const std::vector<std::string> expected = {
      "本文件名显示的第一屏要求的内部空间版本",
      "",
      "128K 说明要求手机第一屏存储空间为128k；适合大部分人手机。",
      "     以后刷bin时可一用中兴880及酷派8810刷机软件；",
      "160K 说明要求手机第一屏存储空间为160k；",
      "     需要刷过一次我的只刷底层Bin（2012.07.14及后面的版本）。",
      "     以后刷bin时可一用中兴880及酷派8810刷机软件；",
      "256K 说明要求手机第一屏存储空间为256k；",
      "     需要刷过一次我的只刷底层Bin（2012.07.14及后面的版本）。",
      "     以后刷bin时能用酷派8810刷机软件，而不能用u880刷机软件（因为显示不出imei号码及版本）；",
      "     (刷Bin之前换成小规格图片后，就可以用中兴880刷机软件了。)",
      "",
      "手机内部存储空间大的可以使用小图片，",
      "反之不行，那样会只显示部分图片。",
      "",
      "备注：使用了256k版本的图片后，以后刷Bin的时候，u880的刷机软件不能用，你可以使用酷派8810的刷机软件；",
      "      但是只要你能在刷Bin之前换了其他小版本的图片，就能使用u880的刷机软件；",
      "",
      std::string(26, '='),
      "",
      "大部分人的手机内部存储开机第一屏图片的空间分配了128K；",
      "最大可使用256K，需要刷一次只刷底层的bin，修改下此参数；",
      "极少数人的13k空间的手机，只能显示图片的 13k部分，更需要刷这个个只刷底层的bin",
      "否则只能使用原版G3这样及简单的图片。",
      "",
      "这个bin，不会破坏手机已有软件系统",
      "",
      "该bin下载地址：",
      links.at("README_BIN_URL"),
      "",
      "我的所有资源：",
      links.at("README_LIST_URL"),
  };

  const std::string raw = readEmbedded("README");
  ASSERT_FALSE(raw.empty());
  // With 31 separators and no line end after the last line, the text splits into exactly the 32
  // expected lines.
  EXPECT_NE(raw.substr(raw.size() - 1), "\n") << "no line end after the last line";
  // Every LF belongs to a CR LF pair and every CR to one.
  size_t crs = 0, lfs = 0;
  // This loop flags only a lone CR; a lone LF is ruled out because the CR and LF counts must be
  // equal and each CR must be followed by an LF.
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r') {
      ++crs;
      EXPECT_TRUE(i + 1 < raw.size() && raw[i + 1] == '\n') << "lone CR at " << i;
    } else if (raw[i] == '\n') {
      ++lfs;
    }
  }
  EXPECT_EQ(crs, 31u);
  EXPECT_EQ(lfs, 31u);

  // Decoding comes before splitting; CR and LF never occur inside a GBK double-byte character, so
  // the split points stay where they were.
  const auto lines = splitCrLf(gbkToUtf8(raw));
  ASSERT_EQ(lines.size(), expected.size());
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;

  // Full-width punctuation is double-byte GBK, e.g. "，" is A3 AC.
  EXPECT_NE(raw.find("\xA3\xAC"), std::string::npos);
}

TEST(WebLinks, HeaderHoldsTheAddressesOfWeblinksTxt) {
  const auto links = readWeblinks();
  // Exactly five keys: the three page addresses must match the header's constants, and the readme
  // test relies on two more.
  ASSERT_EQ(links.size(), 5u);
  EXPECT_EQ(std::string(kForumThreadUrl), links.at("FORUM_THREAD_URL"));
  EXPECT_EQ(std::string(kForumPostUrl), links.at("FORUM_POST_URL"));
  EXPECT_EQ(std::string(kDownloadListUrl), links.at("DOWNLOAD_LIST_URL"));
  // rfind from position 0 checks only for a prefix, so every address must start with the same
  // fixed site.
  for (const auto& [key, url] : links) EXPECT_EQ(url.rfind("https://example.org/", 0), 0u) << key;
}

}  // namespace
