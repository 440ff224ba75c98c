#pragma once
// SHA-256 (FIPS 180-4), small and slow: it tells the update-binary of a package apart
// (KnownUpdaters.h), and the tests compare digests with it across systems.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The digest of Size bytes at Data, in lower-case hex.
std::string Sha256Hex(const void* Data, std::size_t Size);
inline std::string Sha256Hex(const std::vector<std::uint8_t>& Bytes) { return Sha256Hex(Bytes.data(), Bytes.size()); }
inline std::string Sha256Hex(const std::string& Bytes) { return Sha256Hex(Bytes.data(), Bytes.size()); }
