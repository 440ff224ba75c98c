#pragma once
// PNG files written by libpng's encoder with every colour type, depth and interlace the format
// has, and an independent decode through libpng's simplified reading API.
#include "TestFiles.h"

#include <cstdint>
#include <string>

struct TPngSpec {
  int Width = 1, Height = 1;
  int ColorType = 2;  // 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGB and alpha
  int BitDepth = 8;   // 1, 2, 4, 8 or 16 as the colour type allows
  bool Interlaced = false;
  TBytes Palette;  // R, G, B a colour (colour type 3)
  TBytes Alphas;   // the tRNS chunk's alpha per palette entry (colour type 3)
};

// Samples: Height rows of packed samples exactly as the file holds them (16-bit samples
// big-endian, sub-byte samples packed from the high bits, rows padded to a whole byte).
TBytes EncodePng(const TPngSpec& Spec, const TBytes& Samples);
// The number of bytes a row of Spec holds.
std::size_t PngRowBytes(const TPngSpec& Spec);

// Red, green, blue of every pixel as libpng's simplified API gives them, alpha dropped
// without compositing; Width and Height are set. Empty for a file it refuses.
TBytes ReferenceDecodePngFile(const std::string& FileName, int& Width, int& Height);
