/*
 * Keeps a TBitmap's pixels as rows in a reference-counted buffer. Loading decodes a BMP into
 * 24-bit rows, Clone shares the buffer, and the calls that write in place (Draw, ScanLine) call
 * Unshare first so that copies stay apart. Rows are padded to 4 bytes. ConvertRow moves pixels
 * between the 24-bit, swapped 24-bit and 32-bit layouts for drawing, format changes and saving.
 * Saving writes a bottom-up 24-bit BMP.
 */
#include "Graphics.h"

#include "BmpReader.h"
#include "Classes.h"
#include "Exceptions.h"
#include "FileNames.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {
int BytesPerPixel(TPixelFormat Format) { return Format == pf24bit ? 3 : 4; }

// Rows start on 4-byte boundaries, as a device-independent bitmap's do.
std::ptrdiff_t StrideOf(int Width, int PixelBytes) {
  // Example: width 5 at 3 bytes a pixel is 15 bytes, rounded up to 16. Adding 3 and clearing the
  // low two bits rounds up to the next multiple of 4.
  return (static_cast<std::ptrdiff_t>(Width) * PixelBytes + 3) & ~std::ptrdiff_t{3};
}

// Uninitialised rows: every caller writes all of them.
std::shared_ptr<std::uint8_t[]> NewRows(int Width, int Height, std::ptrdiff_t Stride) {
  try {
    // Stride times Height is computed in size_t. An allocation failure becomes EInvalidGraphic
    // naming the width and height instead of bad_alloc.
    return std::shared_ptr<std::uint8_t[]>(new std::uint8_t[static_cast<std::size_t>(Stride) * Height]);
  } catch (const std::bad_alloc&) {
    throw EInvalidGraphic("内存不足，无法建立 " + std::to_string(Width) + " × " + std::to_string(Height) + " 的位图");
  }
}

// Converts Count pixels of a row in layout From into Out, 3 (blue, green, red) or 4 (blue,
// green, red, unused) bytes a pixel.
void ConvertRow(const std::uint8_t* In, TPixelLayout From, int Count, std::uint8_t* Out, int OutBytes) {
  if (From == plBgr24 && OutBytes == 3) {
    std::memcpy(Out, In, static_cast<std::size_t>(Count) * 3);
    return;
  }
  const int InBytes = From == plBgrx32 ? 4 : 3;
  // Swap exchanges the first and third bytes, turning red-green-blue into blue-green-red. A 32-bit
  // output gets 0xFF in its fourth byte.
  const bool Swap = From == plRgb24;
  for (; Count-- > 0; In += InBytes, Out += OutBytes) {
    Out[0] = Swap ? In[2] : In[0];
    Out[1] = In[1];
    Out[2] = Swap ? In[0] : In[2];
    if (OutBytes == 4) Out[3] = 0xFF;
  }
}

int LayoutBytes(TPixelLayout Layout) { return Layout == plBgrx32 ? 4 : 3; }
}  // namespace

void TCanvas::Draw(int X, int Y, const TGraphic& Graphic) {
  TBitmap& Target = FOwner;
  const TPixelRows Source = Graphic.Pixels();
  if (!Source.Bits || !Target.FBits) return;
  // The part of the source that lands inside the target.
  const int Left = std::max(0, -X), Top = std::max(0, -Y);
  const int Right = std::min(Source.Width, Target.FWidth - X);
  const int Bottom = std::min(Source.Height, Target.FHeight - Y);
  if (Left >= Right || Top >= Bottom) return;

  // Unsharing before writing keeps a bitmap made by Clone from seeing these changes.
  Target.Unshare();
  const int OutBytes = BytesPerPixel(Target.FPixelFormat);
  const int InBytes = LayoutBytes(Source.Layout);
  for (int Line = Top; Line < Bottom; ++Line)
    ConvertRow(Source.Bits + Line * Source.Stride + Left * InBytes, Source.Layout, Right - Left,
               Target.FBits.get() + (Y + Line) * Target.FStride + (X + Left) * OutBytes, OutBytes);
}

TBitmap::TBitmap() : FCanvas(*this) {}

TBitmap::~TBitmap() = default;

void TGraphic::LoadFromFile(const std::string& FileName) {
  // The file is opened for reading without denying other openers (fmShareDenyNone) while it is
  // read.
  TFileStream File(FileName, fmOpenRead | fmShareDenyNone);
  LoadFromStream(File);
}

namespace {
// Up to Count bytes from the stream; fewer where it ends (or fails: the decoder then finds
// the picture cut short).
std::vector<std::uint8_t> ReadUpTo(TStream& Stream, std::size_t Count) {
  std::vector<std::uint8_t> Bytes(Count);
  std::size_t Got = 0;
  while (Got < Count) {
    const std::int64_t N = Stream.Read(Bytes.data() + Got, static_cast<std::int64_t>(Count - Got));
    // A read of zero or fewer bytes ends the loop, so a short or failing stream gives fewer bytes
    // instead of an exception.
    if (N <= 0) break;
    Got += static_cast<std::size_t>(N);
  }
  Bytes.resize(Got);
  return Bytes;
}
}  // namespace

