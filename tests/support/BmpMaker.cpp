/*
 * Builds BMP files in memory, byte by byte, from a picture whose pixels are palette indices, so a
 * test knows every pixel a reader should return. MakePattern, MakeSolid and MakePatternWithHoles
 * make the picture. The TBmpKind overload of MakeBmp writes its rows through Row and Rle8Row; the
 * TBmpSpec overload writes them through PlainRow and RleData. Both then write the 14-byte file
 * header, the info header and the palette ahead of the pixels. StoredColour uses the same MasksOf
 * as PlainRow to predict what a masked 16- or 32-bit pixel reads back as.
 */
#include "BmpMaker.h"

#include <bit>
#include <stdexcept>

namespace {
// Little-endian, as every BMP field is: Put16(B, 0x1234) appends 0x34 then 0x12, and any bits
// above 16 are dropped.
void Put16(TBytes& B, std::uint32_t V) {
  B.push_back(static_cast<std::uint8_t>(V));
  B.push_back(static_cast<std::uint8_t>(V >> 8));
}
// Writes the low half first, so a 32-bit field is also little-endian: 54 becomes 36 00 00 00.
void Put32(TBytes& B, std::uint32_t V) {
  Put16(B, V & 0xFFFF);
  Put16(B, V >> 16);
}

// Rle8 shares 8 bits with Bits8, and both Bits24 and Bits24TopDown fall to the default of 24.
int BitsOf(TBmpKind Kind) {
  switch (Kind) {
    case TBmpKind::Bits1: return 1;
    case TBmpKind::Bits4: return 4;
    case TBmpKind::Bits8:
    case TBmpKind::Rle8: return 8;
    case TBmpKind::Bits32: return 32;
    default: return 24;
  }
}

// Pixel rows as stored (uncompressed), padded to 4 bytes.
TBytes Row(const TTestPicture& P, int Y, int Bits) {
  // Each row is padded to a multiple of 4 bytes: width 5 at 4 bits is 20 bits, (20 + 31) / 32 = 1
  // word, so 4 bytes.
  const std::size_t Stride = ((static_cast<std::size_t>(P.Width) * Bits + 31) / 32) * 4;
  TBytes R(Stride, 0);
  for (int X = 0; X < P.Width; ++X) {
    const std::uint8_t I = P.Index[static_cast<std::size_t>(Y) * P.Width + X];
    const TRgb C = P.Palette[I];
    switch (Bits) {
      // At 1 bit the leftmost pixel takes the high bit of its byte and only bit 0 of the index is
      // kept; at 4 bits the even pixel takes the high nibble. At 24 and 32 bits the palette colour
      // itself is stored, in B, G, R order.
      case 1: R[X / 8] |= static_cast<std::uint8_t>((I & 1) << (7 - X % 8)); break;
      case 4: R[X / 2] |= static_cast<std::uint8_t>((I & 15) << (X % 2 ? 0 : 4)); break;
      case 8: R[X] = I; break;
      case 24:
        R[X * 3] = C.B;
        R[X * 3 + 1] = C.G;
        R[X * 3 + 2] = C.R;
        break;
      case 32:
        R[X * 4] = C.B;
        R[X * 4 + 1] = C.G;
        R[X * 4 + 2] = C.R;
        R[X * 4 + 3] = 0;
        break;
    }
  }
  return R;
}

// Encoded mode only: each run of equal indices, at most 255 long, becomes a count byte and the
// index, with no absolute stretches; MakeBmp adds the escape after the row. Indices 4 4 4 9 give
// 03 04 01 09.
TBytes Rle8Row(const TTestPicture& P, int Y) {
  TBytes R;
  const std::uint8_t* In = &P.Index[static_cast<std::size_t>(Y) * P.Width];
  for (int X = 0; X < P.Width;) {
    int N = 1;
    while (X + N < P.Width && N < 255 && In[X + N] == In[X]) ++N;
    R.push_back(static_cast<std::uint8_t>(N));
    R.push_back(In[X]);
    X += N;
  }
  return R;
}
}  // namespace

