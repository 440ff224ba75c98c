#pragma once
// Picture objects in the manner of the VCL: the abstract TGraphic, and TBitmap
// with its own strict BMP reader (BmpReader.h); which object reads which file is
// GraphicFormats.h's. A TBitmap can also be a drawing target (the 24-bit working bitmap):
// its rows are then blue, green, red bytes, the top row first. The pixels lie in plain memory
// that clones share; a toolkit shows them from there (TGraphic::Pixels).
#include "PictureSize.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class TStream;

// How a picture's rows lie in memory: 3 bytes a pixel in blue, green, red or in red, green,
// blue order, or 4 bytes a pixel in blue, green, red order and one unused byte.
enum TPixelLayout { plBgr24, plRgb24, plBgrx32 };

// A picture's pixels as a toolkit needs them to show them: Height rows of Width pixels, the
// top row first, Stride bytes from one row to the next. Keep holds the memory: while it is
// held the rows stay valid and unchanged (a picture object that writes to shared rows copies
// them first). Bits is null for an empty picture.
struct TPixelRows {
  const std::uint8_t* Bits = nullptr;
  int Width = 0;
  int Height = 0;
  std::ptrdiff_t Stride = 0;
  TPixelLayout Layout = plBgr24;
  std::shared_ptr<const void> Keep;
};

class TGraphic {
public:
  TGraphic() = default;
  TGraphic(const TGraphic&) = delete;
  TGraphic& operator=(const TGraphic&) = delete;
  virtual ~TGraphic() = default;

  // Reads the picture from the stream's position on. Raises EInvalidGraphic (or a subclass)
  // for content the object cannot read whole or a picture that is too large. On failure the
  // object keeps its previous picture.
  virtual void LoadFromStream(TStream& Stream) = 0;
  // LoadFromStream on the file; EFOpenError for a file that cannot be opened.
  virtual void LoadFromFile(const std::string& FileName);
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual bool Empty() const = 0;
  // The picture's pixels as decoded, not a copy; preview controls show these.
  virtual TPixelRows Pixels() const = 0;
  // A picture object of the same kind holding the same picture. The pixels are shared (until
  // one side changes them), so a preview costs no second decode and no copy.
  virtual std::unique_ptr<TGraphic> Clone() const = 0;
};

enum TPixelFormat { pfDevice, pf24bit, pf32bit };

class TBitmap;

class TCanvas {
public:
  explicit TCanvas(TBitmap& Owner) : FOwner(Owner) {}
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  // Copies Graphic at its own size with its top left corner at (X, Y), clipped to the
  // bitmap. Colours are converted to the bitmap's format; an alpha channel is ignored, as a
  // plain block copy would.
  void Draw(int X, int Y, const TGraphic& Graphic);

private:
  TBitmap& FOwner;
};

class TBitmap : public TGraphic {
public:
  TBitmap();
  ~TBitmap() override;

  // Reads 1, 4, 8, 16, 24 and 32-bit BMPs, RLE and bit fields included, into 24 bits.
  // "Bitmap image is not valid" for anything else: a JPEG named .bmp, a file cut short, a
  // header that contradicts itself. A stream longer than kMaxBmpFileSize is not read whole.
  void LoadFromStream(TStream& Stream) override;
  int Width() const override { return FWidth; }
  int Height() const override { return FHeight; }
  bool Empty() const override { return !FBits; }
  TPixelRows Pixels() const override;
  std::unique_ptr<TGraphic> Clone() const override;

  // Resizing keeps the pixels that stay inside and clears the new ones to black.
  // A side outside 0 .. kMaxPictureSide raises EInvalidGraphic.
  void SetWidth(int Value);
  void SetHeight(int Value);
  TPixelFormat PixelFormat() const { return FPixelFormat; }
  void SetPixelFormat(TPixelFormat Value);

  // Writes the picture as a 24-bit BMP: BITMAPFILEHEADER and BITMAPINFOHEADER, the rows
  // bottom-up in blue, green, red order, each padded to 4 bytes. EInvalidGraphic for an empty
  // bitmap; the stream's write errors (EWriteError) as they come.
  void SaveToStream(TStream& Stream) const;
  // SaveToStream into FileName, created or replaced as a whole: the bytes go to a temporary
  // file beside it that is renamed over it once complete (TCustomMemoryStream::SaveToFile), so
  // a failed write leaves an earlier file as it was. EFCreateError, EWriteError.
  void SaveToFile(const std::string& FileName) const;

  TCanvas* Canvas() { return &FCanvas; }
  // Row Y's bytes: for pf24bit 3 bytes a pixel in blue, green, red order; row 0 is the top.
  // Raises EInvalidGraphic("Scan line index out of range") outside 0 .. Height() - 1.
  // Any other pixel format has 4 bytes a pixel: blue, green, red and an unused byte. A bitmap
  // made by LoadFromStream is pf24bit.
  std::uint8_t* ScanLine(int Y);

private:
  friend class TCanvas;
  void Resize(int NewWidth, int NewHeight);
  // Makes the rows this bitmap's own before they are written (a clone may share them).
  void Unshare();

  // Rows of FStride bytes, FHeight of them; null while a side is 0 (a size set while the other
  // side is still 0 has no pixels to live in yet).
  std::shared_ptr<std::uint8_t[]> FBits;
  std::ptrdiff_t FStride = 0;
  int FWidth = 0;
  int FHeight = 0;
  TPixelFormat FPixelFormat = pfDevice;
  TCanvas FCanvas;
};
