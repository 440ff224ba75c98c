/*
 * Finds the slots of a logo image and decodes their pictures. The scan steps through the bytes at
 * kSlotAlignment and looks for the logo magic followed by a little-endian member length. It then
 * inflates that gzip member into one frame of 320×480 16-bit pixels, and FramePicture turns the
 * frame into a 24-bit bitmap. Bytes covered by a slot's member are skipped, so nothing inside a
 * compressed picture is mistaken for a slot. The rest saves a decoded slot's picture and builds
 * the offset text and file names used for slots.
 */
#include "LogoSlots.h"

#include "Capacity.h"
#include "Compress.h"
#include "Exceptions.h"
#include "FileNames.h"
#include "LogoFormat.h"
#include "Png.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <new>

namespace {
// Little-endian whatever the host's byte order: the bytes 10 27 00 00 give 10000.
std::uint32_t Le32(const std::uint8_t* P) {
  return static_cast<std::uint32_t>(P[0]) | static_cast<std::uint32_t>(P[1]) << 8 |
         static_cast<std::uint32_t>(P[2]) << 16 | static_cast<std::uint32_t>(P[3]) << 24;
}

class TInflater {
public:
  TInflater() {
    // 16 + MAX_WBITS: a gzip member alone, whose CRC-32 and ISIZE zlib checks.
    if (inflateInit2(&FStream, 16 + MAX_WBITS) != Z_OK) throw std::bad_alloc();
  }
  ~TInflater() { inflateEnd(&FStream); }
  TInflater(const TInflater&) = delete;
  TInflater& operator=(const TInflater&) = delete;
  // Hands the stream to zlib calls; the object ends it in its destructor, so each return from
  // InflateMember frees zlib's state.
  z_stream& operator*() { return FStream; }

private:
  z_stream FStream{};
};

// Inflates the member into Frame (kSlotFrameBytes bytes); "" when it is one whole member of
// exactly one frame, else the reason. Remark tells of bytes inside L after the member.
std::string InflateMember(const std::uint8_t* Member, std::uint32_t Size, std::vector<std::uint8_t>& Frame,
                          std::string& Remark) {
  // One byte more than a frame, so that a longer member shows itself.
  Frame.assign(static_cast<std::size_t>(kSlotFrameBytes) + 1, 0);
  TInflater Inflater;
  z_stream& Z = *Inflater;
  Z.next_in = const_cast<Bytef*>(Member);
  Z.avail_in = Size;
  Z.next_out = Frame.data();
  Z.avail_out = static_cast<uInt>(Frame.size());
  // The loop stops at the member's end; before that, the first condition met gives the reason: bad
  // data, no memory (thrown), a full frame buffer (the member inflates past a frame), or input
  // used up before the end (truncated).
  for (;;) {
    const int Rc = inflate(&Z, Z_NO_FLUSH);
    if (Rc == Z_STREAM_END) break;
    if (Rc == Z_DATA_ERROR) return GzipDataErrorText(Z.msg);
    if (Rc == Z_MEM_ERROR) throw std::bad_alloc();
    if (Z.avail_out == 0) return "解压后超过 " + std::to_string(kSlotFrameBytes) + " 字节";
    if (Z.avail_in == 0) return "gzip 成员在中途截断";
    if (Rc != Z_OK) return "zlib 无法解压（" + std::to_string(Rc) + "）";
  }
  // A complete member that inflates to less than one frame is refused too.
  if (Z.total_out != static_cast<uLong>(kSlotFrameBytes))
    return "解压出 " + std::to_string(Z.total_out) + " 字节，应为 " + std::to_string(kSlotFrameBytes) + " 字节";
  // Bytes inside L after the member are only a remark; the slot still counts as decoded.
  if (Z.avail_in > 0) Remark = "长度字段之内、gzip 成员之后还有 " + std::to_string(Z.avail_in) + " 字节";
  return "";
}
}  // namespace

