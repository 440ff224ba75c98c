#pragma once
// The PNG picture object over libpng, and a PNG writer for a 24-bit bitmap.
#include "Exceptions.h"
#include "Graphics.h"

#include <string>

// The messages of a PNG the reader refuses; libpng's own reason follows in brackets.
inline constexpr const char* kPngDamagedMessage = "PNG 图片已损坏，无法读取";
inline constexpr const char* kPngTruncatedMessage = "PNG 图片不完整：文件在图片结束之前就结束了";

class TPngImage : public TGraphic {
public:
  // Reads every PNG colour type and depth (palette, grey, 1 to 16 bits, with or without
  // alpha or a transparent colour, interlaced or not) into 8-bit red, green, blue. 16-bit
  // samples are scaled to 8 bits with rounding. Transparency is composited over black, the
  // frame's own background (a preview and a frame then agree). Reads the file to its end
  // (IEND), so a file cut short anywhere, a bad CRC of a critical chunk or a damaged
  // compressed stream is refused: EInvalidGraphic with kPngTruncatedMessage or
  // kPngDamagedMessage, or CheckPictureSize's message for a picture larger than
  // kMaxPictureSide (decided from the header, before the picture is allocated). On failure
  // the object keeps its previous picture.
  void LoadFromStream(TStream& Stream) override;
  int Width() const override { return FWidth; }
  int Height() const override { return FHeight; }
  bool Empty() const override { return !FBits; }
  // Red, green, blue rows (plRgb24).
  TPixelRows Pixels() const override;
  std::unique_ptr<TGraphic> Clone() const override;

private:
  std::shared_ptr<const std::uint8_t[]> FBits;
  std::ptrdiff_t FStride = 0;
  int FWidth = 0;
  int FHeight = 0;
};

// Writes Bitmap (24 or 32 bits a pixel; the unused byte of a 32-bit one is dropped) to
// FileName as an 8-bit RGB PNG, not interlaced, with libpng's default compression. The file is
// created or replaced: written first as FileName + ".tmp" and renamed into place once whole,
// so that a failure leaves an earlier FileName as it was and no partial file. Raises
// EInvalidGraphic for an empty bitmap (no file is touched), EFCreateError naming the ".tmp"
// file when it cannot be created, EWriteError when the disk does not take a write, EOSError
// when the rename fails.
void SaveBitmapAsPng(const TBitmap& Bitmap, const std::string& FileName);
