#pragma once
// The frame as the phone shows it: each RGB565 word widened back to 8 bits a channel by
// repeating its top bits in the low ones (31 -> 255, 16 -> 132), and how far two frames lie
// apart in that view.
#include "Graphics.h"

#include <cstdint>
#include <memory>
#include <vector>

// The 8-bit levels of a 5-bit and a 6-bit channel value.
constexpr std::uint8_t Expand5(unsigned Value) { return static_cast<std::uint8_t>((Value << 3) | (Value >> 2)); }
constexpr std::uint8_t Expand6(unsigned Value) { return static_cast<std::uint8_t>((Value << 2) | (Value >> 4)); }

// A 24-bit bitmap of Width × Height (rows blue, green, red, the top row first) showing Words,
// for a preview at 1:1. Raises EInvalidGraphic when Words does not hold Width × Height words
// or a side is outside 0 .. kMaxPictureSide.
std::unique_ptr<TBitmap> PhoneView(const std::vector<std::uint16_t>& Words, int Width, int Height);

// The peak signal-to-noise ratio in dB of B against A in the phone's view: the mean squared
// difference over the three 8-bit channels of every pixel, against 255². Two equal frames
// give +infinity. Raises EInvalidGraphic when the frames differ in length or are empty.
double FramePsnr(const std::vector<std::uint16_t>& A, const std::vector<std::uint16_t>& B);
