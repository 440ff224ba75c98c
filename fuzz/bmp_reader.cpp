// The BMP reader (TBitmap) over any bytes: the picked file is the user's, and only its
// extension was checked.
#include <cstddef>
#include <cstdint>

#include "Graphics.h"
#include "picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  TBitmap Picture;
  FuzzPictureIntake(Picture, Data, Size);
  return 0;
}