// Palette entries past the seven named colours come from PseudoRandomBytes with the same Seed, so
// one seed always gives one picture. The modulo needs a nonzero PaletteSize and keeps every index
// below it.
TTestPicture MakePattern(int Width, int Height, std::size_t PaletteSize, std::uint32_t Seed) {
  TTestPicture P;
  P.Width = Width;
  P.Height = Height;
  const std::vector<TRgb> Named{{255, 255, 255}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255},
                                {128, 128, 128}, {7, 3, 7},   {0, 0, 0}};
  const TBytes Random = PseudoRandomBytes(PaletteSize * 3, Seed);
  for (std::size_t I = 0; I < PaletteSize; ++I)
    P.Palette.push_back(I < Named.size() ? Named[I] : TRgb{Random[I * 3], Random[I * 3 + 1], Random[I * 3 + 2]});
  P.Index.resize(static_cast<std::size_t>(Width) * Height);
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X)
      // Bands a few pixels wide, so that RLE has runs, shifted from row to row.
      P.Index[static_cast<std::size_t>(Y) * Width + X] =
          static_cast<std::uint8_t>(((X / 3) * 7 + Y * 5 + (X * Y) % 3 + Seed) % PaletteSize);
  return P;
}

// A one-entry palette with every index 0, so the picture fits any depth, 1 bit included.
TTestPicture MakeSolid(int Width, int Height, TRgb Colour) {
  TTestPicture P;
  P.Width = Width;
  P.Height = Height;
  P.Palette = {Colour};
  P.Index.assign(static_cast<std::size_t>(Width) * Height, 0);
  return P;
}

TBytes MakeBmp(const TTestPicture& P, TBmpKind Kind) {
  const int Bits = BitsOf(Kind);
  // Depths up to 8 bits get a full table of 1 << Bits entries, deeper ones none; a picture with
  // more colours than the depth can index is refused instead of being written with wrong indices.
  const std::size_t Colours = Bits <= 8 ? (std::size_t{1} << Bits) : 0;
  if (Colours && P.Palette.size() > Colours) throw std::invalid_argument("palette too large for the depth");

  TBytes Pixels;
  // Only Bits24TopDown writes the top row first and stores a negative height; every other kind
  // writes the bottom row first.
  const bool TopDown = Kind == TBmpKind::Bits24TopDown;
  for (int I = 0; I < P.Height; ++I) {
    const int Y = TopDown ? I : P.Height - 1 - I;  // bottom-up unless top-down
    const TBytes R = Kind == TBmpKind::Rle8 ? Rle8Row(P, Y) : Row(P, Y, Bits);
    Pixels.insert(Pixels.end(), R.begin(), R.end());
    // Each RLE8 row ends with the escape 00 00, and the last row ends with 00 01 instead, which
    // also ends the bitmap.
    if (Kind == TBmpKind::Rle8) {
      Pixels.push_back(0);
      Pixels.push_back(I + 1 == P.Height ? 1 : 0);  // end of bitmap, or end of line
    }
  }

  // Pixels start after the 14-byte file header, the 40-byte info header and 4 bytes per palette
  // entry: at 8 bits, 14 + 40 + 1024 = 1078.
  const std::uint32_t Offset = 14 + 40 + static_cast<std::uint32_t>(Colours * 4);
  TBytes B{'B', 'M'};
  // File size, a reserved word, the pixel offset; then the info header: size, width, signed
  // height, one plane, depth, compression (1 for RLE8), image size, resolution in pixels per
  // metre, colours used and colours important.
  Put32(B, Offset + static_cast<std::uint32_t>(Pixels.size()));
  Put32(B, 0);
  Put32(B, Offset);
  Put32(B, 40);
  Put32(B, static_cast<std::uint32_t>(P.Width));
  Put32(B, static_cast<std::uint32_t>(TopDown ? -P.Height : P.Height));
  Put16(B, 1);
  Put16(B, static_cast<std::uint32_t>(Bits));
  Put32(B, Kind == TBmpKind::Rle8 ? 1 : 0);
  Put32(B, static_cast<std::uint32_t>(Pixels.size()));
  Put32(B, 2835);
  Put32(B, 2835);
  Put32(B, static_cast<std::uint32_t>(Colours));
  Put32(B, 0);
  // Entries the picture lacks are written black, so the table always has Colours entries, each as
  // B, G, R, 0.
  for (std::size_t I = 0; I < Colours; ++I) {
    const TRgb C = I < P.Palette.size() ? P.Palette[I] : TRgb{0, 0, 0};
    B.insert(B.end(), {C.B, C.G, C.R, 0});
  }
  B.insert(B.end(), Pixels.begin(), Pixels.end());
  return B;
}

