/*
 * Finds the EXIF orientation in a JPEG's bytes. ExifOrientation walks the segments from the start
 * marker to the first APP1 segment with the Exif identifier and hands its TIFF block to
 * OrientationInTiff. That function reads the first image file directory through TTiff, whose every
 * read fails rather than go past the block's end.
 */
#include "Exif.h"

#include "Classes.h"
#include "Exceptions.h"

#include <string_view>
#include <vector>

namespace {
constexpr std::uint8_t kMarker = 0xFF, kSoi = 0xD8, kEoi = 0xD9, kSos = 0xDA, kApp1 = 0xE1, kTem = 0x01;
constexpr std::string_view kExifId{"Exif\0\0", 6};
constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kTypeShort = 3;
constexpr std::size_t kIfdEntrySize = 12;

// A TIFF block in one byte order; every read is checked against its end.
class TTiff {
public:
  TTiff(const std::uint8_t* Data, std::size_t Size, bool Motorola) : FData(Data), FSize(Size), FMotorola(Motorola) {}
  bool U16(std::size_t At, std::uint16_t& Out) const {
    // Tested as FSize - At rather than At + 2, so that an offset near the top of size_t cannot
    // wrap round and pass.
    if (At > FSize || FSize - At < 2) return false;
    const std::uint8_t* P = FData + At;
    Out = static_cast<std::uint16_t>(FMotorola ? P[0] << 8 | P[1] : P[1] << 8 | P[0]);
    return true;
  }
  bool U32(std::size_t At, std::uint32_t& Out) const {
    std::uint16_t A, B;
    if (!U16(At, A) || !U16(At + 2, B)) return false;
    // In Motorola order the bytes 00 00 00 08 give A = 0 and B = 8, so 8. In Intel order 08 00 00
    // 00 give A = 8 and B = 0, also 8.
    Out = FMotorola ? std::uint32_t{A} << 16 | B : std::uint32_t{B} << 16 | A;
    return true;
  }
  std::size_t Size() const { return FSize; }

private:
  const std::uint8_t* FData;
  std::size_t FSize;
  bool FMotorola;
};

int OrientationInTiff(const std::uint8_t* Data, std::size_t Size) {
  if (Size < 8) return 0;
  const bool Motorola = Data[0] == 'M' && Data[1] == 'M';
  if (!Motorola && !(Data[0] == 'I' && Data[1] == 'I')) return 0;
  const TTiff Tiff(Data, Size, Motorola);
  std::uint16_t Magic, Count;
  std::uint32_t Ifd;
  // The directory must start past the 8-byte header, and its first two bytes count its entries.
  if (!Tiff.U16(2, Magic) || Magic != 42 || !Tiff.U32(4, Ifd) || Ifd < 8 || !Tiff.U16(Ifd, Count)) return 0;
  // Every entry must lie inside the block: Count entries after the count itself.
  if (static_cast<std::uint64_t>(Ifd) + 2 + std::uint64_t{Count} * kIfdEntrySize > Size) return 0;
  for (std::size_t I = 0; I < Count; ++I) {
    const std::size_t Entry = Ifd + 2 + I * kIfdEntrySize;
    std::uint16_t Tag, Type, Value;
    std::uint32_t Values;
    if (!Tiff.U16(Entry, Tag) || !Tiff.U16(Entry + 2, Type) || !Tiff.U32(Entry + 4, Values) ||
        !Tiff.U16(Entry + 8, Value))
      return 0;
    if (Tag != kOrientationTag) continue;
    // The first orientation tag decides: a wrong type, count or value gives 0 instead of searching
    // on. A single short sits in the first two bytes of the entry's value field.
    if (Type != kTypeShort || Values != 1 || Value < 1 || Value > 8) return 0;
    return Value;
  }
  return 0;
}
}  // namespace

int ExifOrientation(const std::uint8_t* Data, std::size_t Size) {
  if (Size < 2 || Data[0] != kMarker || Data[1] != kSoi) return 0;
  std::size_t At = 2;
  for (;;) {
    if (At >= Size || Data[At] != kMarker) return 0;
    while (At < Size && Data[At] == kMarker) ++At;  // fill bytes
    if (At >= Size) return 0;
    const std::uint8_t Marker = Data[At++];
    if (Marker == kSos || Marker == kEoi || Marker == 0) return 0;
    if (Marker == kTem || (Marker >= 0xD0 && Marker <= 0xD7)) continue;  // no length
    if (Size - At < 2) return 0;
    // The length is big-endian and counts its own two bytes, so At + Length lands on the next
    // marker.
    const std::size_t Length = static_cast<std::size_t>(Data[At] << 8 | Data[At + 1]);
    if (Length < 2 || Size - At < Length) return 0;
    const std::uint8_t* Payload = Data + At + 2;
    const std::size_t PayloadSize = Length - 2;
    // The first APP1 segment with the identifier decides, even when its TIFF block gives 0.
    if (Marker == kApp1 && PayloadSize >= kExifId.size() &&
        std::string_view(reinterpret_cast<const char*>(Payload), kExifId.size()) == kExifId)
      return OrientationInTiff(Payload + kExifId.size(), PayloadSize - kExifId.size());
    At += Length;
  }
}

int ExifOrientationOfFile(const std::string& FileName) {
  try {
    TFileStream File(FileName, fmOpenRead | fmShareDenyNone);
    std::vector<std::uint8_t> Head(kExifHeadSize);
    std::size_t Got = 0;
    // Reads in a loop because a read may return fewer bytes than asked; a shorter file just gives
    // fewer.
    while (Got < Head.size()) {
      const std::int64_t N = File.Read(Head.data() + Got, static_cast<std::int64_t>(Head.size() - Got));
      if (N <= 0) break;
      Got += static_cast<std::size_t>(N);
    }
    return ExifOrientation(Head.data(), Got);
  } catch (const EStreamError&) {
    return 0;
  }
}
