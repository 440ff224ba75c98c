#pragma once
// The phone's logo image ("OGOL" container): every number of its format, stated once.
//
//   offset 0      "OGOL"
//   offset 4      L, the compressed frame's size, 32 bits little-endian
//   offset 8      the compressed frame (one gzip member), then 0xFF up to 8 + payload limit
//   8 + limit ..  the base logo image's bytes, unchanged
//
// The partition the phone reads it from is always kLogoImageSize bytes; the capacity says
// how much of it the first slot may take.
#include <cstdint>
#include <string_view>

inline constexpr std::string_view kLogoMagic = "OGOL";
inline constexpr std::int64_t kLogoHeaderSize = 8;  // magic and L
inline constexpr std::int64_t kLogoImageSize = 262144;

struct TCapacity {
  std::string_view Label;     // "128K", "160K", "256K": names the readme copy and the output
  std::int64_t PayloadLimit;  // room for the compressed frame behind the header
};

inline constexpr TCapacity kCapacity128K{"128K", 131064};
inline constexpr TCapacity kCapacity160K{"160K", 163831};  // ends one byte before 163840
inline constexpr TCapacity kCapacity256K{"256K", 262136};

static_assert(kLogoHeaderSize + kCapacity256K.PayloadLimit == kLogoImageSize, "256K fills the whole image");
