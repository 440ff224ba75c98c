#pragma once
// BMP files written byte by byte, and the picture they hold, so that tests know every pixel.
#include "TestFiles.h"

#include <cstdint>
#include <vector>

struct TRgb {
  std::uint8_t R, G, B;
  bool operator==(const TRgb&) const = default;
};

// Every pixel is an index into Palette, so the same picture can be stored at any depth that
// holds the palette.
struct TTestPicture {
  int Width = 0, Height = 0;
  std::vector<TRgb> Palette;
  std::vector<std::uint8_t> Index;  // row 0 is the top row
  TRgb At(int X, int Y) const { return Palette[Index[static_cast<std::size_t>(Y) * Width + X]]; }
};

// A picture of PaletteSize colours (at most 256) in a pattern that differs from row to row
// and column to column; the palette starts with white, red, green, blue, grey 128, (7, 3, 7)
// and black where there is room.
TTestPicture MakePattern(int Width, int Height, std::size_t PaletteSize, std::uint32_t Seed);
// One colour everywhere.
TTestPicture MakeSolid(int Width, int Height, TRgb Colour);

enum class TBmpKind { Bits1, Bits4, Bits8, Bits24, Bits32, Bits24TopDown, Rle8 };

TBytes MakeBmp(const TTestPicture& Picture, TBmpKind Kind);
// Headers only (BITMAPINFOHEADER, 24 bits, no pixels): a file that claims a size.
TBytes MakeBmpHeader(std::int32_t Width, std::int32_t Height);

// Any layout the BMP format allows, for checking a reader against another one.
struct TBmpSpec {
  std::uint32_t InfoSize = 40;  // 12, 40, 52, 56, 108 or 124
  int Bits = 24;
  std::uint32_t Compression = 0;  // 0 none, 1 RLE8, 2 RLE4, 3 bit fields
  // Red, green, blue masks for 16 and 32 bits; zeros take 5-5-5 or 8-8-8. Written after a
  // 40-byte header with bit fields, inside the longer headers always.
  std::uint32_t Masks[3] = {0, 0, 0};
  bool TopDown = false;
  std::uint32_t ColoursUsed = 0;  // palette entries written; 0 writes all 1 << Bits
  bool RandomTopByte = false;     // 32 bits: fill the byte outside the masks
};

TBytes MakeBmp(const TTestPicture& Picture, const TBmpSpec& Spec);
// A pattern with stretches of palette entry 0, which is black (some reaching the end of a
// row, some whole rows), so that RLE data uses deltas and early ends of lines.
TTestPicture MakePatternWithHoles(int Width, int Height, std::size_t PaletteSize, std::uint32_t Seed);
// The colour a pixel holds once stored under the masks (or 5-5-5 / 8-8-8) and read back by
// shifting each channel up with the low bits clear (channels wider than 8 bits keep all 8).
TRgb StoredColour(TRgb C, const TBmpSpec& Spec);
