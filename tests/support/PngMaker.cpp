/*
 * Builds PNG test files with libpng's writer and decodes PNG files with libpng's simplified reader
 * as an independent reference. EncodePng writes the header from a TPngSpec, then the optional
 * palette and tRNS, then every row of the caller's packed samples. PngRowBytes gives the row
 * stride used here and by callers laying out Samples. The bytes go into a vector through a write
 * callback instead of a file, and ReferenceDecodePngFile returns 8-bit RGB.
 */
#include "PngMaker.h"

#include <png.h>

#include <cstdlib>

namespace {
// Samples per pixel: grey (0) and palette index (3) one, grey with alpha (4) two, RGB (2) three,
// any other type four.
int Channels(int ColorType) {
  switch (ColorType) {
    case 0:
    case 3: return 1;
    case 4: return 2;
    case 2: return 3;
    default: return 4;
  }
}

void Append(png_structp Png, png_bytep Data, size_t Length) {
  auto* Out = static_cast<TBytes*>(png_get_io_ptr(Png));
  Out->insert(Out->end(), Data, Data + Length);
}
void NoFlush(png_structp) {}
}  // namespace

std::size_t PngRowBytes(const TPngSpec& S) {
  // Bits per row rounded up to whole bytes: width 5, palette, depth 4 gives 20 bits, and (20 + 7)
  // / 8 = 3 bytes.
  return (static_cast<std::size_t>(S.Width) * Channels(S.ColorType) * S.BitDepth + 7) / 8;
}

TBytes EncodePng(const TPngSpec& S, const TBytes& Samples) {
  TBytes Out;
  // Errors end the test program (no setjmp): a misuse of the maker is the test's fault.
  png_structp Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop Info = png_create_info_struct(Png);
  if (setjmp(png_jmpbuf(Png))) std::abort();
  png_set_write_fn(Png, &Out, Append, NoFlush);
  png_set_IHDR(Png, Info, static_cast<png_uint_32>(S.Width), static_cast<png_uint_32>(S.Height), S.BitDepth,
               S.ColorType, S.Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color Palette[256];
  if (S.ColorType == 3) {
    for (std::size_t I = 0; I * 3 < S.Palette.size(); ++I)
      Palette[I] = {S.Palette[I * 3], S.Palette[I * 3 + 1], S.Palette[I * 3 + 2]};
    // The entry count is the byte count divided by 3, so trailing bytes beyond a whole colour are
    // ignored.
    png_set_PLTE(Png, Info, Palette, static_cast<int>(S.Palette.size() / 3));
    if (!S.Alphas.empty())
      png_set_tRNS(Png, Info, const_cast<png_bytep>(S.Alphas.data()), static_cast<int>(S.Alphas.size()), nullptr);
  }
  png_write_info(Png, Info);
  // Adam7 gives 7 passes and no interlace gives 1. libpng takes each pass's pixels from the full
  // rows, so every pass sends all Height rows.
  const int Passes = png_set_interlace_handling(Png);
  const std::size_t RowBytes = PngRowBytes(S);
  for (int Pass = 0; Pass < Passes; ++Pass)
    for (int Y = 0; Y < S.Height; ++Y)
      png_write_row(Png, const_cast<png_bytep>(Samples.data() + static_cast<std::size_t>(Y) * RowBytes));
  png_write_end(Png, nullptr);
  png_destroy_write_struct(&Png, &Info);
  return Out;
}

TBytes ReferenceDecodePngFile(const std::string& FileName, int& Width, int& Height) {
  const TBytes File = ReadBytes(FileName);
  png_image Image{};
  Image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&Image, File.data(), File.size())) return {};
  Image.format = PNG_FORMAT_RGB;
  TBytes Rgb(PNG_IMAGE_SIZE(Image));
  // A black background: the simplified API composites too; the tests use opaque pictures here.
  if (!png_image_finish_read(&Image, nullptr, Rgb.data(), 0, nullptr)) return {};
  Width = static_cast<int>(Image.width);
  Height = static_cast<int>(Image.height);
  return Rgb;
}
