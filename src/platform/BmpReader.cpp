#include "BmpReader.h"

#include "Exceptions.h"
#include "PictureSize.h"

#include <bit>
#include <cstring>

namespace {
const char kInvalidBitmap[] = "Bitmap image is not valid";

// The one way out for every fault in the file.
[[noreturn]] void Invalid() { throw EInvalidGraphic(kInvalidBitmap); }

std::size_t Mul(std::size_t A, std::size_t B) {
  std::size_t R;
  if (__builtin_mul_overflow(A, B, &R)) Invalid();
  return R;
}

std::size_t Add(std::size_t A, std::size_t B) {
  std::size_t R;
  if (__builtin_add_overflow(A, B, &R)) Invalid();
  return R;
}

enum : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3 };

// Little-endian numbers read byte by byte, each access checked against the end of the file.
class TBytesReader {
public:
  TBytesReader(const std::uint8_t* Data, std::size_t Size) : FData(Data), FSize(Size) {}
  std::uint32_t U16(std::size_t At) const {
    Need(At, 2);
    return static_cast<std::uint32_t>(FData[At]) | static_cast<std::uint32_t>(FData[At + 1]) << 8;
  }
  std::uint32_t U32(std::size_t At) const { return U16(At) | U16(At + 2) << 16; }
  std::int32_t S32(std::size_t At) const { return static_cast<std::int32_t>(U32(At)); }
  // Count bytes from At lie inside the file.
  void Need(std::size_t At, std::size_t Count) const {
    if (At > FSize || Count > FSize - At) Invalid();
  }

private:
  const std::uint8_t* FData;
  std::size_t FSize;
};

// One colour channel of a 16- or 32-bit pixel. Channels of fewer than 8 bits are shifted up
// with the low bits clear, as Windows draws them; wider ones keep their top 8 bits.
struct TChannel {
  std::uint32_t Mask = 0;
  int Shift = 0, Bits = 0;

  TChannel() = default;
  TChannel(std::uint32_t M, int PixelBits) : Mask(M) {
    if (M == 0) Invalid();
    if (PixelBits < 32 && (M >> PixelBits) != 0) Invalid();  // bits the pixel does not have
    Shift = std::countr_zero(M);
    const std::uint32_t Field = M >> Shift;
    if ((Field & (Field + 1)) != 0) Invalid();  // not one run of bits
    Bits = std::popcount(Field);
  }
  std::uint8_t Of(std::uint32_t Pixel) const {
    const std::uint32_t V = (Pixel & Mask) >> Shift;
    return static_cast<std::uint8_t>(Bits >= 8 ? V >> (Bits - 8) : V << (8 - Bits));
  }
};

struct TBgr {
  std::uint8_t B, G, R;
};

struct TLayout {
  int Width = 0, Height = 0;
  bool TopDown = false;
  int Bits = 0;
  std::uint32_t Compression = kRgb;
  std::size_t Offset = 0;   // of the pixel data
  std::size_t DataEnd = 0;  // where the pixel data must end (RLE), or the file's end
  TBgr Palette[256]{};
  std::size_t Colours = 0;  // palette entries; 0 above 8 bits
  TChannel Red, Green, Blue;
};

