/*
 * Loads a wallpaper JPEG from the system backgrounds folder and turns it into a centred,
 * area-averaged RGB crop of the requested size. Decode lets libjpeg shrink by a power of two while
 * the result still covers the zoomed target. LoadRealPhoto then averages a source square of
 * fractional side Scale into each target pixel, over a region centred in the decoded picture.
 */
#include "RealPhotos.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

namespace {
// Empty when the file cannot be opened; otherwise the file is appended in 64 KiB blocks until
// fread returns 0.
TBytes ReadWhole(const std::string& Path) {
  TBytes Bytes;
  std::FILE* File = std::fopen(Path.c_str(), "rb");
  if (!File) return Bytes;
  std::uint8_t Block[65536];
  std::size_t N;
  while ((N = std::fread(Block, 1, sizeof Block, File)) > 0) Bytes.insert(Bytes.end(), Block, Block + N);
  std::fclose(File);
  return Bytes;
}

struct TRgbPicture {
  int Width = 0, Height = 0;
  TBytes Rgb;
};

// libjpeg's own scaling by 1/2, 1/4 or 1/8 while the picture still covers the target: the
// area average below then has less to do. A broken file ends the test program, as the other
// libjpeg helpers here do.
TRgbPicture Decode(const TBytes& Jpeg, int Width, int Height) {
  jpeg_decompress_struct Info{};
  jpeg_error_mgr Error{};
  Info.err = jpeg_std_error(&Error);
  jpeg_create_decompress(&Info);
  jpeg_mem_src(&Info, Jpeg.data(), static_cast<unsigned long>(Jpeg.size()));
  jpeg_read_header(&Info, TRUE);
  Info.out_color_space = JCS_RGB;
  // Largest power-of-two shrink that still covers the target. A 4000 × 3000 photo for 640 × 960
  // rejects 8 (500 wide) and 4 (750 high) and keeps 2, giving 2000 × 1500.
  unsigned Denom = 8;
  while (Denom > 1 && (Info.image_width / Denom < static_cast<unsigned>(Width) ||
                       Info.image_height / Denom < static_cast<unsigned>(Height)))
    Denom /= 2;
  Info.scale_num = 1;
  Info.scale_denom = Denom;
  jpeg_start_decompress(&Info);
  TRgbPicture P;
  P.Width = static_cast<int>(Info.output_width);
  P.Height = static_cast<int>(Info.output_height);
  P.Rgb.resize(static_cast<std::size_t>(P.Width) * static_cast<std::size_t>(P.Height) * 3);
  // One scanline is read at a time straight into its row of P.Rgb, placed by output_scanline.
  while (Info.output_scanline < Info.output_height) {
    JSAMPROW Row =
        P.Rgb.data() + static_cast<std::size_t>(Info.output_scanline) * static_cast<std::size_t>(P.Width) * 3;
    jpeg_read_scanlines(&Info, &Row, 1);
  }
  jpeg_finish_decompress(&Info);
  jpeg_destroy_decompress(&Info);
  return P;
}
}  // namespace

const std::vector<std::string>& RealPhotoNames() {
  static const std::vector<std::string> Names{
      "Dragonfly_by_Bolly.jpg",
      "picosdeeuropa_by_Aitzol_Berasategi.jpg",
      "Wine_by_Jakkub_Mede.jpg",
      "friends_by_Aitzol_Berasategi.jpg",
      "aitzgorri_by_Aitzol_Berasategi.jpg",
      "seeding_by_Clements_Engelhardt.jpg",
      "sunset_by_Aitzol_Berasategi.jpg",
      "Bridge_by_Sander_Klootwijk.jpg",
  };
  return Names;
}

TBytes LoadRealPhoto(const std::string& Name, int Zoom, int Width, int Height) {
  TBytes Jpeg = ReadWhole("/usr/share/backgrounds/" + Name);
  if (Jpeg.empty()) Jpeg = ReadWhole("Z:/usr/share/backgrounds/" + Name);
  if (Jpeg.empty()) return {};
  const TRgbPicture P = Decode(Jpeg, Width * Zoom, Height * Zoom);
  // Even unscaled, the photo is smaller than the target, so no crop could fill it.
  if (P.Width < Width || P.Height < Height) return {};
  // Each target pixel averages the source square it covers, partly covered pixels by their share.
  const double Scale = std::min(static_cast<double>(P.Width) / Width, static_cast<double>(P.Height) / Height) / Zoom;
  const double Left = (P.Width - Scale * Width) / 2, Top = (P.Height - Scale * Height) / 2;
  TBytes Out(static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height) * 3);
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X) {
      const double X0 = Left + X * Scale, X1 = X0 + Scale, Y0 = Top + Y * Scale, Y1 = Y0 + Scale;
      double Sum[3] = {0, 0, 0}, Weight = 0;
      for (int Sy = static_cast<int>(Y0); Sy < std::min(P.Height, static_cast<int>(std::ceil(Y1))); ++Sy) {
        // Share of source row Sy inside [Y0, Y1): with Y0 = 375 and Y1 = 376.5625, row 375 weighs
        // 1 and row 376 weighs 0.5625.
        const double Wy = std::min(Y1, Sy + 1.0) - std::max(Y0, static_cast<double>(Sy));
        if (Wy <= 0) continue;
        for (int Sx = static_cast<int>(X0); Sx < std::min(P.Width, static_cast<int>(std::ceil(X1))); ++Sx) {
          const double Wx = std::min(X1, Sx + 1.0) - std::max(X0, static_cast<double>(Sx));
          if (Wx <= 0) continue;
          const std::uint8_t* Px =
              &P.Rgb[(static_cast<std::size_t>(Sy) * static_cast<std::size_t>(P.Width) + static_cast<std::size_t>(Sx)) *
                     3];
          for (int C = 0; C < 3; ++C) Sum[C] += Px[C] * Wx * Wy;
          Weight += Wx * Wy;
        }
      }
      // Dividing by the summed weights turns the sums into an average; the weights add up to Scale
      // squared for a square wholly inside the picture.
      for (int C = 0; C < 3; ++C)
        Out[(static_cast<std::size_t>(Y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(X)) * 3 +
            static_cast<std::size_t>(C)] = static_cast<std::uint8_t>(std::lround(Sum[C] / Weight));
    }
  return Out;
}