// Each pixel is a little-endian 16-bit RGB565 word, and each channel is widened by repeating its
// top bits: the word 0xF800 gives red 255, green 0 and blue 0. Output bytes go blue, green, red,
// the order of a 24-bit scan line.
std::shared_ptr<TBitmap> FramePicture(const std::uint8_t* Frame) {
  constexpr int Width = 320, Height = 480;
  static_assert(Width * Height * 2 == kSlotFrameBytes);
  auto Picture = std::make_shared<TBitmap>();
  Picture->SetPixelFormat(pf24bit);
  Picture->SetWidth(Width);
  Picture->SetHeight(Height);
  for (int Y = 0; Y < Height; ++Y) {
    std::uint8_t* Out = Picture->ScanLine(Y);
    const std::uint8_t* In = Frame + static_cast<std::ptrdiff_t>(Y) * Width * 2;
    for (int X = 0; X < Width; ++X, In += 2, Out += 3) {
      const unsigned Word = In[0] | In[1] << 8;
      const unsigned R = Word >> 11, G = (Word >> 5) & 0x3F, B = Word & 0x1F;
      Out[0] = static_cast<std::uint8_t>(B << 3 | B >> 2);
      Out[1] = static_cast<std::uint8_t>(G << 2 | G >> 4);
      Out[2] = static_cast<std::uint8_t>(R << 3 | R >> 2);
    }
  }
  return Picture;
}

std::vector<TSlotInfo> ScanLogoSlots(const std::uint8_t* Data, std::size_t Size) {
  std::vector<TSlotInfo> Slots;
  const auto Total = static_cast<std::int64_t>(Size);
  std::int64_t Free = 0;  // the first byte after the last slot's member
  std::size_t DecodedCount = 0;
  std::vector<std::uint8_t> Frame;
  // Only positions with a whole header before the end are tried. Positions inside the last slot's
  // member (At < Free) are skipped, while a slot with a bad length leaves Free where it was, so
  // the scan goes on right after it.
  for (std::int64_t At = 0; At + kLogoHeaderSize <= Total; At += kSlotAlignment) {
    if (At < Free || std::memcmp(Data + At, kLogoMagic.data(), kLogoMagic.size()) != 0) continue;
    TSlotInfo Slot;
    Slot.Offset = At;
    const std::uint32_t L = Le32(Data + At + kLogoMagic.size());
    Slot.MemberSize = L;
    // Fits is the label of the capacity ChooseCapacity accepts for L, and stays "" when it accepts
    // none.
    if (const TCapacityChoice Choice = ChooseCapacity(true, false, false, L); Choice.Accepted)
      Slot.Fits = std::string(Choice.Capacity.Label);
    if (L == 0) {
      Slot.Problem = "长度字段为 0，没有图片";
    } else if (L > Total - At - kLogoHeaderSize) {
      Slot.Problem = "长度字段（" + std::to_string(L) + " 字节）超出了文件末尾";
    } else {
      Free = At + kLogoHeaderSize + L;
      // DecodedCount counts successful decodes only; once it reaches kMaxDecodedSlots, further
      // slots are still listed and skipped over but not inflated.
      if (DecodedCount == kMaxDecodedSlots) {
        Slot.Problem = "只解码前 " + std::to_string(kMaxDecodedSlots) + " 个槽的图片";
      } else {
        std::string Remark;
        Slot.Problem = InflateMember(Data + At + kLogoHeaderSize, L, Frame, Remark);
        if (Slot.Problem.empty()) {
          Slot.Decoded = true;
          // A decoded slot keeps any remark in Problem, so a non-empty Problem alone does not mean
          // the slot failed.
          Slot.Problem = Remark;
          Slot.Picture = FramePicture(Frame.data());
          ++DecodedCount;
        }
      }
    }
    Slots.push_back(std::move(Slot));
  }
  return Slots;
}

// The format follows the extension, whatever its case; anything but .bmp or .png is refused.
void SaveSlotPicture(const TSlotInfo& Slot, const std::string& FileName) {
  if (!Slot.Decoded || !Slot.Picture)
    throw Exception("偏移 " + std::to_string(Slot.Offset) + " 处的第一屏没有解出图片，无法保存");
  const std::string Ext = UpperCase(ExtractFileExt(FileName));
  if (Ext == ".BMP") return Slot.Picture->SaveToFile(FileName);
  if (Ext == ".PNG") return SaveBitmapAsPng(*Slot.Picture, FileName);
  throw Exception("不支持保存为 \"" + Ext + "\"，请用 .bmp 或 .png");
}

std::string SlotOffsetText(std::int64_t Offset) {
  char Text[24];
  // At least five hex digits, zero-padded: offset 4096 gives 0x01000.
  std::snprintf(Text, sizeof Text, "0x%05llx", static_cast<unsigned long long>(Offset));
  return Text;
}

// The extension is dropped from the file name: "logo.img", index 2, offset 131072 and ".png" give
// "logo-slot2-0x20000.png".
std::string SlotPictureName(const std::string& File, std::size_t Index, std::int64_t Offset,
                            const std::string& Extension) {
  return ChangeFileExt(ExtractFileName(File), "") + "-slot" + std::to_string(Index) + "-" + SlotOffsetText(Offset) +
         Extension;
}
