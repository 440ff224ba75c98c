#include "Dither.h"

#include "Classes.h"
#include "Exceptions.h"
#include "PhoneView.h"
#include "Rgb565.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {
// Threshold ranks of the 4 × 4 Bayer matrix: neighbouring ranks lie far apart, so a level
// between two steps becomes an even pattern.
constexpr std::array<std::array<int, 4>, 4> kBayer{{{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}}};

// The phone's level of value Q of a channel of Bits bits.
int Level(int Q, int Bits) { return Bits == 5 ? Expand5(static_cast<unsigned>(Q)) : Expand6(static_cast<unsigned>(Q)); }

// Channel value V (0 .. 255) as a value of Bits bits: of the two levels around V the upper
// one where V's share of the way between them exceeds the rank's threshold (Rank + 1/2) / 16.
// The levels are the phone's, so a flat area keeps its mean on the screen; plain truncation
// darkens it by half a step.
int OrderedValue(int V, int Rank, int Bits) {
  const int Max = (1 << Bits) - 1;
  int Q = V * Max / 255;
  while (Q < Max && Level(Q + 1, Bits) <= V) ++Q;
  while (Q > 0 && Level(Q, Bits) > V) --Q;
  if (Q == Max) return Q;
  const int Lower = Level(Q, Bits), Upper = Level(Q + 1, Bits);
  return (2 * Rank + 1) * (Upper - Lower) < 32 * (V - Lower) ? Q + 1 : Q;
}

// The channel value nearest to V (0 .. 255) in the phone's view, and that view's level.
struct TNearest {
  int Value;
  int Level;
};
TNearest Nearest(int V, int Bits) {
  const int Max = (1 << Bits) - 1;
  int Q = V * Max / 255;
  if (Q < Max && std::abs(V - Level(Q + 1, Bits)) < std::abs(V - Level(Q, Bits))) ++Q;
  return {Q, Level(Q, Bits)};
}

void CheckWorkBitmap(const TPixelRows& Rows, const TBitmap& Work) {
  if (Rows.Bits && Work.PixelFormat() != pf24bit) throw EInvalidGraphic("工作位图不是 24 位");
}

std::vector<std::uint16_t> Truncated(const TPixelRows& Rows) {
  std::vector<std::uint16_t> Words;
  Words.reserve(static_cast<std::size_t>(Rows.Width) * static_cast<std::size_t>(Rows.Height));
  for (int Y = 0; Y < Rows.Height; ++Y) {
    const std::uint8_t* Scan = Rows.Bits + Y * Rows.Stride;
    for (int X = 0; X < Rows.Width; ++X, Scan += 3) Words.push_back(Rgb565Word(Scan[0], Scan[1], Scan[2]));
  }
  return Words;
}

std::vector<std::uint16_t> Ordered(const TPixelRows& Rows) {
  std::vector<std::uint16_t> Words;
  Words.reserve(static_cast<std::size_t>(Rows.Width) * static_cast<std::size_t>(Rows.Height));
  for (int Y = 0; Y < Rows.Height; ++Y) {
    const std::uint8_t* Scan = Rows.Bits + Y * Rows.Stride;
    for (int X = 0; X < Rows.Width; ++X, Scan += 3) {
      const int Rank = kBayer[static_cast<std::size_t>(Y & 3)][static_cast<std::size_t>(X & 3)];
      const int B = OrderedValue(Scan[0], Rank, 5), G = OrderedValue(Scan[1], Rank, 6),
                R = OrderedValue(Scan[2], Rank, 5);
      Words.push_back(static_cast<std::uint16_t>((R << 11) | (G << 5) | B));
    }
  }
  return Words;
}

// Floyd-Steinberg: each pixel takes the level nearest to its value plus the error carried to
// it, and hands its own error on, 7/16 to the right, 3/16, 5/16 and 1/16 to the row below.
// The carried errors are kept in sixteenths, so everything stays in integers.
std::vector<std::uint16_t> Diffused(const TPixelRows& Rows) {
  const int Width = Rows.Width;
  std::vector<std::uint16_t> Words;
  Words.reserve(static_cast<std::size_t>(Width) * static_cast<std::size_t>(Rows.Height));
  // Two rows of carried errors, blue, green, red a pixel, with a spare pixel at either end.
  const std::size_t RowLength = (static_cast<std::size_t>(Width) + 2) * 3;
  std::vector<int> This(RowLength, 0), Next(RowLength, 0);
  constexpr std::array<int, 3> kBits{5, 6, 5};
  for (int Y = 0; Y < Rows.Height; ++Y) {
    const std::uint8_t* Scan = Rows.Bits + Y * Rows.Stride;
    std::fill(Next.begin(), Next.end(), 0);
    for (int X = 0; X < Width; ++X) {
      std::array<int, 3> Q{};
      for (std::size_t C = 0; C < 3; ++C) {
        const std::size_t At = (static_cast<std::size_t>(X) + 1) * 3 + C;
        // C++20 shifts negative numbers arithmetically: rounding to nearest, ties upward.
        const int V = std::clamp(Scan[static_cast<std::size_t>(X) * 3 + C] + ((This[At] + 8) >> 4), 0, 255);
        const TNearest N = Nearest(V, kBits[C]);
        Q[C] = N.Value;
        const int Error = V - N.Level;
        This[At + 3] += Error * 7;
        Next[At - 3] += Error * 3;
        Next[At] += Error * 5;
        Next[At + 3] += Error;
      }
      Words.push_back(static_cast<std::uint16_t>((Q[2] << 11) | (Q[1] << 5) | Q[0]));
    }
    std::swap(This, Next);
  }
  return Words;
}
}  // namespace

std::vector<std::uint16_t> MakeFrameWords(const TBitmap& Work, TDither Dither) {
  const TPixelRows Rows = Work.Pixels();
  CheckWorkBitmap(Rows, Work);
  if (!Rows.Bits) return {};
  switch (Dither) {
    case TDither::Ordered: return Ordered(Rows);
    case TDither::Diffusion: return Diffused(Rows);
    case TDither::None: break;
  }
  return Truncated(Rows);
}

void WriteFrameWords(const std::vector<std::uint16_t>& Words, int Width, int Height, const std::string& FileName) {
  if (Width < 0 || Height < 0 || static_cast<std::uint64_t>(Width) * static_cast<std::uint64_t>(Height) != Words.size())
    throw EInvalidGraphic("帧的字数与尺寸不符");
  TBufferedFileStream File(FileName, fmCreate);
  std::vector<std::uint8_t> Row(static_cast<std::size_t>(Width) * 2);
  for (int Y = 0; Y < Height; ++Y) {
    const std::uint16_t* Word = Words.data() + static_cast<std::size_t>(Y) * static_cast<std::size_t>(Width);
    for (std::size_t X = 0; X < static_cast<std::size_t>(Width); ++X) {
      Row[2 * X] = static_cast<std::uint8_t>(Word[X] & 0xFF);
      Row[2 * X + 1] = static_cast<std::uint8_t>(Word[X] >> 8);
    }
    File.WriteBuffer(Row.data(), static_cast<std::int64_t>(Row.size()));
  }
  File.FlushBuffer();
}