// The size field claims 54 bytes plus 3 per pixel, without row padding, counting a negative height
// by its magnitude and a negative width as zero: 10 × 10 claims 354. The sum is taken in 64 bits
// and cut to 32 when written.
TBytes MakeBmpHeader(std::int32_t Width, std::int32_t Height) {
  TBytes B{'B', 'M'};
  const std::uint64_t Claimed =
      54 + static_cast<std::uint64_t>(Width < 0 ? 0 : Width) * 3 *
               static_cast<std::uint64_t>(Height < 0 ? -static_cast<std::int64_t>(Height) : Height);
  Put32(B, static_cast<std::uint32_t>(Claimed));
  Put32(B, 0);
  Put32(B, 54);
  Put32(B, 40);
  // Width and height go in as given, negative values as their two's-complement bit patterns.
  Put32(B, static_cast<std::uint32_t>(Width));
  Put32(B, static_cast<std::uint32_t>(Height));
  Put16(B, 1);
  Put16(B, 24);
  Put32(B, 0);
  Put32(B, 0);
  Put32(B, 2835);
  Put32(B, 2835);
  Put32(B, 0);
  Put32(B, 0);
  B.resize(B.size() + 64, 0x80);  // a few pixels, far fewer than claimed
  return B;
}

namespace {
struct TMasks {
  std::uint32_t R, G, B;
};

// Any nonzero mask makes all three come from the spec, so a zero among them leaves that channel
// unstored.
TMasks MasksOf(const TBmpSpec& S) {
  if (S.Masks[0] || S.Masks[1] || S.Masks[2]) return {S.Masks[0], S.Masks[1], S.Masks[2]};
  if (S.Bits == 16) return {0x7C00, 0x03E0, 0x001F};
  return {0xFF0000, 0x00FF00, 0x0000FF};
}

// C's top bits placed in the field of Mask (or C widened, for a field of more than 8 bits).
std::uint32_t Field(std::uint8_t C, std::uint32_t Mask) {
  // Example: C = 200 into 0x03E0 (5 bits from bit 5) keeps 200 >> 3 = 25 and gives 25 << 5 = 800;
  // into a 10-bit mask C is widened to 200 << 2. A zero mask stores nothing.
  if (!Mask) return 0;
  const int Shift = std::countr_zero(Mask), Bits = std::popcount(Mask);
  const std::uint32_t V = Bits >= 8 ? static_cast<std::uint32_t>(C) << (Bits - 8) : C >> (8 - Bits);
  return (V << Shift) & Mask;
}

// What a reader gets back from Field: the kept top bits with the low ones cleared, so under a
// 5-bit mask both 200 and 203 read back as 25 << 3 = 200. A zero mask gives 0.
std::uint8_t Back(std::uint8_t C, std::uint32_t Mask) {
  const int Bits = std::popcount(Mask);
  return Bits >= 8 ? C : static_cast<std::uint8_t>((C >> (8 - Bits)) << (8 - Bits));
}

// Depths other than 16 and 32 reuse the palette-index Row; 16 and 32 bits pack the colour under
// the masks and store it little-endian, 2 or 4 bytes a pixel.
TBytes PlainRow(const TTestPicture& P, int Y, const TBmpSpec& S, const TBytes& Noise) {
  if (S.Bits != 16 && S.Bits != 32) return Row(P, Y, S.Bits);
  const TMasks M = MasksOf(S);
  const std::size_t Stride = ((static_cast<std::size_t>(P.Width) * S.Bits + 31) / 32) * 4;
  TBytes R(Stride, 0);
  for (int X = 0; X < P.Width; ++X) {
    const TRgb C = P.At(X, Y);
    std::uint32_t V = Field(C.R, M.R) | Field(C.G, M.G) | Field(C.B, M.B);
    // The noise goes only into bits of the top byte that no mask covers, cycling through Noise by
    // column, so it never changes a channel.
    if (S.RandomTopByte)
      V |= (static_cast<std::uint32_t>(Noise[static_cast<std::size_t>(X) % Noise.size()]) << 24) & ~(M.R | M.G | M.B);
    const std::size_t Bytes = static_cast<std::size_t>(S.Bits / 8);
    for (std::size_t I = 0; I < Bytes; ++I)
      R[static_cast<std::size_t>(X) * Bytes + I] = static_cast<std::uint8_t>(V >> (8 * I));
  }
  return R;
}

// RLE data of the whole picture, bottom row first: runs, absolute stretches, deltas over
// palette entry 0 (within a row and on to the next row), end of line, end of bitmap.
TBytes RleData(const TTestPicture& P, bool Four) {
  const int W = P.Width, H = P.Height;
  // FileRow counts rows in stored order, bottom first, so FileRow 0 is the picture's last row.
  auto At = [&](int X, int FileRow) -> std::uint8_t {
    return P.Index[static_cast<std::size_t>(H - 1 - FileRow) * W + X];
  };
  auto Zeros = [&](int X, int FileRow) {
    int N = 0;
    while (X + N < W && At(X + N, FileRow) == 0) ++N;
    return N;
  };
  auto Same = [&](int X, int FileRow) {
    int N = 1;
    while (X + N < W && N < 255 && At(X + N, FileRow) == At(X, FileRow)) ++N;
    return N;
  };
  // In RLE4 a run's value byte holds two pixels, so one index is repeated in both nibbles: 5
  // becomes 0x55.
  auto Pair = [Four](std::uint8_t V) { return Four ? static_cast<std::uint8_t>(V << 4 | V) : V; };
  // Only a black entry 0 is background that may be skipped: readers show skipped pixels black.
  const bool Skip = P.Palette[0] == TRgb{0, 0, 0};
  TBytes R;
  int Y = 0, X = 0;
  while (Y < H) {
    // Z counts background pixels from X, and stays 0 when entry 0 is not black, so then nothing is
    // skipped.
    const int Z = X < W && Skip ? Zeros(X, Y) : 0;
    // At the end of a row's data the last row just stops, since the end-of-bitmap follows the
    // loop. Otherwise a delta 00 02 dx 01 jumps to the next row's first non-background pixel when
    // that lies right of X within 255 columns, else 00 00 ends the line and X returns to 0.
    // Example: X = 10 with the next row's first 14 pixels background writes 00 02 04 01 and goes
    // on at X = 14.
    if (X == W || X + Z == W) {  // the rest of the row is background
      if (Y + 1 == H) break;
      const int Next = Skip ? Zeros(0, Y + 1) : 0;
      if (X < W && Next > X && Next < W && Next - X <= 255) {  // on to the next row's first pixel
        R.insert(R.end(), {0, 2, static_cast<std::uint8_t>(Next - X), 1});
        X = Next;
      } else {
        R.insert(R.end(), {0, 0});
        X = 0;
      }
      ++Y;
      continue;
    }
    // Four or more background pixels are skipped by a delta of at most 255 columns and no rows.
    if (Z >= 4) {
      const int Step = std::min(Z, 255);
      R.insert(R.end(), {0, 2, static_cast<std::uint8_t>(Step), 0});
      X += Step;
      continue;
    }
    const int Run = Same(X, Y);
    if (Run >= 3) {
      R.insert(R.end(), {static_cast<std::uint8_t>(Run), Pair(At(X, Y))});
      X += Run;
      continue;
    }
    // Otherwise gathers a literal stretch, at most 255 long, up to where a run of 3 or a skippable
    // 4 background pixels starts.
    int K = 0;
    while (X + K < W && K < 255 && Same(X + K, Y) < 3 && (!Skip || Zeros(X + K, Y) < 4)) ++K;
    // Counts 0 to 2 after a 00 byte are escapes, so absolute mode needs at least 3 pixels; shorter
    // stretches go out as runs of one.
    if (K < 3) {
      for (int I = 0; I < std::max(K, 1); ++I, ++X) R.insert(R.end(), {1, Pair(At(X, Y))});
      continue;
    }
    // Absolute mode: 00, the count, then the indices, two to a byte in RLE4 with the first pixel
    // in the high nibble, padded to an even length; 5 RLE4 pixels take 3 bytes plus 1 padding
    // byte.
    R.insert(R.end(), {0, static_cast<std::uint8_t>(K)});
    TBytes Data;
    for (int I = 0; I < K; ++I) {
      const std::uint8_t V = At(X + I, Y);
      if (!Four)
        Data.push_back(V);
      else if (I % 2 == 0)
        Data.push_back(static_cast<std::uint8_t>(V << 4));
      else
        Data.back() |= V;
    }
    if (Data.size() % 2) Data.push_back(0);
    R.insert(R.end(), Data.begin(), Data.end());
    X += K;
  }
  // One end-of-bitmap escape closes the data; the last row never writes its own 00 00.
  R.insert(R.end(), {0, 1});
  return R;
}
}  // namespace

