// The PNG reader (TPngImage over libpng) over any bytes, then the picture fitted to the screen.
#include <cstddef>
#include <cstdint>

#include "Png.h"
#include "picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  TPngImage Picture;
  FuzzPictureIntake(Picture, Data, Size);
  return 0;
}
