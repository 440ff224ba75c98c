/*
 * Tests flash_write_image on a NandSim. They cover where each 16 KiB chunk of an image lands
 * around factory bad blocks and injected write or erase failures, and the order of operations on
 * each block. They also cover progress reports and refusals made before the flash is touched.
 * Images are random bytes from fixed seeds, so each expected block can be cut straight out of
 * image.data.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "flash_writer.h"
#include "nand_sim.h"

namespace {

constexpr uint32_t kBlock = 16384;
constexpr uint32_t kPage = 2048;
constexpr uint8_t kFill = 0x00; // what an older image left in the flash

std::vector<uint8_t> noise(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (auto &b : v)
        b = static_cast<uint8_t>(rng());
    return v;
}

// These negative markers cannot clash with chunk indices, which start at 0.
enum : int { Untouched = -1, Erased = -2, Unknown = -3 };

struct Layout {
    const char *label;
    uint32_t imageSize;
    std::set<uint32_t> bad;
    // Each map sends a block to how many times its write or erase fails: going by the cases, one
    // failure is retried, while two make the writer give up on the block.
    std::map<uint32_t, int> failWrites;
    std::map<uint32_t, int> failErases;
    std::vector<int> blocks; // per block: the image's chunk it holds, Untouched, Erased or Unknown
    std::set<uint32_t> badAfter; // blocks marked bad afterwards
};

void PrintTo(const Layout &c, std::ostream *os)
{
    *os << c.label;
}

class FlashLayout : public testing::TestWithParam<Layout> {};

TEST_P(FlashLayout, PutsEachChunkWhereExpected)
{
    const Layout &c = GetParam();
    NandSim nand(static_cast<uint32_t>(c.blocks.size()), kBlock, kPage, kFill);
    nand.bad = c.bad;
    nand.failWrites = c.failWrites;
    nand.failErases = c.failErases;
    MemoryImage image(noise(c.imageSize, 11));
    image_source src = image.source();
    flash_partition part = nand.partition();
    upd_error err{};
    ASSERT_EQ(flash_write_image(&part, &src, nullptr, &err), 0) << err.text;

    for (size_t b = 0; b < c.blocks.size(); b++) {
        std::vector<uint8_t> expected;
        if (c.blocks[b] == Unknown)
            continue; // a block that failed: whatever it holds, it is marked bad
        if (c.blocks[b] == Untouched) {
            expected.assign(kBlock, kFill);
        } else if (c.blocks[b] == Erased) {
            expected.assign(kBlock, 0xff);
        } else {
            // Chunk n is image bytes n × 16384 up to (n + 1) × 16384, cut at the image's end. For
            // 40000 bytes, chunk 2 is 7232 bytes and the rest of its block is 0xff.
            size_t from = static_cast<size_t>(c.blocks[b]) * kBlock;
            size_t to = std::min<size_t>(from + kBlock, image.data.size());
            expected.assign(image.data.begin() + static_cast<long>(from),
                            image.data.begin() + static_cast<long>(to));
            expected.resize(kBlock, 0xff); // the last chunk is padded
        }
        EXPECT_TRUE(nand.block(static_cast<uint32_t>(b)) == expected) << "block " << b;
    }
    EXPECT_EQ(nand.bad, c.badAfter);
}

// 40000 bytes = 2 × 16384 + 7232, which makes three chunks. Blocks after the image are erased to
// 0xff, and factory bad blocks keep their fill and stay bad. A block whose erase fails twice also
// keeps its old fill and is marked bad.
INSTANTIATE_TEST_SUITE_P(
    FlashWriter, FlashLayout,
    testing::Values(
        Layout{"PadsTheLastBlockAndErasesTheRest", 40000, {}, {}, {}, {0, 1, 2, Erased}, {}},
        Layout{"FillsThePartitionExactly", 4 * kBlock, {}, {}, {}, {0, 1, 2, 3}, {}},
        Layout{"SkipsFactoryBadBlocks",
               40000,
               {0, 2},
               {},
               {},
               {Untouched, 0, Untouched, 1, 2, Erased},
               {0, 2}},
        Layout{"RetriesABlockThatFailsOnce", 40000, {}, {{0, 1}}, {{1, 1}}, {0, 1, 2, Erased}, {}},
        Layout{"MarksABlockThatFailsTwiceAndMovesOn",
               40000,
               {},
               {{1, 2}},
               {},
               {0, Unknown, 1, 2, Erased},
               {1}},
        Layout{"GivesUpOnABlockWhoseEraseFailsTwice",
               20000,
               {},
               {},
               {{0, 2}},
               {Untouched, 0, 1, Erased},
               {0}},
        Layout{"EmptyImageErasesEverything", 0, {1}, {}, {}, {Erased, Untouched, Erased}, {1}},
        Layout{"RemainingBlockThatWillNotEraseIsMarked",
               kBlock,
               {},
               {},
               {{2, 2}},
               {0, Erased, Untouched},
               {2}}),
    [](const testing::TestParamInfo<Layout> &info) { return std::string(info.param.label); });

TEST(FlashWriter, ImageLargerThanThePartitionTouchesNothing)
{
    NandSim nand(4, kBlock, kPage, kFill);
    MemoryImage image(noise(4 * kBlock + 1, 12));
    image_source src = image.source();
    flash_partition part = nand.partition();
    upd_error err{};
    EXPECT_NE(flash_write_image(&part, &src, nullptr, &err), 0);
    EXPECT_NE(std::string(err.text).find("larger than the partition"), std::string::npos)
        << err.text;
    // Zero operations means the size is checked before any flash call, not even a bad-block query.
    EXPECT_EQ(nand.operations, 0);
}

TEST(FlashWriter, TooManyBadBlocksForTheImageFails)
{
    NandSim nand(4, kBlock, kPage, kFill);
    nand.bad = {1, 3};
    // With blocks 1 and 3 bad and block 2 failing twice, only block 0 is left for two chunks. The
    // bad write is caught by the read-back compare, and block 2 is marked bad before the writer
    // gives up.
    nand.failWrites = {{2, 2}};
    MemoryImage image(noise(2 * kBlock, 13));
    image_source src = image.source();
    flash_partition part = nand.partition();
    upd_error err{};
    EXPECT_NE(flash_write_image(&part, &src, nullptr, &err), 0);
    EXPECT_NE(std::string(err.text).find("not enough good blocks"), std::string::npos) << err.text;
    EXPECT_NE(std::string(err.text).find("block 2: compare failed"), std::string::npos) << err.text;
    EXPECT_EQ(nand.bad, (std::set<uint32_t>{1, 2, 3}));
}

TEST(FlashWriter, EachBlockIsErasedWrittenAndReadBackInThatOrder)
{
    NandSim nand(2, kBlock, kPage, kFill);
    nand.failWrites = {{0, 1}};
    MemoryImage image(noise(kBlock, 14));
    image_source src = image.source();
    flash_partition part = nand.partition();
    upd_error err{};
    ASSERT_EQ(flash_write_image(&part, &src, nullptr, &err), 0) << err.text;
    // The failed first write is followed by a fresh erase and a rewrite of the same block, and
    // each write is read back. Block 1, beyond the one-block image, is only checked and erased.
    EXPECT_EQ(nand.log,
              (std::vector<std::string>{"isbad 0", "erase 0", "write 0", "read 0", "erase 0",
                                        "write 0", "read 0", "isbad 1", "erase 1"}));
}

TEST(FlashWriter, ReportsProgressUpToTheWholeImage)
{
    NandSim nand(4, kBlock, kPage, kFill);
    MemoryImage image(noise(40000, 15));
    image_source src = image.source();
    flash_partition part = nand.partition();
    std::vector<uint64_t> seen;
    progress_sink progress{&seen, [](void *ctx, uint64_t done, uint64_t total) {
                               EXPECT_EQ(total, 40000u);
                               static_cast<std::vector<uint64_t> *>(ctx)->push_back(done);
                           }};
    upd_error err{};
    ASSERT_EQ(flash_write_image(&part, &src, &progress, &err), 0) << err.text;
    // There is one report before writing and one per chunk, the last capped at the image size: 0,
    // 16384, 32768, 40000.
    EXPECT_EQ(seen, (std::vector<uint64_t>{0, kBlock, 2 * kBlock, 40000}));
}

TEST(FlashWriter, EraseSizeThatDoesNotDivideThePartitionIsRefused)
{
    NandSim nand(4, kBlock, kPage, kFill);
    MemoryImage image(noise(100, 16));
    image_source src = image.source();
    flash_partition part = nand.partition();
    // One page less leaves a size that is not a multiple of the erase size. An erase_size of 0 is
    // refused too, both before any flash call.
    part.size -= kPage;
    upd_error err{};
    EXPECT_NE(flash_write_image(&part, &src, nullptr, &err), 0);
    part = nand.partition();
    part.erase_size = 0;
    EXPECT_NE(flash_write_image(&part, &src, nullptr, &err), 0);
    EXPECT_EQ(nand.operations, 0);
}

} // namespace
