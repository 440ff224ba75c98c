/*
 * Turns RGB565 frame words back into 8-bit colour as the phone shows them: PhoneView builds a
 * bitmap of them, and FramePsnr compares two frames in that view.
 */
#include "PhoneView.h"

#include "Exceptions.h"

#include <cmath>
#include <limits>

std::unique_ptr<TBitmap> PhoneView(const std::vector<std::uint16_t>& Words, int Width, int Height) {
  CheckPictureSize(Width, Height);
  // Multiplied in 64 bits so that two large sides cannot overflow before the count is compared.
  if (Width < 0 || Height < 0 || static_cast<std::uint64_t>(Width) * static_cast<std::uint64_t>(Height) != Words.size())
    throw EInvalidGraphic("帧的字数与尺寸不符");
  auto View = std::make_unique<TBitmap>();
  View->SetPixelFormat(pf24bit);
  View->SetWidth(Width);
  View->SetHeight(Height);
  for (int Y = 0; Y < Height; ++Y) {
    std::uint8_t* Scan = View->ScanLine(Y);
    const std::uint16_t* Word = Words.data() + static_cast<std::size_t>(Y) * static_cast<std::size_t>(Width);
    for (int X = 0; X < Width; ++X, Scan += 3) {
      const unsigned W = Word[X];
      // Blue is the low 5 bits, green the middle 6 and red the top 5; the bitmap's bytes run blue,
      // green, red.
      Scan[0] = Expand5(W & 0x1F);
      Scan[1] = Expand6((W >> 5) & 0x3F);
      Scan[2] = Expand5(W >> 11);
    }
  }
  return View;
}

double FramePsnr(const std::vector<std::uint16_t>& A, const std::vector<std::uint16_t>& B) {
  if (A.size() != B.size() || A.empty()) throw EInvalidGraphic("两帧的大小不同或为空");
  std::uint64_t Sum = 0;
  for (std::size_t I = 0; I < A.size(); ++I) {
    const unsigned P = A[I], Q = B[I];
    const int R = Expand5(P >> 11) - Expand5(Q >> 11);
    const int G = Expand6((P >> 5) & 0x3F) - Expand6((Q >> 5) & 0x3F);
    const int Bl = Expand5(P & 0x1F) - Expand5(Q & 0x1F);
    Sum += static_cast<std::uint64_t>(R * R + G * G + Bl * Bl);
  }
  // Equal frames leave no error, which the ratio below would divide by.
  if (Sum == 0) return std::numeric_limits<double>::infinity();
  const double Mse = static_cast<double>(Sum) / (3.0 * static_cast<double>(A.size()));
  // A mean squared error of 1 gives 10 × log10(65025), about 48.1 dB.
  return 10.0 * std::log10(255.0 * 255.0 / Mse);
}
