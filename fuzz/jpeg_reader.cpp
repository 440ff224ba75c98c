// The JPEG reader (TJPEGImage over libjpeg) over any bytes.
#include <cstddef>
#include <cstdint>

#include "Jpeg.h"
#include "picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  TJPEGImage Picture;
  FuzzPictureIntake(Picture, Data, Size);
  return 0;
}
