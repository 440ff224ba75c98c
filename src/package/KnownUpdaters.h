#pragma once
// The phone-side updater programs (the entry "META-INF/com/google/android/update-binary" of
// every package) that each release of this program put into its packages, so that a package
// made by any release can be recognised as ours. A new template package (resources/data/supk.zip)
// adds its updater here, last; no entry is ever removed. The package tests check that the
// embedded template carries the last one.
#include <array>
#include <cstdint>
#include <string_view>

struct TKnownUpdater {
  std::string_view Sha256;   // of the entry's bytes, lower-case hex
  std::uint32_t Size;        // the entry's size in bytes
  std::string_view Release;  // the program's releases whose packages carry it
};

inline constexpr std::array<TKnownUpdater, 2> kKnownUpdaters{{
    // Up to 3.2: writes logo_new.img into the partition "logo" (bad blocks skipped, each block
    // read back), no backup.
    {"dbd2443614fc0adf03940a56138046dc27513f802dfb0885577d0c786eced32c", 95204, "3.2 and earlier"},
    // After 3.2: first saves the partition as u830logo-backup/logo-NNNN.img beside the package
    // on the memory card, checks it, and writes nothing when that fails.
    {"17534ff0d1a51d7c003c28d3b1a879f7420e84c998f1594b098825c4c8c90c2d", 99300, "after 3.2"},
}};

// True when Sha256 (lower-case hex) is the digest of an updater that a release put into its packages.
constexpr bool IsKnownUpdater(std::string_view Sha256) {
  for (const TKnownUpdater& U : kKnownUpdaters)
    if (U.Sha256 == Sha256) return true;
  return false;
}