TLayout ReadHeaders(const std::uint8_t* Data, std::size_t Size) {
  const TBytesReader In(Data, Size);
  In.Need(0, 18);
  if (Data[0] != 'B' || Data[1] != 'M') Invalid();
  TLayout L;
  L.Offset = In.U32(10);
  const std::uint32_t InfoSize = In.U32(14);
  if (InfoSize != 12 && InfoSize != 40 && InfoSize != 52 && InfoSize != 56 && InfoSize != 108 && InfoSize != 124)
    Invalid();
  In.Need(14, InfoSize);

  std::int64_t Width, Height;
  std::uint32_t Planes, ColoursUsed = 0, ImageSize = 0;
  if (InfoSize == 12) {  // OS/2 1.x: unsigned 16-bit sides, 3-byte palette entries
    Width = In.U16(18);
    Height = In.U16(20);
    Planes = In.U16(22);
    L.Bits = static_cast<int>(In.U16(24));
  } else {
    Width = In.S32(18);
    Height = In.S32(22);
    Planes = In.U16(26);
    L.Bits = static_cast<int>(In.U16(28));
    L.Compression = In.U32(30);
    ImageSize = In.U32(34);
    ColoursUsed = In.U32(46);
  }
  L.TopDown = Height < 0;
  if (L.TopDown) Height = -Height;  // from a 32-bit number: no overflow in 64 bits
  if (Width <= 0 || Height == 0) Invalid();
  // Limits before anything is sized from the header.
  CheckPictureSize(Width, Height);
  L.Width = static_cast<int>(Width);
  L.Height = static_cast<int>(Height);
  if (Planes != 1) Invalid();

  const int B = L.Bits;
  switch (L.Compression) {
    case kRgb:
      if (B != 1 && B != 4 && B != 8 && B != 16 && B != 24 && B != 32) Invalid();
      if (InfoSize == 12 && (B == 16 || B == 32)) Invalid();
      break;
    case kRle8:
      if (B != 8 || L.TopDown) Invalid();
      break;
    case kRle4:
      if (B != 4 || L.TopDown) Invalid();
      break;
    case kBitFields:
      if (B != 16 && B != 32) Invalid();
      break;
    default: Invalid();
  }

  // Masks: in the longer headers, or in 12 bytes after the 40-byte one.
  std::size_t TableStart = 14 + InfoSize;
  if (L.Compression == kBitFields) {
    if (InfoSize == 40) {
      In.Need(TableStart, 12);
      TableStart += 12;
    }
    L.Red = TChannel(In.U32(54), B);
    L.Green = TChannel(In.U32(58), B);
    L.Blue = TChannel(In.U32(62), B);
    if ((L.Red.Mask & L.Green.Mask) || (L.Red.Mask & L.Blue.Mask) || (L.Green.Mask & L.Blue.Mask)) Invalid();
  } else if (B == 16) {  // 5-5-5, the top bit unused
    L.Red = TChannel(0x7C00, 16);
    L.Green = TChannel(0x03E0, 16);
    L.Blue = TChannel(0x001F, 16);
  } else if (B == 32) {  // 8-8-8, the top byte (alpha or nothing) ignored
    L.Red = TChannel(0xFF0000, 32);
    L.Green = TChannel(0x00FF00, 32);
    L.Blue = TChannel(0x0000FF, 32);
  }

  std::size_t PaletteEnd = TableStart;
  if (B <= 8) {
    const std::size_t Most = std::size_t{1} << B;
    const std::size_t Entry = InfoSize == 12 ? 3 : 4;
    if (InfoSize == 12) {
      // OS/2 files give no count; the pixel data's offset says how many entries there are.
      if (L.Offset < TableStart) Invalid();
      L.Colours = std::min(Most, (L.Offset - TableStart) / Entry);
    } else {
      L.Colours = ColoursUsed ? ColoursUsed : Most;
      if (ColoursUsed > Most) Invalid();
    }
    if (L.Colours == 0) Invalid();
    PaletteEnd = Add(TableStart, Mul(L.Colours, Entry));
    In.Need(TableStart, PaletteEnd - TableStart);
    for (std::size_t I = 0; I < L.Colours; ++I) {
      const std::uint8_t* E = Data + TableStart + I * Entry;
      L.Palette[I] = {E[0], E[1], E[2]};
    }
  }
  // The pixel data lies after the headers and the palette, and inside the file.
  if (L.Offset < PaletteEnd || L.Offset >= Size) Invalid();

  L.DataEnd = Size;
  if ((L.Compression == kRle4 || L.Compression == kRle8) && ImageSize != 0) {
    In.Need(L.Offset, ImageSize);
    L.DataEnd = L.Offset + ImageSize;
  }
  return L;
}

class TRowWriter {
public:
  TRowWriter(const TLayout& L, std::uint8_t* Out, std::size_t Stride) : FL(L), FOut(Out), FStride(Stride) {}
  // Row Y as stored in the file: 0 is the bottom row unless the rows run top-down.
  std::uint8_t* Row(std::size_t Y) const {
    return FOut + (FL.TopDown ? Y : static_cast<std::size_t>(FL.Height) - 1 - Y) * FStride;
  }
  static void Put(std::uint8_t* P, TBgr C) {
    P[0] = C.B;
    P[1] = C.G;
    P[2] = C.R;
  }
  void PutIndex(std::uint8_t* P, unsigned Index) const {
    if (Index >= FL.Colours) Invalid();
    Put(P, FL.Palette[Index]);
  }

private:
  const TLayout& FL;
  std::uint8_t* FOut;
  std::size_t FStride;
};

// Bytes per stored row of an uncompressed picture: rows are padded to 4 bytes.
std::size_t RowStride(const TLayout& L) {
  return Mul(Add(Mul(static_cast<std::size_t>(L.Width), static_cast<std::size_t>(L.Bits)), 31) / 32, 4);
}

// The whole of every row, its padding included, must be in the file.
void CheckRowsPresent(const TLayout& L, std::size_t Size) {
  TBytesReader(nullptr, Size).Need(L.Offset, Mul(RowStride(L), static_cast<std::size_t>(L.Height)));
}

