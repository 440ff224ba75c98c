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
  int Width() const override { return FImage.width(); }
  int Height() const override { return FImage.height(); }
  bool Empty() const override { return FImage.isNull(); }
  // Format_RGB888 for colour pictures, Format_Grayscale8 for grayscale ones.
  const QImage& Image() const override { return FImage; }
  std::unique_ptr<TGraphic> Clone() const override {
    auto Copy = std::make_unique<TJPEGImage>();
    Copy->FImage = FImage;
    return Copy;
  }

private:
  QImage FImage;
};
