/*
 * Builds the whole logo image in memory from the base image and the compressed frame, then writes
 * it to the file in one call.
 */
#include "LogoImage.h"

#include "Exceptions.h"

#include <algorithm>
#include <vector>

void WriteLogoImage(TStream& BaseImage, TStream& CompressedFrame, const TCapacity& Capacity,
                    const std::string& FileName) {
  if (const std::int64_t BaseSize = BaseImage.Size(); BaseSize != kLogoImageSize)
    throw EStreamError("基础 logo 映像的大小不对（" + std::to_string(BaseSize) + " 字节，应为 " +
                       std::to_string(kLogoImageSize) + " 字节）");
  const std::int64_t L = CompressedFrame.Size();
  // L must stay below the limit, so at least one 0xFF byte follows the frame.
  if (L < 0 || L >= Capacity.PayloadLimit || kLogoHeaderSize + Capacity.PayloadLimit > kLogoImageSize)
    throw EStreamError("压缩后的文件（" + std::to_string(L) + " 字节）放不进 " + std::string(Capacity.Label) +
                       " 的 logo 分区");

  // Created only after both checks, so refused input leaves an existing file untouched.
  TFileStream Image(FileName, fmCreate);
  // Made whole in memory and written at once: a quarter megabyte in one call where the system
  // charges for every call (Wine's file server above all).
  std::vector<std::uint8_t> Bytes(static_cast<std::size_t>(kLogoImageSize));
  BaseImage.SetPosition(0);
  BaseImage.ReadBuffer(Bytes.data(), kLogoImageSize);
  const auto Size = static_cast<std::uint32_t>(L);
  auto Out = std::copy(kLogoMagic.begin(), kLogoMagic.end(), Bytes.begin());
  // L's four bytes, lowest first: L = 1000 gives E8 03 00 00.
  for (std::size_t I = 0; I < 4; ++I) *Out++ = static_cast<std::uint8_t>(Size >> (8 * I));
  CompressedFrame.SetPosition(0);
  if (L > 0) CompressedFrame.ReadBuffer(&*Out, L);
  // From offset 8 + L up to 8 + limit; the base image's bytes after that stay as they are.
  std::fill(Out + L, Out + Capacity.PayloadLimit, std::uint8_t{0xFF});
  Image.WriteBuffer(Bytes.data(), kLogoImageSize);
}
