/*
 * Each check allocates its own libdeflate decompressor, which the unique_ptr deleter frees on
 * every return, so calls share no state.
 */
#include "WholeInflate.h"

#include <libdeflate.h>

#include <memory>

namespace {
struct TFreeDecompressor {
  void operator()(libdeflate_decompressor* D) const { libdeflate_free_decompressor(D); }
};
using TDecompressor = std::unique_ptr<libdeflate_decompressor, TFreeDecompressor>;
}  // namespace

bool InflateGzipMemberInto(const std::uint8_t* In, std::size_t InSize, std::uint8_t* Out, std::size_t OutSize) {
  const TDecompressor D(libdeflate_alloc_decompressor());
  // A failed allocation answers false, just as bad data would.
  if (!D) return false;
  std::size_t Used = 0, Made = 0;
  // Used == InSize rejects bytes after the member, and Made == OutSize rejects output shorter than
  // Out.
  return libdeflate_gzip_decompress_ex(D.get(), In, InSize, Out, OutSize, &Used, &Made) == LIBDEFLATE_SUCCESS &&
         Used == InSize && Made == OutSize;
}

bool InflateDeflateInto(const std::uint8_t* In, std::size_t InSize, std::uint8_t* Out, std::size_t OutSize,
                        std::uint32_t Crc) {
  const TDecompressor D(libdeflate_alloc_decompressor());
  if (!D) return false;
  std::size_t Made = 0;
  // Raw deflate carries no checksum, so the CRC-32 of Out is computed here and compared with Crc.
  return libdeflate_deflate_decompress(D.get(), In, InSize, Out, OutSize, &Made) == LIBDEFLATE_SUCCESS &&
         Made == OutSize && libdeflate_crc32(0, Out, OutSize) == Crc;
}
