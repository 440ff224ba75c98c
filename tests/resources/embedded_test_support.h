#pragma once

#include "Classes.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace u830::test {

// The whole embedded data file, read as the program reads it; a missing one fails loudly
// (EResNotFound).
inline std::string readEmbedded(const char* name) {
  TResourceStream file(name, "file");
  return std::string(reinterpret_cast<const char*>(file.Memory()), static_cast<size_t>(file.Size()));
}

inline std::string readDiskFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// What each system reads differently (posix/ or win32/EmbeddedSystem.cpp): the buttons' glyph
// as the toolkit finds it, a gzip member inflated by the reference (the real gzip on Linux,
// zlib on Windows), GBK decoded by the reference (iconv; code page 936).
std::string readEmbeddedGlyph();
struct Inflated {
  bool ok = false;
  size_t size = 0;
  std::string error;
};
Inflated inflateWithReference(const std::string& member);
std::string gbkToUtf8(const std::string& gbk);

// Little-endian numbers, byte by byte.
inline unsigned le16(const std::string& s, size_t at) {
  return static_cast<unsigned char>(s.at(at)) | static_cast<unsigned char>(s.at(at + 1)) << 8;
}

inline unsigned long le32(const std::string& s, size_t at) {
  return le16(s, at) | static_cast<unsigned long>(le16(s, at + 2)) << 16;
}

inline unsigned be16(const std::string& s, size_t at) {
  return static_cast<unsigned char>(s.at(at)) << 8 | static_cast<unsigned char>(s.at(at + 1));
}

}  // namespace u830::test
