#pragma once
// Scaling a block of pixels with stb_image_resize. Built apart, with SSE arithmetic on 32-bit
// x86, so that the same input gives the same bytes on every system.
#include <cstddef>
#include <cstdint>

// Scales the In block (InWidth × InHeight pixels of Channels bytes, InStride bytes from row
// to row) to Out (OutWidth × OutHeight, rows packed). Channels are taken as sRGB-coded colour,
// none as alpha. Mitchell's filter for a side that shrinks, Catmull-Rom for one that grows,
// edges clamped. Raises EInvalidGraphic when stb cannot get its working memory.
void ResamplePixels(const std::uint8_t* In, int InWidth, int InHeight, std::ptrdiff_t InStride, int Channels,
                    std::uint8_t* Out, int OutWidth, int OutHeight);