void TBitmap::LoadFromStream(TStream& Stream) {
  // Left is the number of bytes from the current position to the end. A negative value, or one
  // above kMaxBmpFileSize, is never read whole.
  const std::int64_t Left = Stream.Size() - Stream.Position();
  if (Left < 0 || static_cast<std::uint64_t>(Left) > kMaxBmpFileSize) {
    // Only the headers: an oversize picture is refused with its size, anything else as invalid.
    const std::vector<std::uint8_t> Head = ReadUpTo(Stream, kBmpHeadersSize);
    // If DecodeBmp asks for rows, the callback throws; if DecodeBmp returns, the line after it
    // throws. This path therefore never loads a picture.
    DecodeBmp(Head.data(), Head.size(),
              [](int, int, std::size_t&) -> std::uint8_t* { throw EInvalidGraphic("Bitmap image is not valid"); });
    throw EInvalidGraphic("Bitmap image is not valid");
  }
  const std::vector<std::uint8_t> File = ReadUpTo(Stream, static_cast<std::size_t>(Left));
  std::shared_ptr<std::uint8_t[]> Bits;
  int Width = 0, Height = 0;
  std::ptrdiff_t Stride = 0;
  // The decoder calls back with the picture's size. The callback allocates 24-bit rows padded to 4
  // bytes and returns their start, with their stride in RowStride.
  DecodeBmp(File.data(), File.size(), [&](int W, int H, std::size_t& RowStride) {
    Width = W;
    Height = H;
    Stride = StrideOf(W, 3);
    Bits = NewRows(W, H, Stride);
    RowStride = static_cast<std::size_t>(Stride);
    return Bits.get();
  });
  // The bitmap's fields change only after DecodeBmp has returned, so a load that throws leaves the
  // previous picture as it was.
  FBits = std::move(Bits);
  FStride = Stride;
  FWidth = Width;
  FHeight = Height;
  FPixelFormat = pf24bit;
}

TPixelRows TBitmap::Pixels() const {
  if (!FBits) return {};
  // pf24bit rows are described as plBgr24, any other format as plBgrx32.
  return {FBits.get(), FWidth, FHeight, FStride, FPixelFormat == pf24bit ? plBgr24 : plBgrx32, FBits};
}

std::unique_ptr<TGraphic> TBitmap::Clone() const {
  auto Copy = std::make_unique<TBitmap>();
  // The rows are shared, not copied; Unshare copies them when either bitmap next writes in place.
  Copy->FBits = FBits;
  Copy->FStride = FStride;
  Copy->FWidth = FWidth;
  Copy->FHeight = FHeight;
  Copy->FPixelFormat = FPixelFormat;
  return Copy;
}

void TBitmap::Unshare() {
  // A use count of 1 means no other holder shares these rows, so nothing needs copying.
  if (!FBits || FBits.use_count() == 1) return;
  std::shared_ptr<std::uint8_t[]> Own = NewRows(FWidth, FHeight, FStride);
  std::memcpy(Own.get(), FBits.get(), static_cast<std::size_t>(FStride) * FHeight);
  FBits = std::move(Own);
}

void TBitmap::SetWidth(int Value) { Resize(Value, FHeight); }

void TBitmap::SetHeight(int Value) { Resize(FWidth, Value); }

void TBitmap::SetPixelFormat(TPixelFormat Value) {
  const TPixelFormat Old = FPixelFormat;
  FPixelFormat = Value;
  // The format is set even when there are no rows. Pixels are converted only when the bytes a
  // pixel change, between 3 and 4.
  if (!FBits || BytesPerPixel(Old) == BytesPerPixel(Value)) return;
  const std::ptrdiff_t Stride = StrideOf(FWidth, BytesPerPixel(Value));
  std::shared_ptr<std::uint8_t[]> Converted = NewRows(FWidth, FHeight, Stride);
  for (int Line = 0; Line < FHeight; ++Line)
    ConvertRow(FBits.get() + Line * FStride, Old == pf24bit ? plBgr24 : plBgrx32, FWidth,
               Converted.get() + Line * Stride, BytesPerPixel(Value));
  FBits = std::move(Converted);
  FStride = Stride;
}

