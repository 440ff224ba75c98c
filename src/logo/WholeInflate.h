#pragma once
// Inflation of a whole buffer in one call (libdeflate), two to three times zlib's speed: for
// the checks of data that is expected to be right. Each says only whether the data is right;
// the caller tells what is wrong through zlib's slower path, which names the fault.
#include <cstddef>
#include <cstdint>

// True when In is exactly one gzip member whose CRC-32 and length hold and whose data fills
// Out exactly.
bool InflateGzipMemberInto(const std::uint8_t* In, std::size_t InSize, std::uint8_t* Out, std::size_t OutSize);

// True when In is a raw deflate stream that fills Out exactly and whose CRC-32 is Crc.
bool InflateDeflateInto(const std::uint8_t* In, std::size_t InSize, std::uint8_t* Out, std::size_t OutSize,
                        std::uint32_t Crc);
