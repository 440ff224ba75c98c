#pragma once
// The BMP decoder behind TBitmap, working on the whole file held in memory. It is strict: a
// file that does not hold every pixel it declares is refused, never padded with black.
#include <cstddef>
#include <cstdint>
#include <functional>

// Files larger than this are not read whole: the largest picture allowed (8196 × 8196 at 32
// bits, 268.7 MB of rows) with its headers, a palette and some slack fits well below it.
inline constexpr std::uint64_t kMaxBmpFileSize = 300u * 1024u * 1024u;
// Enough of the file to hold any header and the masks after it.
inline constexpr std::size_t kBmpHeadersSize = 14 + 124 + 12;

// Gives the decoder the place for the picture, once the file has been checked: Height rows of
// Width pixels of blue, green, red bytes, the top row first, Stride bytes from one row to the
// next. Called at most once.
using TBmpRowStore = std::function<std::uint8_t*(int Width, int Height, std::size_t& Stride)>;

// Decodes the BMP file in Data[0 .. Size). Raises EInvalidGraphic("Bitmap image is not valid")
// for anything it cannot read whole, and CheckPictureSize's message for a picture that is too
// large (decided from the header alone, so a prefix of the file is enough for that).
// 1, 4, 8, 16, 24 and 32 bits, palettes, RLE4, RLE8, bit fields, both row orders; alpha is
// ignored.
void DecodeBmp(const std::uint8_t* Data, std::size_t Size, const TBmpRowStore& Store);
