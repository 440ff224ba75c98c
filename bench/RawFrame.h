#pragma once
// The raw frame of a JPEG picture, written as a run writes it: the benchmarks' floors hand it
// to gzip alone.
#include "Graphics.h"
#include "Jpeg.h"
#include "PictureIntake.h"
#include "Rgb565.h"

#include <cstdint>
#include <string>

inline void WriteRawFrameOfJpeg(const std::string& Jpeg, const std::string& RawFrame) {
  TBitmap Work;
  TJPEGImage Picture;
  Picture.LoadFromFile(Jpeg);
  DrawIntoWorkBitmap(Work, Picture);
  TRowBuffer Row{};
  std::uint8_t* Scan = nullptr;
  std::uint16_t* RowPtr = nullptr;
  SaveRgb565(Work, RawFrame, Row, Scan, RowPtr);
}