// Compression 2 selects RLE4 packing and 1 RLE8; on that path Bits is only written into the
// header.
TBytes MakeBmp(const TTestPicture& P, const TBmpSpec& S) {
  const bool Rle = S.Compression == 1 || S.Compression == 2;
  TBytes Pixels;
  if (Rle) {
    Pixels = RleData(P, S.Compression == 2);
  } else {
    // The same fixed noise for every call and row, so the files are reproducible.
    const TBytes Noise = PseudoRandomBytes(61, 3);
    for (int I = 0; I < P.Height; ++I) {
      const TBytes R = PlainRow(P, S.TopDown ? I : P.Height - 1 - I, S, Noise);
      Pixels.insert(Pixels.end(), R.begin(), R.end());
    }
  }
  // A 12-byte info header is the OS/2 core layout: 16-bit width and height, no compression or size
  // fields, and 3-byte palette entries.
  const bool Os2 = S.InfoSize == 12;
  // Up to 8 bits the table holds ColoursUsed entries, or 1 << Bits when it is 0; deeper pixels
  // carry only ColoursUsed entries. Example: 4 bits with ColoursUsed 0 writes 16.
  const std::size_t Entries = S.Bits <= 8 ? (S.ColoursUsed ? S.ColoursUsed : std::size_t{1} << S.Bits) : S.ColoursUsed;
  // Only a plain 40-byte header with bit fields needs 12 mask bytes after it; the longer headers
  // hold the masks inside.
  const std::size_t MaskBytes = S.Compression == 3 && S.InfoSize == 40 ? 12 : 0;
  // Example: a 52-byte header at 8 bits with ColoursUsed 0 gives 14 + 52 + 256 × 4 = 1090.
  const auto Offset = static_cast<std::uint32_t>(14 + S.InfoSize + MaskBytes + Entries * (Os2 ? 3 : 4));
  TBytes B{'B', 'M'};
  Put32(B, Offset + static_cast<std::uint32_t>(Pixels.size()));
  Put32(B, 0);
  Put32(B, Offset);
  Put32(B, S.InfoSize);
  if (Os2) {
    Put16(B, static_cast<std::uint32_t>(P.Width));
    Put16(B, static_cast<std::uint32_t>(P.Height));
    Put16(B, 1);
    Put16(B, static_cast<std::uint32_t>(S.Bits));
  } else {
    Put32(B, static_cast<std::uint32_t>(P.Width));
    Put32(B, static_cast<std::uint32_t>(S.TopDown ? -P.Height : P.Height));
    Put16(B, 1);
    Put16(B, static_cast<std::uint32_t>(S.Bits));
    Put32(B, S.Compression);
    Put32(B, static_cast<std::uint32_t>(Pixels.size()));
    Put32(B, 2835);
    Put32(B, 2835);
    Put32(B, static_cast<std::uint32_t>(S.ColoursUsed));
    Put32(B, 0);
    // Masks are written as zeros unless the compression is bit fields.
    const TMasks M = S.Compression == 3 ? MasksOf(S) : TMasks{0, 0, 0};
    if (S.InfoSize > 40 || MaskBytes) {
      Put32(B, M.R);
      Put32(B, M.G);
      Put32(B, M.B);
    }
    if (S.InfoSize >= 56) Put32(B, 0);  // alpha mask: none
    if (S.InfoSize >= 108) {
      Put32(B, 0x73524742);   // 'sRGB'
      B.resize(14 + 108, 0);  // end points and gamma: unused for sRGB
    }
    // The 124-byte header adds the rendering intent and three zero words after it.
    if (S.InfoSize == 124) {
      Put32(B, 4);  // rendering intent
      Put32(B, 0);
      Put32(B, 0);
      Put32(B, 0);
    }
  }
  for (std::size_t I = 0; I < Entries; ++I) {
    const TRgb C = I < P.Palette.size() ? P.Palette[I] : TRgb{0, 0, 0};
    B.insert(B.end(), {C.B, C.G, C.R});
    if (!Os2) B.push_back(0);
  }
  // Guards that the header fields and the palette add up to the offset the header claims.
  if (B.size() != Offset) throw std::logic_error("BMP header size");
  B.insert(B.end(), Pixels.begin(), Pixels.end());
  return B;
}

