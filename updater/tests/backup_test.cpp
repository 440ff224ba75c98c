/*
 * Tests the backup that flash_backup_and_write takes before it writes a raw image to a simulated
 * NAND partition named "logo". Each test builds an OldPhone, whose partition an earlier
 * flash_write_image filled and whose operation log was then cleared. It also builds a Card, whose
 * save callback records what the updater reports. The tests check the dump's file name and
 * contents, and that the save happened before the flash changed. They also check that each card,
 * read or read-back failure leaves the flash only read and leaves no partial file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "backup.h"
#include "nand_sim.h"
#include "raw_image.h"
#include "small_card.h"
#include "temp_file.h"

namespace {

constexpr uint32_t kBlock = 16384;
constexpr uint32_t kPage = 2048;
constexpr uint8_t kFill = 0x00;
// Each card failure must end its error text with this suffix; the test compares the last
// kUnchanged.size() characters of err.text with it.
const std::string kUnchanged = ".\nNothing was written; the phone is unchanged.";

// A fixed seed gives the same bytes every time, so two OldPhones built with the same arguments
// hold identical old images.
std::vector<uint8_t> noise(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (auto &b : v)
        b = static_cast<uint8_t>(rng());
    return v;
}

// The partition as the writer sees it: its good blocks in order.
std::vector<uint8_t> goodBlocks(const NandSim &nand, uint32_t blocks)
{
    // Only blocks outside nand.bad are joined, so the result has (blocks − bad) × kBlock bytes:
    // for 8 blocks with 3 bad, 5 × 16384 = 81920.
    std::vector<uint8_t> out;
    for (uint32_t b = 0; b < blocks; b++)
        if (!nand.bad.count(b)) {
            auto data = nand.block(b);
            out.insert(out.end(), data.begin(), data.end());
        }
    return out;
}

// A NAND partition that an earlier install filled, around factory bad blocks.
struct OldPhone {
    OldPhone(uint32_t blocks, std::set<uint32_t> bad)
        : blocks(blocks), nand(blocks, kBlock, kPage, kFill)
    {
        nand.bad = std::move(bad);
        // The old image is 5000 bytes short of the good space, so its last good block ends in the
        // writer's padding, and a dump is expected in whole blocks rather than in the old image's
        // length.
        MemoryImage old(noise((blocks - nand.bad.size()) * kBlock - 5000, 40));
        image_source src = old.source();
        flash_partition part = nand.partition();
        upd_error err{};
        if (flash_write_image(&part, &src, nullptr, &err) != 0)
            throw std::runtime_error(err.text);
        // The snapshot is taken after the old image was written; clearing the log next lets
        // flashOnlyRead judge only what later calls do.
        before = nand.contents();
        nand.log.clear();
    }
    bool flashOnlyRead() const
    {
        // rfind(prefix, 0) == 0 is a starts-with test: reads and bad-block checks are allowed,
        // while any erase, write or mark entry makes this false.
        return std::none_of(nand.log.begin(), nand.log.end(), [](const std::string &l) {
            return l.rfind("erase", 0) == 0 || l.rfind("write", 0) == 0 || l.rfind("mark", 0) == 0;
        });
    }
    uint32_t blocks;
    NandSim nand;
    std::vector<uint8_t> before;
};

// What the updater is told, and a chance to change the file before it is read back.
struct Card {
    explicit Card(std::string dir) : dir(std::move(dir))
    {
        // The lambda captures nothing so that it converts to the C callback, and it reaches the
        // Card through ctx. Each save records "partition path". When nand is set, it also copies
        // the flash at that moment, so a test can prove the backup was saved before anything was
        // erased. Any further hook is left null here; BackupReadBack assigns before_check itself.
        target = backup_target{this->dir.c_str(), this,
                               [](void *ctx, const char *partition, const char *path) {
                                   auto *c = static_cast<Card *>(ctx);
                                   c->saved.push_back(std::string(partition) + " " + path);
                                   if (c->nand)
                                       c->contentsWhenSaved = c->nand->contents();
                               },
                               nullptr};
    }
    // BACKUP_DIR_NAME is joined to "/" by string-literal concatenation, so it must be a literal.
    std::string folder() const { return dir + "/" BACKUP_DIR_NAME; }
    std::vector<std::string> files() const
    {
        std::vector<std::string> names;
        // The error_code overload turns a missing folder into an empty list instead of an
        // exception, which the failure tests rely on; sorting makes the list comparable.
        std::error_code ec;
        for (auto &e : std::filesystem::directory_iterator(folder(), ec))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string dir;
    backup_target target{};
    std::vector<std::string> saved;
    const NandSim *nand = nullptr;
    std::vector<uint8_t> contentsWhenSaved;
};

// Every backup test uses the partition name "logo", hence the logo-NNNN.img names below.
int backupAndWrite(OldPhone &phone, const Card &card, const std::vector<uint8_t> &image,
                   upd_error &err)
{
    MemoryImage img(image);
    image_source src = img.source();
    flash_partition part = phone.nand.partition();
    return flash_backup_and_write(&part, "logo", &card.target, &src, nullptr, &err);
}

TEST(Backup, NandDumpIsTheGoodBlocksAsTheyWereAndWritesBackWhereItCameFrom)
{
    // The good blocks are 0, 2, 3, 6 and 7, so the dump must be 5 × 16384 bytes. The image of
    // three blocks plus 100 bytes needs four chunks and lands in blocks 0, 2, 3 and 6.
    OldPhone phone(8, {1, 4, 5});
    TempDir dir;
    Card card(dir.path().string());
    card.nand = &phone.nand;
    auto image = noise(3 * kBlock + 100, 41);
    upd_error err{};
    ASSERT_EQ(backupAndWrite(phone, card, image, err), 0) << err.text;

    ASSERT_EQ(card.files(), std::vector<std::string>{"logo-0001.img"});
    const std::string file = card.folder() + "/logo-0001.img";
    EXPECT_EQ(card.saved, std::vector<std::string>{"logo " + file});
    EXPECT_TRUE(card.contentsWhenSaved == phone.before)
        << "the flash changed before the backup was saved";
    std::vector<uint8_t> expected;
    for (uint32_t b : {0u, 2u, 3u, 6u, 7u}) {
        auto begin = phone.before.begin() + static_cast<long>(b) * kBlock;
        expected.insert(expected.end(), begin, begin + kBlock);
    }
    auto dump = readFile(file);
    EXPECT_EQ(dump.size(), 5u * kBlock);
    EXPECT_TRUE(dump == expected) << "the dump is not the good blocks in order";
    // Only the image's length is compared, because the rest of the written space holds padding and
    // erased blocks.
    auto written = goodBlocks(phone.nand, phone.blocks);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), written.begin()))
        << "the new image was not written";

    // The dump, written back by the same writer, gives the partition as it was.
    MemoryImage back(dump);
    image_source src = back.source();
    flash_partition part = phone.nand.partition();
    ASSERT_EQ(flash_write_image(&part, &src, nullptr, &err), 0) << err.text;
    // This works because the dump covers every good block exactly, so the same writer puts each
    // block back where it was read, and bad blocks are never touched.
    EXPECT_TRUE(phone.nand.contents() == phone.before);
}

TEST(Backup, EachWriteAddsTheNextNumberAndKeepsTheEarlierOnes)
{
    OldPhone phone(4, {2});
    TempDir dir;
    Card card(dir.path().string());
    // The second backup is taken after the first write. Backup 2 therefore holds the first image's
    // layout, while backup 1 holds the old image, rebuilt here by a fresh OldPhone from the same
    // seed.
    auto first = noise(kBlock, 42), second = noise(2 * kBlock, 43);
    upd_error err{};
    ASSERT_EQ(backupAndWrite(phone, card, first, err), 0) << err.text;
    auto afterFirst = goodBlocks(phone.nand, phone.blocks);
    ASSERT_EQ(backupAndWrite(phone, card, second, err), 0) << err.text;
    EXPECT_EQ(card.files(), (std::vector<std::string>{"logo-0001.img", "logo-0002.img"}));
    EXPECT_TRUE(readFile(card.folder() + "/logo-0001.img") == goodBlocks(OldPhone(4, {2}).nand, 4));
    EXPECT_TRUE(readFile(card.folder() + "/logo-0002.img") == afterFirst);
}

struct Numbering {
    const char *label;
    std::vector<std::string> existing;
    const char *next;
};

void PrintTo(const Numbering &c, std::ostream *os)
{
    *os << c.label;
}

class BackupNumbering : public testing::TestWithParam<Numbering> {};

TEST_P(BackupNumbering, TakesTheNumberAfterTheHighestAndReplacesNothing)
{
    // With two blocks and none bad, the dump equals the whole partition, which is why it is
    // compared with phone.before.
    OldPhone phone(2, {});
    TempDir dir;
    Card card(dir.path().string());
    std::filesystem::create_directories(card.folder());
    // Each existing file gets its own text, so the loop below can prove that none was overwritten.
    for (auto &name : GetParam().existing)
        writeFile(card.folder() + "/" + name, "earlier " + name);
    upd_error err{};
    ASSERT_EQ(backupAndWrite(phone, card, noise(100, 44), err), 0) << err.text;
    EXPECT_EQ(card.saved,
              std::vector<std::string>{"logo " + card.folder() + "/" + GetParam().next});
    EXPECT_TRUE(readFile(card.folder() + "/" + GetParam().next) == phone.before);
    for (auto &name : GetParam().existing) {
        auto data = readFile(card.folder() + "/" + name);
        EXPECT_EQ(std::string(data.begin(), data.end()), "earlier " + name);
    }
}

// The next number follows the highest match whatever the gaps, matching ignores letter case, and
// the number may grow past four digits. Names with another extension, another prefix, or an empty
// or non-digit number are ignored, so the last case starts at 0001.
INSTANTIATE_TEST_SUITE_P(
    Backup, BackupNumbering,
    testing::Values(
        Numbering{"First", {}, "logo-0001.img"},
        Numbering{"AfterAnEarlierOne", {"logo-0001.img"}, "logo-0002.img"},
        Numbering{
            "AfterTheHighestEvenWithGaps", {"logo-0002.img", "logo-0005.img"}, "logo-0006.img"},
        Numbering{"LetterCaseAsOnFat", {"LOGO-0007.IMG"}, "logo-0008.img"},
        Numbering{"PastFourDigits", {"logo-9999.img"}, "logo-10000.img"},
        Numbering{"OtherNamesDoNotCount",
                  {"logo-0009.bin", "boot-0010.img", "logo-.img", "logo-12a.img", "xlogo-0011.img"},
                  "logo-0001.img"}),
    [](const testing::TestParamInfo<Numbering> &info) { return std::string(info.param.label); });

struct CardFault {
    const char *label;
    bool readOnly, folderBefore;
    const char *reason;
};

void PrintTo(const CardFault &c, std::ostream *os)
{
    *os << c.label;
}

class BackupOnABadCard : public testing::TestWithParam<CardFault> {};

// 7 good blocks of 16 KiB do not fit a 64 KiB card.
TEST_P(BackupOnABadCard, LeavesThePartitionAndTheCardAsTheyWere)
{
    const CardFault &c = GetParam();
    SmallCard small(c.readOnly, c.folderBefore);
    // SmallCard gives a reason when it cannot be prepared on this machine, and the case is then
    // skipped rather than failed.
    if (!small.skipped().empty())
        GTEST_SKIP() << small.skipped();
    OldPhone phone(8, {3});
    Card card(small.path());
    upd_error err{};
    // Card failures return RAW_IMAGE_NOT_WRITTEN, distinct from the -1 seen when the image itself
    // is too large.
    EXPECT_EQ(backupAndWrite(phone, card, noise(kBlock, 45), err), RAW_IMAGE_NOT_WRITTEN);
    const std::string text = err.text;
    EXPECT_EQ(text.rfind("Backup failed: ", 0), 0u) << text;
    EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    // std::min keeps the start index from wrapping around when the text is shorter than the
    // suffix.
    EXPECT_EQ(text.substr(text.size() - std::min(text.size(), kUnchanged.size())), kUnchanged)
        << text;
    EXPECT_TRUE(phone.flashOnlyRead());
    EXPECT_TRUE(phone.nand.contents() == phone.before);
    EXPECT_TRUE(card.saved.empty());
    EXPECT_TRUE(card.files().empty()) << "a partial backup was left";
    // The folder must exist afterwards exactly when it existed before, so one created for this
    // backup is removed again.
    EXPECT_EQ(std::filesystem::exists(card.folder()), c.folderBefore)
        << "the folder made for it was left";
}

// The reason depends on the folder: without it, a read-only card fails at creating it; with it,
// the system's read-only error is passed through.
INSTANTIATE_TEST_SUITE_P(
    Backup, BackupOnABadCard,
    testing::Values(CardFault{"FullCard", false, false, "No space left on device"},
                    CardFault{"FullCardWithTheFolder", false, true, "No space left on device"},
                    CardFault{"ReadOnlyCard", true, false, "cannot create the folder"},
                    CardFault{"ReadOnlyCardWithTheFolder", true, true, "Read-only file system"}),
    [](const testing::TestParamInfo<CardFault> &info) { return std::string(info.param.label); });

TEST(Backup, FolderNameTakenByAFileStopsTheWrite)
{
    OldPhone phone(2, {});
    TempDir dir;
    Card card(dir.path().string());
    // A plain file at the folder's path makes the backup fail with the system's "Not a directory"
    // text.
    writeFile(card.folder(), "not a folder");
    upd_error err{};
    EXPECT_EQ(backupAndWrite(phone, card, noise(100, 46), err), RAW_IMAGE_NOT_WRITTEN);
    EXPECT_NE(std::string(err.text).find("Not a directory"), std::string::npos) << err.text;
    EXPECT_TRUE(phone.flashOnlyRead());
}

TEST(Backup, ReadErrorOfThePartitionStopsTheWrite)
{
    OldPhone phone(4, {});
    // Block 2 starts at 2 × 16384 = 32768 = 0x8000, the offset the error must name.
    phone.nand.failReads = {2};
    TempDir dir;
    Card card(dir.path().string());
    upd_error err{};
    EXPECT_EQ(backupAndWrite(phone, card, noise(100, 47), err), RAW_IMAGE_NOT_WRITTEN);
    EXPECT_NE(std::string(err.text).find("cannot read the partition at 0x8000: Input/output error"),
              std::string::npos)
        << err.text;
    EXPECT_TRUE(phone.flashOnlyRead());
    EXPECT_TRUE(phone.nand.contents() == phone.before);
    EXPECT_TRUE(card.files().empty());
}

struct Tamper {
    const char *label;
    void (*change)(const std::string &path);
};

void PrintTo(const Tamper &c, std::ostream *os)
{
    *os << c.label;
}

class BackupReadBack : public testing::TestWithParam<Tamper> {};

TEST_P(BackupReadBack, MismatchStopsTheWriteAndRemovesTheFile)
{
    OldPhone phone(3, {});
    TempDir dir;
    Card card(dir.path().string());
    // The hook captures nothing so it converts to a function pointer, and it reaches the case
    // through the static GetParam. It receives the saved file's path before the read-back, so each
    // Tamper changes the file between writing and checking.
    card.target.before_check = [](void *ctx, const char *path) {
        static_cast<Card *>(ctx)->saved.push_back("checking");
        BackupReadBack::GetParam().change(path);
    };
    upd_error err{};
    EXPECT_EQ(backupAndWrite(phone, card, noise(100, 48), err), RAW_IMAGE_NOT_WRITTEN);
    EXPECT_NE(std::string(err.text).find("logo-0001.img does not read back as it was written"),
              std::string::npos)
        << err.text;
    // Only "checking" is recorded, so the save callback is never called once the read-back fails.
    EXPECT_EQ(card.saved, std::vector<std::string>{"checking"});
    EXPECT_TRUE(phone.flashOnlyRead());
    EXPECT_TRUE(card.files().empty());
}

// The cases flip one bit in the middle, drop the last byte and append a byte, covering a wrong
// byte and both wrong lengths.
INSTANTIATE_TEST_SUITE_P(Backup, BackupReadBack,
                         testing::Values(Tamper{"OneByteChanged",
                                                [](const std::string &p) {
                                                    auto d = readFile(p);
                                                    d[d.size() / 2] ^= 1;
                                                    writeFile(p, d);
                                                }},
                                         Tamper{"Shorter",
                                                [](const std::string &p) {
                                                    auto d = readFile(p);
                                                    d.pop_back();
                                                    writeFile(p, d);
                                                }},
                                         Tamper{"Longer",
                                                [](const std::string &p) {
                                                    auto d = readFile(p);
                                                    d.push_back(0xff);
                                                    writeFile(p, d);
                                                }}),
                         [](const testing::TestParamInfo<Tamper> &info) {
                             return std::string(info.param.label);
                         });

TEST(Backup, ImageThatDoesNotFitMakesNoBackup)
{
    OldPhone phone(2, {});
    TempDir dir;
    Card card(dir.path().string());
    upd_error err{};
    // 2 × 16384 + 1 bytes need a third block that the 2-block partition lacks. This fails with -1
    // before any folder is made or any flash call is logged.
    EXPECT_EQ(backupAndWrite(phone, card, noise(2 * kBlock + 1, 49), err), -1);
    EXPECT_NE(std::string(err.text).find("larger than the partition"), std::string::npos)
        << err.text;
    EXPECT_FALSE(std::filesystem::exists(card.folder()));
    EXPECT_TRUE(phone.nand.log.empty());
}

TEST(Backup, PartitionNamesCannotLeadOutOfTheFolder)
{
    OldPhone phone(2, {});
    TempDir dir;
    Card card(dir.path().string());
    MemoryImage img(noise(100, 50));
    image_source src = img.source();
    flash_partition part = phone.nand.partition();
    upd_error err{};
    ASSERT_EQ(flash_backup_and_write(&part, "../x/y", &card.target, &src, nullptr, &err), 0)
        << err.text;
    // Slashes become underscores while dots stay, so the file cannot land outside the folder.
    EXPECT_EQ(card.files(), std::vector<std::string>{".._x_y-0001.img"});
}

struct DirCase {
    const char *package, *dir;
};

TEST(Backup, TheCardFolderIsThePackagesFolder)
{
    // The folder is the package path up to its last slash; a package at the root gives "/" and a
    // bare name gives ".".
    for (auto c : {DirCase{"/sdcard/MENGHU_128K.supk", "/sdcard"},
                   DirCase{"/sdcard/u830/a.supk", "/sdcard/u830"}, DirCase{"/package.zip", "/"},
                   DirCase{"a.supk", "."}, DirCase{"sub/a.supk", "sub"}}) {
        char out[64];
        ASSERT_EQ(backup_card_dir_of(c.package, out, sizeof out), 0);
        EXPECT_STREQ(out, c.dir) << c.package;
    }
    char small[4];
    // "/sdcard" needs 8 bytes with its NUL, so a 4-byte buffer is refused.
    EXPECT_NE(backup_card_dir_of("/sdcard/a.supk", small, sizeof small), 0);
}

} // namespace
