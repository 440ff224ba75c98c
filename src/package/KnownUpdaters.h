#pragma once
// Every update-binary that a release of this program has shipped in its template package, by
// its SHA-256. A package opened later is judged by this table: an updater listed here is ours,
// any other one is someone else's (which may well work, but this program cannot vouch for it).
// A release that changes the template's updater adds its digest here; the package tests check
// that the embedded template's updater is listed.
#include <algorithm>
#include <iterator>
#include <string_view>

inline constexpr std::string_view kKnownUpdaterDigests[] = {
    // The updater built from updater/ for ARM EABI5, statically linked (resources/data/supk.zip).
    "dbd2443614fc0adf03940a56138046dc27513f802dfb0885577d0c786eced32c",
};

// Digest in lower-case hex, as Sha256Hex gives it.
inline bool IsKnownUpdater(std::string_view Digest) {
  return std::find(std::begin(kKnownUpdaterDigests), std::end(kKnownUpdaterDigests), Digest) !=
         std::end(kKnownUpdaterDigests);
}
