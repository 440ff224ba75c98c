/*
 * Refuses a picture whose width or height is larger than kMaxPictureSide, with EInvalidGraphic
 * naming both sides.
 */
#include "PictureSize.h"

#include "Exceptions.h"

#include <string>

void CheckPictureSize(long long Width, long long Height) {
  if (Width > kMaxPictureSide || Height > kMaxPictureSide)
    throw EInvalidGraphic("图片尺寸太大（宽 " + std::to_string(Width) + "，高 " + std::to_string(Height) +
                          "），最大为 8196 × 8196");
}
