#pragma once
// The JPEG picture object over libjpeg, with libjpeg's default decompression settings: full
// scale, RGB output (grayscale stays grayscale), the default integer DCT, fancy upsampling.
#include "Exceptions.h"
#include "Graphics.h"

// "JPEG error #%d" with libjpeg's message number. A warning that means picture data is
// missing or damaged (a file cut short, a damaged scan) counts as an error with the warning's
// number, where libjpeg would only warn and fill the gap with grey (the list is in Jpeg.cpp).
class EJPEG : public EInvalidGraphic {
public:
  explicit EJPEG(int Code) : EInvalidGraphic("JPEG error #" + std::to_string(Code)), FCode(Code) {}
  int Code() const { return FCode; }

private:
  int FCode;
};

class TJPEGImage : public TGraphic {
public:
  // Raises EJPEG, or EInvalidGraphic for a picture larger than kMaxPictureSide (checked from
  // the header, before the picture is decoded). Reads the stream in blocks, never whole.
  void LoadFromStream(TStream& Stream) override;
  int Width() const override { return FWidth; }
  int Height() const override { return FHeight; }
  bool Empty() const override { return !FBits; }
  // Red, green, blue rows (plRgb24); a grayscale picture's grey level goes to all three.
  TPixelRows Pixels() const override;
  std::unique_ptr<TGraphic> Clone() const override;

private:
  // The decoded picture is never changed, so clones share it as it is.
  std::shared_ptr<const std::uint8_t[]> FBits;
  std::ptrdiff_t FStride = 0;
  int FWidth = 0;
  int FHeight = 0;
};
