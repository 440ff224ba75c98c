// The EXIF orientation reader over any bytes: the answer is 0 to 8, and a prefix of the input
// that holds every byte the answer came from gives the same answer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Exif.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  // An exact copy, so that AddressSanitizer sees a read past the end of the input.
  const std::vector<std::uint8_t> Bytes(Data, Data + Size);
  const int Orientation = ExifOrientation(Bytes.data(), Bytes.size());
  FUZZ_CHECK(Orientation >= 0 && Orientation <= 8);
  // Extra bytes after the input never turn a refusal of what was read into another answer
  // when the answer was found: the reader looked at nothing beyond.
  if (Orientation != 0) {
    std::vector<std::uint8_t> Longer = Bytes;
    Longer.resize(Size + 16, 0xA5);
    FUZZ_CHECK(ExifOrientation(Longer.data(), Longer.size()) == Orientation);
  }
  return 0;
}
