// The updater's script parser and interpreter over any text: the script comes inside the
// update package. The functions act on stand-ins: a package of a few entries, files kept
// in memory, NAND partitions in memory, and the recovery's pipe in a memory file whose
// lines are checked against the recovery's limits after each run.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "builtins.h"
#include "flash_writer.h"
#include "fuzz_check.h"
#include "recovery_ui.h"
#include "script.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Pattern(std::size_t size) {
  Bytes b(size);
  for (std::size_t i = 0; i < size; i++) b[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  return b;
}

const std::map<std::string, Bytes>& Package() {
  static const std::map<std::string, Bytes> entries = {
      {"logo_new.img", Pattern(12000)}, {"small.img", Pattern(100)}, {"empty", {}}};
  return entries;
}

// NAND in memory: erasing sets 0xFF, programming can only clear bits, bad blocks refuse.
// A worn block takes every program with one bit wrong.
struct RamFlash {
  RamFlash(std::uint32_t blocks, std::set<std::uint32_t> factoryBad, std::set<std::uint32_t> wornOut = {})
      : bytes(blocks * BlockSize, 0x00), bad(std::move(factoryBad)), worn(std::move(wornOut)) {}
  static constexpr std::uint32_t BlockSize = 4096;
  Bytes bytes;
  std::set<std::uint32_t> bad;
  std::set<std::uint32_t> worn;

  static RamFlash& Of(void* dev) { return *static_cast<RamFlash*>(dev); }
  bool Usable(std::uint32_t offset, std::uint32_t len) const {
    return offset % BlockSize == 0 && len == BlockSize && offset + len <= bytes.size() &&
           !bad.count(offset / BlockSize);
  }
  static int IsBad(void* dev, std::uint32_t offset) { return Of(dev).bad.count(offset / BlockSize) ? 1 : 0; }
  static int Erase(void* dev, std::uint32_t offset, std::uint32_t len) {
    if (!Of(dev).Usable(offset, len)) return -1;
    std::fill_n(Of(dev).bytes.begin() + offset, len, 0xFF);
    return 0;
  }
  static int Write(void* dev, std::uint32_t offset, const std::uint8_t* data, std::uint32_t len) {
    if (!Of(dev).Usable(offset, len)) return -1;
    for (std::uint32_t i = 0; i < len; i++) Of(dev).bytes[offset + i] &= data[i];
    if (Of(dev).worn.count(offset / BlockSize)) Of(dev).bytes[offset + 17] ^= 0x04;
    return 0;
  }
  static int Read(void* dev, std::uint32_t offset, std::uint8_t* data, std::uint32_t len) {
    if (!Of(dev).Usable(offset, len)) return -1;
    std::memcpy(data, Of(dev).bytes.data() + offset, len);
    return 0;
  }
  static int MarkBad(void* dev, std::uint32_t offset) {
    Of(dev).bad.insert(offset / BlockSize);
    return 0;
  }
  flash_partition Partition() {
    static const flash_ops ops = {IsBad, Erase, Write, Read, MarkBad};
    return {&ops, this, static_cast<std::uint32_t>(bytes.size()), BlockSize};
  }
  // The good blocks in order: what the phone reads as the partition's contents.
  Bytes GoodBlocks() const {
    Bytes out;
    for (std::uint32_t b = 0; b < bytes.size() / BlockSize; b++)
      if (!bad.count(b)) out.insert(out.end(), bytes.begin() + b * BlockSize, bytes.begin() + (b + 1) * BlockSize);
    return out;
  }
};

struct MemoryImage {
  const Bytes* data;
  std::size_t pos = 0;
  static long Read(void* ctx, std::uint8_t* out, std::uint32_t len) {
    auto* m = static_cast<MemoryImage*>(ctx);
    const std::size_t n = std::min<std::size_t>(len, m->data->size() - m->pos);
    std::memcpy(out, m->data->data() + m->pos, n);
    m->pos += n;
    return static_cast<long>(n);
  }
  static int Rewind(void* ctx) {
    static_cast<MemoryImage*>(ctx)->pos = 0;
    return 0;
  }
};

int PipeFd() {
  static const int fd = memfd_create("recovery-pipe", 0);
  FUZZ_CHECK(fd >= 0);
  return fd;
}

