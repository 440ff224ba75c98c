#pragma once
// The phone's frame of a picture given as R, G, B bytes, through the logo library's own frame
// maker: the tests and the benchmark of "make it fit" start from it. Header only, for targets
// that link the logo library (the test support itself does not).
#include "Dither.h"
#include "Graphics.h"
#include "TestFiles.h"

#include <cstdint>
#include <vector>

// Width × Height pixels of Rgb (R, G, B a pixel, the top row first) as RGB565 words, no dither.
inline std::vector<std::uint16_t> FrameOfRgb(const TBytes& Rgb, int Width = 320, int Height = 480) {
  TBitmap Work;
  Work.SetPixelFormat(pf24bit);
  Work.SetWidth(Width);
  Work.SetHeight(Height);
  for (int Y = 0; Y < Height; ++Y) {
    std::uint8_t* Scan = Work.ScanLine(Y);
    for (int X = 0; X < Width; ++X) {
      const std::size_t I = (static_cast<std::size_t>(Y) * Width + X) * 3;
      Scan[3 * X] = Rgb[I + 2];
      Scan[3 * X + 1] = Rgb[I + 1];
      Scan[3 * X + 2] = Rgb[I];
    }
  }
  return MakeFrameWords(Work, TDither::None);
}
