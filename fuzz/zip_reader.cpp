// The updater's zip reader over any bytes: the update package comes from the memory card.
// The input is the whole package, read through a descriptor as the updater reads it.
#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz_check.h"
#include "zip_reader.h"

namespace {

// The updater reads entries of up to a megabyte into memory (its script).
constexpr std::size_t MaxInMemory = 1024 * 1024;

int PackageFd() {
  static const int fd = memfd_create("package", 0);
  FUZZ_CHECK(fd >= 0);
  return fd;
}

void CheckReason(const upd_error& err) {
  FUZZ_CHECK(std::memchr(err.text, '\0', sizeof err.text) != nullptr);
  FUZZ_CHECK(err.text[0] != '\0');
}

struct Stream {
  std::uint64_t bytes = 0;
  std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, Z_NULL, 0));
  std::size_t calls = 0;
  std::size_t stopAfter = SIZE_MAX;  // the sink refuses its next chunk after this many
};

int Collect(void* ctx, const std::uint8_t* data, std::size_t len, upd_error* err) {
  auto* s = static_cast<Stream*>(ctx);
  FUZZ_CHECK(len > 0);
  if (s->calls++ == s->stopAfter) {
    upd_error_set(err, "sink stopped");
    return -1;
  }
  s->bytes += len;
  s->crc = static_cast<std::uint32_t>(crc32(s->crc, data, static_cast<uInt>(len)));
  return 0;
}

void CheckEntry(const zip_archive& za, const zip_entry& e) {
  FUZZ_CHECK(e.name[e.name_len] == '\0');
  const zip_entry* found = zip_find(&za, e.name);
  if (std::strlen(e.name) == e.name_len) {
    FUZZ_CHECK(found != nullptr && found <= &e && std::strcmp(found->name, e.name) == 0);
  } else {
    FUZZ_CHECK(found == nullptr || found->name_len != e.name_len);
  }

  upd_error err{};
  Stream streamed;
  const int streamRc = zip_extract(&za, &e, Collect, &streamed, &err);
  if (streamRc == 0) {
    FUZZ_CHECK(streamed.bytes == e.size);
    FUZZ_CHECK(streamed.crc == e.crc);
  } else {
    FUZZ_CHECK(streamRc == -1);
    CheckReason(err);
  }

  err = {};
  char* memory = nullptr;
  std::size_t len = 0;
  const int memoryRc = zip_extract_to_memory(&za, &e, MaxInMemory, &memory, &len, &err);
  if (memoryRc == 0) {
    FUZZ_CHECK(streamRc == 0 && e.size <= MaxInMemory && len == e.size && memory[len] == '\0');
    FUZZ_CHECK(crc32(0, reinterpret_cast<const Bytef*>(memory), static_cast<uInt>(len)) == e.crc);
    std::free(memory);
  } else {
    FUZZ_CHECK(streamRc != 0 || e.size > MaxInMemory);
    CheckReason(err);
  }

  // A sink that gives up stops the extraction with its own reason, at the same first chunk.
  if (streamed.calls > 0) {
    err = {};
    Stream stopping;
    stopping.stopAfter = 0;
    FUZZ_CHECK(zip_extract(&za, &e, Collect, &stopping, &err) == -1);
    FUZZ_CHECK(std::strcmp(err.text, "sink stopped") == 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int fd = PackageFd();
  FUZZ_CHECK(ftruncate(fd, 0) == 0);
  FUZZ_CHECK(pwrite(fd, data, size, 0) == static_cast<ssize_t>(size));

  zip_archive za;
  upd_error err{};
  if (zip_open_fd(&za, fd, &err) != 0) {
    CheckReason(err);
    return 0;
  }
  FUZZ_CHECK(za.fd == fd && za.file_size == size);
  // Each directory record takes 46 bytes at least.
  FUZZ_CHECK(za.count * 46 <= size);
  for (std::size_t i = 0; i < za.count; i++) CheckEntry(za, za.entries[i]);
  zip_close(&za);
  return 0;
}
