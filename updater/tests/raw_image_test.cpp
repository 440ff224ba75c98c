/*
 * Tests the /proc/mtd parser and raw_image_write against FakePhone, a temporary directory laid out
 * like the phone's /proc/mtd, device nodes and sdcard. The table tests check that only exact
 * partition names match and that broken lines are skipped. The write tests check where the image
 * lands, that the whole partition is backed up to numbered files before every write, and that each
 * refusal leaves the device untouched. They also check that every refusal names its cause in
 * err.text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>

#include "mtd_abi.h"
#include "raw_image.h"
#include "small_card.h"
#include "temp_file.h"

#if __has_include(<mtd/mtd-abi.h>)
#include <mtd/mtd-abi.h>
// The numbers spelled out for the phone's build must be the kernel's own.
static_assert(UPDATER_MEMGETINFO == MEMGETINFO);
// These checks only compile where the kernel header exists; they tie the numbers and the struct
// layout written out for the phone's build to the kernel's.
static_assert(UPDATER_MEMERASE == MEMERASE);
static_assert(UPDATER_MEMGETBADBLOCK == MEMGETBADBLOCK);
static_assert(UPDATER_MEMSETBADBLOCK == MEMSETBADBLOCK);
static_assert(sizeof(updater_mtd_info) == sizeof(mtd_info_user));
static_assert(offsetof(updater_mtd_info, erasesize) == offsetof(mtd_info_user, erasesize));
#endif

namespace {

// The names around "logo" cover a suffix ("logo2"), a prefix ("blogo") and an embedded space ("log
// o"), and "logo" sits at the two-digit index 12.
const char kTable[] = "dev:    size   erasesize  name\n"
                      "mtd0: 00500000 00020000 \"boot\"\n"
                      "mtd1: 00040000 00020000 \"logo2\"\n"
                      "mtd2: 00040000 00020000 \"blogo\"\n"
                      "mtd12: 00040000 00020000 \"logo\"\n"
                      "mtd13: 00800000 00020000 \"log o\"\n";

// found is 1 when the name must match; index and size are only checked then.
struct Lookup {
    const char *name;
    int found;
    unsigned index;
    uint32_t size;
};

// GoogleTest uses this to print the parameter, so a failure shows the name being looked up.
void PrintTo(const Lookup &l, std::ostream *os)
{
    *os << '"' << l.name << '"';
}

class MtdTable : public testing::TestWithParam<Lookup> {};

TEST_P(MtdTable, FindsExactNamesOnly)
{
    mtd_partition_info info{};
    // sizeof - 1 drops the terminating NUL, so the parser gets exactly the table's bytes.
    int rc = mtd_find_partition(kTable, sizeof kTable - 1, GetParam().name, &info);
    ASSERT_EQ(rc == 0, GetParam().found == 1);
    if (rc == 0) {
        EXPECT_EQ(info.index, GetParam().index);
        EXPECT_EQ(info.size, GetParam().size);
        EXPECT_EQ(info.erase_size, 0x20000u);
    }
}

// "log" is a prefix of "logo", "Logo" differs only in case, "name" is a header column, and "" is
// the empty name; none of them may match.
INSTANTIATE_TEST_SUITE_P(RawImage, MtdTable,
                         testing::Values(Lookup{"logo", 1, 12, 0x40000},
                                         Lookup{"boot", 1, 0, 0x500000},
                                         Lookup{"log o", 1, 13, 0x800000}, Lookup{"log", 0, 0, 0},
                                         Lookup{"Logo", 0, 0, 0}, Lookup{"name", 0, 0, 0},
                                         Lookup{"", 0, 0, 0}));

TEST(RawImage, MalformedTableLinesAreIgnored)
{
    // Each line but the last breaks one rule: no number, no colon, a size that is not hex, a size
    // of nine hex digits that overflows 32 bits, and an unclosed quote. Only mtd5 is valid, so
    // index 5 is expected.
    const char table[] = "mtd: 00040000 00020000 \"logo\"\n"
                         "mtd1 00040000 00020000 \"logo\"\n"
                         "mtd2: zz 00020000 \"logo\"\n"
                         "mtd3: 100000000 00020000 \"logo\"\n"
                         "mtd4: 00040000 00020000 \"logo\n"
                         "mtd5: 00040000 00020000 \"logo\""; // no line end: still read
    mtd_partition_info info{};
    ASSERT_EQ(mtd_find_partition(table, sizeof table - 1, "logo", &info), 0);
    EXPECT_EQ(info.index, 5u);
}

// A file system that looks like the phone's: a /proc/mtd and plain files as devices.
class FakePhone {
public:
    // The default 0x40000 is two 0x20000 erase blocks. The device is filled with 0x33 rather than
    // 0xFF, so any byte left unwritten is easy to tell apart.
    explicit FakePhone(uint32_t logoSize = 0x40000, bool flat = false)
    {
        std::filesystem::create_directories(dir_.path() / "dev/mtd");
        writeFile(dir_.file("mtd"), "dev:    size   erasesize  name\n"
                                    "mtd0: 00040000 00020000 \"boot\"\n"
                                    "mtd3: " +
                                        hex(logoSize) + " 00020000 \"logo\"\n");
        // The flat layout puts the node at dev/mtd3, found through the prefix dev/mtd plus the
        // index. The nested one is at dev/mtd/mtd3, found through dev/mtd/mtd.
        device_ = flat ? dir_.file("dev/mtd3") : dir_.file("dev/mtd/mtd3");
        writeFile(device_, std::vector<uint8_t>(logoSize, 0x33));
        proc_ = dir_.file("mtd");
        nested_ = dir_.file("dev/mtd/mtd");
        flat_ = dir_.file("dev/mtd");
        places_ = mtd_places{proc_.c_str(), {nested_.c_str(), flat_.c_str()}};
        std::filesystem::create_directories(dir_.path() / "sdcard");
        card_ = dir_.file("sdcard");
        // Only the card directory is given; the other three fields are null.
        backup_ = backup_target{card_.c_str(), nullptr, nullptr, nullptr};
    }

    const backup_target *backup() const { return &backup_; }
    std::string backupFile(const std::string &name) const
    {
        // BACKUP_DIR_NAME is a string literal joined to the slashes at compile time.
        return card_ + "/" BACKUP_DIR_NAME "/" + name;
    }
    std::vector<std::string> backups() const
    {
        std::vector<std::string> names;
        std::error_code ec;
        // With the error_code form, a missing backup directory gives an empty list instead of an
        // exception.
        for (auto &e : std::filesystem::directory_iterator(card_ + "/" BACKUP_DIR_NAME, ec))
            names.push_back(e.path().filename().string());
        // Sorted because directory_iterator has no fixed order.
        std::sort(names.begin(), names.end());
        return names;
    }

    const mtd_places *places() const { return &places_; }
    std::vector<uint8_t> logo() const { return readFile(device_); }
    std::string image(const std::vector<uint8_t> &data) const
    {
        // Always the same file name, so each call replaces the previous image.
        writeFile(dir_.file("image.img"), data);
        return dir_.file("image.img");
    }

private:
    static std::string hex(uint32_t v)
    {
        char buf[16];
        snprintf(buf, sizeof buf, "%08x", v);
        return buf;
    }
    TempDir dir_;
    std::string device_, proc_, nested_, flat_, card_;
    mtd_places places_{};
    backup_target backup_{};
};

std::vector<uint8_t> noise(size_t n)
{
    // The fixed seed makes each call repeat the same bytes, so noise(200000) is a prefix of
    // noise(0x40000).
    std::mt19937 rng(21);
    std::vector<uint8_t> v(n);
    for (auto &b : v)
        b = static_cast<uint8_t>(rng());
    return v;
}

TEST(RawImage, PlainDeviceGetsTheImageFromOffsetZero)
{
    FakePhone phone;
    // 200000 is 0x30D40, so the write ends inside the second block and bytes from 200000 to
    // 0x40000 must keep their 0x33.
    auto data = noise(200000); // not a multiple of any chunk size
    upd_error err{};
    ASSERT_EQ(raw_image_write(phone.places(), phone.image(data).c_str(), "logo", phone.backup(),
                              nullptr, &err),
              0)
        << err.text;
    auto logo = phone.logo();
    ASSERT_EQ(logo.size(), 0x40000u);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), logo.begin()));
    EXPECT_TRUE(
        std::all_of(logo.begin() + 200000, logo.end(), [](uint8_t b) { return b == 0x33; }));
}

TEST(RawImage, PlainDeviceIsSavedWholeBeforeEachWrite)
{
    FakePhone phone;
    auto first = noise(200000), second = noise(0x40000);
    upd_error err{};
    ASSERT_EQ(raw_image_write(phone.places(), phone.image(first).c_str(), "logo", phone.backup(),
                              nullptr, &err),
              0)
        << err.text;
    auto afterFirst = phone.logo();
    ASSERT_EQ(raw_image_write(phone.places(), phone.image(second).c_str(), "logo", phone.backup(),
                              nullptr, &err),
              0)
        << err.text;
    // The first backup holds the original 0x33 device, all 0x40000 bytes and not just the image's
    // length. The second holds what the first write left.
    EXPECT_EQ(phone.backups(), (std::vector<std::string>{"logo-0001.img", "logo-0002.img"}));
    EXPECT_EQ(readFile(phone.backupFile("logo-0001.img")), std::vector<uint8_t>(0x40000, 0x33));
    EXPECT_EQ(readFile(phone.backupFile("logo-0002.img")), afterFirst);
    EXPECT_EQ(phone.logo(), second);
}

TEST(RawImage, FullCardLeavesThePlainDeviceAlone)
{
    // skipped() is non-empty when the small card cannot be set up here, and the test is skipped.
    SmallCard card(false, false);
    if (!card.skipped().empty())
        GTEST_SKIP() << card.skipped();
    FakePhone phone;
    backup_target target{card.path().c_str(), nullptr, nullptr, nullptr};
    upd_error err{};
    EXPECT_NE(raw_image_write(phone.places(), phone.image(noise(1000)).c_str(), "logo", &target,
                              nullptr, &err),
              0);
    const std::string expected = "Backup failed: cannot write " + card.path() +
                                 "/u830logo-backup/logo-0001.img: No space left on device.\n"
                                 "Nothing was written; the phone is unchanged.";
    EXPECT_EQ(std::string(err.text), expected);
    EXPECT_EQ(phone.logo(), std::vector<uint8_t>(0x40000, 0x33));
    // A failed backup must not leave its directory behind on the card.
    EXPECT_FALSE(std::filesystem::exists(card.path() + "/u830logo-backup"));
}

TEST(RawImage, FlatDeviceNamesAreFound)
{
    FakePhone phone(0x40000, true);
    auto data = noise(0x40000);
    upd_error err{};
    ASSERT_EQ(raw_image_write(phone.places(), phone.image(data).c_str(), "logo", phone.backup(),
                              nullptr, &err),
              0)
        << err.text;
    EXPECT_EQ(phone.logo(), data);
}

TEST(RawImage, ImageLargerThanThePartitionLeavesItAlone)
{
    // A one-block partition of 0x20000 and an image one byte larger.
    FakePhone phone(0x20000);
    upd_error err{};
    EXPECT_NE(raw_image_write(phone.places(), phone.image(noise(0x20001)).c_str(), "logo",
                              phone.backup(), nullptr, &err),
              0);
    EXPECT_NE(std::string(err.text).find("larger than the partition \"logo\""), std::string::npos)
        << err.text;
    EXPECT_EQ(phone.logo(), std::vector<uint8_t>(0x20000, 0x33));
    EXPECT_TRUE(phone.backups().empty()) << "a backup for an image that is refused anyway";
}

TEST(RawImage, MissingPartitionIsNamed)
{
    FakePhone phone;
    upd_error err{};
    EXPECT_NE(raw_image_write(phone.places(), phone.image(noise(10)).c_str(), "splash",
                              phone.backup(), nullptr, &err),
              0);
    EXPECT_NE(std::string(err.text).find("no partition named \"splash\""), std::string::npos)
        << err.text;
}

TEST(RawImage, MissingImageIsNamed)
{
    FakePhone phone;
    upd_error err{};
    // The device must stay unchanged even though the image path cannot be opened.
    EXPECT_NE(raw_image_write(phone.places(), "/nonexistent/logo.img", "logo", phone.backup(),
                              nullptr, &err),
              0);
    EXPECT_NE(std::string(err.text).find("/nonexistent/logo.img"), std::string::npos) << err.text;
    EXPECT_EQ(phone.logo(), std::vector<uint8_t>(0x40000, 0x33));
}

} // namespace