void TBitmap::Resize(int NewWidth, int NewHeight) {
  if (NewWidth < 0 || NewHeight < 0 || NewWidth > kMaxPictureSide || NewHeight > kMaxPictureSide)
    throw EInvalidGraphic("位图尺寸无效（宽 " + std::to_string(NewWidth) + "，高 " + std::to_string(NewHeight) + "）");
  // An unchanged size keeps existing rows. With no rows, the code below still runs.
  if (FBits && NewWidth == FWidth && NewHeight == FHeight) return;
  std::shared_ptr<std::uint8_t[]> Resized;
  std::ptrdiff_t Stride = 0;
  // A zero side leaves no rows (FBits null, stride 0). Otherwise the new rows start zeroed and the
  // overlap of old and new is copied: a 4×3 bitmap resized to 2×5 keeps 3 rows of 2 pixels.
  if (NewWidth > 0 && NewHeight > 0) {
    const int PixelBytes = BytesPerPixel(FPixelFormat);
    Stride = StrideOf(NewWidth, PixelBytes);
    Resized = NewRows(NewWidth, NewHeight, Stride);
    std::memset(Resized.get(), 0, static_cast<std::size_t>(Stride) * NewHeight);
    if (FBits) {
      const int KeptRows = std::min(NewHeight, FHeight);
      const auto KeptBytes = static_cast<std::size_t>(std::min(NewWidth, FWidth) * PixelBytes);
      for (int Line = 0; Line < KeptRows; ++Line)
        std::memcpy(Resized.get() + Line * Stride, FBits.get() + Line * FStride, KeptBytes);
    }
  }
  FBits = std::move(Resized);
  FStride = Stride;
  FWidth = NewWidth;
  FHeight = NewHeight;
}

std::uint8_t* TBitmap::ScanLine(int Y) {
  // The returned row may be written through, so the rows are unshared before it is handed out.
  if (!FBits || Y < 0 || Y >= FHeight) throw EInvalidGraphic("Scan line index out of range");
  Unshare();
  return FBits.get() + Y * FStride;
}

namespace {
// The BMP that SaveToStream writes: the two headers, then the rows.
constexpr std::uint32_t kBmpFileHeaderSize = 14;
constexpr std::uint32_t kBmpInfoHeaderSize = 40;   // BITMAPINFOHEADER
constexpr std::int32_t kBmpPixelsPerMetre = 2835;  // 72 dots per inch

void PutLe(std::vector<std::uint8_t>& Out, std::uint32_t Value, int Bytes) {
  for (int I = 0; I < Bytes; ++I) Out.push_back(static_cast<std::uint8_t>(Value >> (8 * I)));
}

std::vector<std::uint8_t> BmpFile(const TPixelRows& Rows) {
  if (!Rows.Bits) throw EInvalidGraphic("位图是空的，无法保存");
  // Each saved row is Width×3 bytes rounded up to 4, whatever the layout in memory: a 32-bit
  // bitmap 5 pixels wide saves 16-byte rows.
  const std::uint64_t RowBytes = (static_cast<std::uint64_t>(Rows.Width) * 3 + 3) & ~std::uint64_t{3};
  const std::uint64_t ImageBytes = RowBytes * static_cast<std::uint64_t>(Rows.Height);
  // The pixels start right after the 14- and 40-byte headers, at byte 54.
  const std::uint32_t Offset = kBmpFileHeaderSize + kBmpInfoHeaderSize;
  // The sides are at most kMaxPictureSide, so the sizes fit their 32-bit fields.
  std::vector<std::uint8_t> Out;
  Out.reserve(static_cast<std::size_t>(Offset + ImageBytes));
  Out.push_back('B');
  Out.push_back('M');
  PutLe(Out, static_cast<std::uint32_t>(Offset + ImageBytes), 4);
  PutLe(Out, 0, 4);  // reserved
  PutLe(Out, Offset, 4);
  PutLe(Out, kBmpInfoHeaderSize, 4);
  PutLe(Out, static_cast<std::uint32_t>(Rows.Width), 4);
  PutLe(Out, static_cast<std::uint32_t>(Rows.Height), 4);  // positive: the bottom row first
  PutLe(Out, 1, 2);                                        // planes
  PutLe(Out, 24, 2);                                       // bits a pixel
  PutLe(Out, 0, 4);                                        // BI_RGB
  PutLe(Out, static_cast<std::uint32_t>(ImageBytes), 4);
  PutLe(Out, kBmpPixelsPerMetre, 4);
  PutLe(Out, kBmpPixelsPerMetre, 4);
  PutLe(Out, 0, 4);  // colours used
  PutLe(Out, 0, 4);  // colours important
  std::vector<std::uint8_t> Row(static_cast<std::size_t>(RowBytes), 0);
  // Rows go out from the last to the first, as a positive height requires. Row's padding bytes
  // stay zero, since ConvertRow writes only Width×3 bytes.
  for (int Line = Rows.Height - 1; Line >= 0; --Line) {
    ConvertRow(Rows.Bits + Line * Rows.Stride, Rows.Layout, Rows.Width, Row.data(), 3);
    Out.insert(Out.end(), Row.begin(), Row.end());
  }
  return Out;
}
}  // namespace

void TBitmap::SaveToStream(TStream& Stream) const {
  const std::vector<std::uint8_t> File = BmpFile(Pixels());
  // The whole file is built in memory first, so nothing is written when the bitmap is empty and
  // BmpFile throws.
  Stream.WriteBuffer(File.data(), static_cast<std::int64_t>(File.size()));
}

void TBitmap::SaveToFile(const std::string& FileName) const { TBytesStream(BmpFile(Pixels())).SaveToFile(FileName); }