void DecodeRows(const TLayout& L, const std::uint8_t* Data, const TRowWriter& W) {
  const std::size_t Width = static_cast<std::size_t>(L.Width), Stride = RowStride(L);
  for (std::size_t Y = 0; Y < static_cast<std::size_t>(L.Height); ++Y) {
    const std::uint8_t* In = Data + L.Offset + Y * Stride;
    std::uint8_t* Out = W.Row(Y);
    for (std::size_t X = 0; X < Width; ++X, Out += 3) switch (L.Bits) {
        case 1: W.PutIndex(Out, (In[X / 8] >> (7 - X % 8)) & 1); break;
        case 4: W.PutIndex(Out, (In[X / 2] >> (X % 2 ? 0 : 4)) & 15); break;
        case 8: W.PutIndex(Out, In[X]); break;
        case 24: std::memcpy(Out, In + X * 3, 3); break;
        case 16: {
          const std::uint32_t P = In[X * 2] | static_cast<std::uint32_t>(In[X * 2 + 1]) << 8;
          TRowWriter::Put(Out, {L.Blue.Of(P), L.Green.Of(P), L.Red.Of(P)});
          break;
        }
        default: {
          const std::uint8_t* Q = In + X * 4;
          const std::uint32_t P = Q[0] | static_cast<std::uint32_t>(Q[1]) << 8 |
                                  static_cast<std::uint32_t>(Q[2]) << 16 | static_cast<std::uint32_t>(Q[3]) << 24;
          TRowWriter::Put(Out, {L.Blue.Of(P), L.Green.Of(P), L.Red.Of(P)});
        }
      }
  }
}

// RLE4 and RLE8. Pixels that a delta or an early end of line skips are no part of the picture
// and stay black: palette entry 0 would be an arbitrary colour, and the format leaves them
// undefined. A run or escape that reaches outside the bitmap, or data that stops before its
// end-of-bitmap escape, refuses the file.
void DecodeRle(const TLayout& L, const std::uint8_t* Data, const TRowWriter& W) {
  for (std::size_t Y = 0; Y < static_cast<std::size_t>(L.Height); ++Y)
    std::memset(W.Row(Y), 0, static_cast<std::size_t>(L.Width) * 3);
  const bool Four = L.Compression == kRle4;
  const std::size_t Width = static_cast<std::size_t>(L.Width), Height = static_cast<std::size_t>(L.Height);
  std::size_t P = L.Offset, X = 0, Y = 0;
  auto Fits = [&](std::size_t Count) { return Y < Height && Count <= Width - X; };
  for (;;) {
    if (L.DataEnd - P < 2) Invalid();  // no end-of-bitmap escape
    const std::size_t A = Data[P], B = Data[P + 1];
    P += 2;
    if (A > 0) {  // A pixels of the value (RLE4: of its two nibbles in turn)
      if (!Fits(A)) Invalid();
      std::uint8_t* Out = W.Row(Y) + X * 3;
      for (std::size_t I = 0; I < A; ++I, Out += 3) W.PutIndex(Out, Four ? (I % 2 ? B & 15 : B >> 4) : B);
      X += A;
      continue;
    }
    switch (B) {
      case 0:  // end of line
        X = 0;
        if (++Y > Height) Invalid();
        break;
      case 1:  // end of bitmap
        return;
      case 2: {  // delta: right and up
        if (L.DataEnd - P < 2) Invalid();
        X += Data[P];
        Y += Data[P + 1];
        P += 2;
        if (X > Width || Y >= Height) Invalid();
        break;
      }
      default: {  // B pixels stored as they are, padded to a 16-bit boundary
        const std::size_t Bytes = Four ? (B + 1) / 2 : B;
        if (!Fits(B) || L.DataEnd - P < Bytes + Bytes % 2) Invalid();
        std::uint8_t* Out = W.Row(Y) + X * 3;
        for (std::size_t I = 0; I < B; ++I, Out += 3)
          W.PutIndex(Out, Four ? (I % 2 ? Data[P + I / 2] & 15 : Data[P + I / 2] >> 4) : Data[P + I]);
        X += B;
        P += Bytes + Bytes % 2;
      }
    }
  }
}
}  // namespace

void DecodeBmp(const std::uint8_t* Data, std::size_t Size, const TBmpRowStore& Store) {
  const TLayout L = ReadHeaders(Data, Size);
  const bool Rle = L.Compression == kRle4 || L.Compression == kRle8;
  if (!Rle) CheckRowsPresent(L, Size);  // before the store is asked for room
  std::size_t OutStride = 0;
  std::uint8_t* Out = Store(L.Width, L.Height, OutStride);
  const TRowWriter W(L, Out, OutStride);
  if (Rle)
    DecodeRle(L, Data, W);
  else
    DecodeRows(L, Data, W);
}
