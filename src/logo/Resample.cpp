/*
 * Wraps stb_image_resize's single resize call so that each axis gets its own filter and a failed
 * call becomes EInvalidGraphic.
 */
#include "Resample.h"

#include "Exceptions.h"

// The library's code lives in this one file.
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb_image_resize.h>

namespace {
// The filter is chosen per axis: a side scaled from 800 to 400 gets Mitchell, while one scaled
// from 400 to 800, or left the same, gets Catmull-Rom.
stbir_filter FilterFor(int InSide, int OutSide) {
  return OutSide < InSide ? STBIR_FILTER_MITCHELL : STBIR_FILTER_CATMULLROM;
}
}  // namespace

void ResamplePixels(const std::uint8_t* In, int InWidth, int InHeight, std::ptrdiff_t InStride, int Channels,
                    std::uint8_t* Out, int OutWidth, int OutHeight) {
  // An output stride of OutWidth × Channels leaves no gap between Out's rows.
  const int Done =
      stbir_resize(In, InWidth, InHeight, static_cast<int>(InStride), Out, OutWidth, OutHeight, OutWidth * Channels,
                   STBIR_TYPE_UINT8, Channels, STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP,
                   FilterFor(InWidth, OutWidth), FilterFor(InHeight, OutHeight), STBIR_COLORSPACE_SRGB, nullptr);
  if (!Done) throw EInvalidGraphic("内存不足，无法缩放图片");
}
