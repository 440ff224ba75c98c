#pragma once
// Reading logo images back: the "OGOL" slots an image holds and the pictures they show.
//
// The phone finds a slot at the start of the image and, in the base image, at 131072 and
// 196608. Every slot starts on a 64 KiB boundary, so the scan looks at each boundary that is
// not inside the member of the slot before it and takes every one that starts with "OGOL".
#include "Graphics.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Slots start on multiples of this.
inline constexpr std::int64_t kSlotAlignment = 65536;
// The frame a slot's member inflates to: the phone's 320 × 480 screen in RGB565 words,
// little-endian, rows top first.
inline constexpr std::int64_t kSlotFrameBytes = 320 * 480 * 2;
// Pictures decoded per image at most; a slot beyond them is listed without its picture, so
// that a large backup full of slots costs bounded memory.
inline constexpr std::size_t kMaxDecodedSlots = 16;

struct TSlotInfo {
  std::int64_t Offset = 0;      // of "OGOL" in the image
  std::int64_t MemberSize = 0;  // L, the gzip member's size from the header
  std::string Fits;             // the smallest capacity whose limit L is below: "128K", "160K", "256K"; "" for none
  bool Decoded = false;         // the member inflated to exactly one frame, and Picture shows it
  std::string Problem;          // why it was not decoded; for a decoded slot, a remark or ""
  std::shared_ptr<TBitmap> Picture;  // 320 × 480, 24 bits; null unless Decoded
};

// The slots of the image Data[0 .. Size), in offset order. A slot at offset 0 is listed
// whenever the image starts with "OGOL", a broken one with its Problem; never raises for any
// bytes (std::bad_alloc aside).
std::vector<TSlotInfo> ScanLogoSlots(const std::uint8_t* Data, std::size_t Size);

// The picture the phone shows for a frame of kSlotFrameBytes bytes: each RGB565 word widened to
// 24 bits by repeating its top bits (r8 = r5 << 3 | r5 >> 2, g8 = g6 << 2 | g6 >> 4), so that
// the frame made from the picture again is the same frame.
std::shared_ptr<TBitmap> FramePicture(const std::uint8_t* Frame);

// Saves a decoded slot's picture by FileName's extension (upper-cased a-z): ".BMP" as a 24-bit
// BMP (TBitmap::SaveToFile), ".PNG" as an 8-bit RGB PNG (SaveBitmapAsPng). Any other
// extension, and a slot that was not decoded, is refused with a message (Exception); the
// platform's errors as they come.
void SaveSlotPicture(const TSlotInfo& Slot, const std::string& FileName);

// A slot's offset as the program shows it: "0x" and at least five lower-case hex digits.
std::string SlotOffsetText(std::int64_t Offset);
// The name a slot's picture is saved under: "<File's name without extension>-slot<Index>-"
// + SlotOffsetText(Offset) + Extension.
std::string SlotPictureName(const std::string& File, std::size_t Index, std::int64_t Offset,
                            const std::string& Extension);
