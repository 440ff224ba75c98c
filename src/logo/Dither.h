#pragma once
// The raw frame's words made from the working bitmap, with an optional dither against the
// banding that dropping the low bits leaves in smooth gradients.
#include "Graphics.h"

#include <cstdint>
#include <string>
#include <vector>

enum class TDither {
  None,       // the low bits dropped, as SaveRgb565 does: the same words, byte for byte
  Ordered,    // a 4 × 4 Bayer pattern between the two levels around each value
  Diffusion,  // Floyd-Steinberg error diffusion, left to right on every row
};

// The frame's words of Work (24 bits a pixel, rows blue, green, red, the top row first):
// Height rows of Width words, the top row first. Integer arithmetic only, so every system
// gives the same words. Raises EInvalidGraphic for a bitmap that is not 24 bits, as
// SaveRgb565 does; an empty bitmap gives no words.
std::vector<std::uint16_t> MakeFrameWords(const TBitmap& Work, TDither Dither);

// Writes Words as the raw frame (each word little-endian, no header), the same bytes
// SaveRgb565 writes for the same words. Width × Height must be Words.size(). Raises
// EFCreateError when the file cannot be created and EWriteError when the disk does not take
// it whole; the file is closed on every path.
void WriteFrameWords(const std::vector<std::uint16_t>& Words, int Width, int Height, const std::string& FileName);