// Entry 0 is forced black so RLE deltas may skip it; the pattern's own zero indices move to 1, so
// entry 0 appears only in the holes: diagonal bands, whole rows and row halves.
TTestPicture MakePatternWithHoles(int Width, int Height, std::size_t PaletteSize, std::uint32_t Seed) {
  TTestPicture P = MakePattern(Width, Height, PaletteSize, Seed);
  P.Palette[0] = {0, 0, 0};  // what a reader shows where RLE data skips pixels
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X) {
      std::uint8_t& I = P.Index[static_cast<std::size_t>(Y) * Width + X];
      if ((X + 2 * Y) % 11 < 5 || (Y % 7 == 3 && X > Width / 2) || Y % 13 == 5 || (Y % 5 == 1 && X < Width / 3))
        I = 0;
      else if (I == 0)
        I = 1;
    }
  return P;
}

// Unchanged for depths that store the palette colour exactly; at 16 and 32 bits each channel is
// cut to its mask's width, so 5-5-5 turns (255, 7, 100) into (248, 0, 96).
TRgb StoredColour(TRgb C, const TBmpSpec& S) {
  if (S.Bits != 16 && S.Bits != 32) return C;
  const TMasks M = MasksOf(S);
  return {Back(C.R, M.R), Back(C.G, M.G), Back(C.B, M.B)};
}