struct World {
  std::map<std::string, Bytes> files;
  // "logo" has a bad block from the factory; "boot" is too small for logo_new.img; "cache"
  // has room for it only if its worn block held.
  std::map<std::string, RamFlash> partitions = {
      {"logo", RamFlash(4, {1})}, {"boot", RamFlash(2, {})}, {"cache", RamFlash(3, {}, {1})}};
  int pipe = PipeFd();

  static World& Of(void* ctx) { return *static_cast<World*>(ctx); }

  static void Print(void* ctx, const char* text, std::size_t len) { recovery_print(Of(ctx).pipe, text, len); }
  static int Extract(void* ctx, const char* entry, const char* dest, upd_error* err) {
    FUZZ_CHECK(entry && dest);
    const auto it = Package().find(entry);
    if (it == Package().end()) {
      upd_error_set(err, "no entry \"%s\" in the package", entry);
      return -1;
    }
    Of(ctx).files[dest] = it->second;
    return 0;
  }
  static void Progress(void* ctx, std::uint64_t done, std::uint64_t total) {
    FUZZ_CHECK(done <= total);
    recovery_set_progress(Of(ctx).pipe, done, total);
  }
  static int WriteRawImage(void* ctx, const char* file, const char* partition, upd_error* err) {
    World& w = Of(ctx);
    const auto image = w.files.find(file);
    if (image == w.files.end()) {
      upd_error_set(err, "cannot open %s", file);
      return -1;
    }
    const auto flash = w.partitions.find(partition);
    if (flash == w.partitions.end()) {
      upd_error_set(err, "no partition \"%s\"", partition);
      return -1;
    }
    MemoryImage reader{&image->second};
    image_source source{&reader, image->second.size(), MemoryImage::Read, MemoryImage::Rewind};
    progress_sink progress{ctx, Progress};
    const flash_partition part = flash->second.Partition();
    const int rc = flash_write_image(&part, &source, &progress, err);
    if (rc == 0) {
      // The image, then erased bytes up to the end of the good blocks: a worn block that
      // stayed in use shows here.
      const Bytes good = flash->second.GoodBlocks();
      const Bytes& data = image->second;
      FUZZ_CHECK(good.size() >= data.size() && std::equal(data.begin(), data.end(), good.begin()));
      FUZZ_CHECK(std::all_of(good.begin() + static_cast<long>(data.size()), good.end(),
                             [](std::uint8_t b) { return b == 0xFF; }));
    }
    return rc;
  }
  static int Remove(void* ctx, const char* path) { return Of(ctx).files.erase(path) ? 0 : -1; }
};

void CheckReason(const upd_error& err) {
  FUZZ_CHECK(std::memchr(err.text, '\0', sizeof err.text) != nullptr);
  FUZZ_CHECK(err.text[0] != '\0');
}

// Every line the recovery gets is one of its commands and fits its 1024-byte buffer.
void CheckPipe(int fd) {
  const off_t size = lseek(fd, 0, SEEK_END);
  FUZZ_CHECK(size >= 0);
  std::string text(static_cast<std::size_t>(size), '\0');
  FUZZ_CHECK(pread(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size()));
  std::string_view rest(text);
  while (!rest.empty()) {
    const std::size_t nl = rest.find('\n');
    FUZZ_CHECK(nl != std::string_view::npos);
    const std::string_view line = rest.substr(0, nl);
    FUZZ_CHECK(line.size() + 1 <= RECOVERY_LINE_MAX);
    FUZZ_CHECK(line.find('\0') == std::string_view::npos && line.find('\r') == std::string_view::npos);
    FUZZ_CHECK(line == "ui_print" || line.starts_with("ui_print ") || line.starts_with("set_progress ") ||
               line.starts_with("progress "));
    rest.remove_prefix(nl + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  upd_error err{};
  script* s = script_parse(reinterpret_cast<const char*>(data), size, updater_builtins, &err);
  if (!s) {
    CheckReason(err);
    FUZZ_CHECK(std::strncmp(err.text, "line ", 5) == 0 || std::strcmp(err.text, "out of memory") == 0);
    return 0;
  }

  World world;
  FUZZ_CHECK(ftruncate(world.pipe, 0) == 0 && lseek(world.pipe, 0, SEEK_SET) == 0);
  updater_host host = {&world, World::Print, World::Extract, World::WriteRawImage, World::Remove};
  run_ctx ctx{};
  ctx.script = s;
  ctx.host = &host;
  if (script_run(&ctx) != 0) CheckReason(ctx.error);
  FUZZ_CHECK(ctx.depth == 0);
  script_free(s);
  CheckPipe(world.pipe);
  return 0;
}
