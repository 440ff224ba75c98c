// The resources' references on Windows: the glyph is a resource of type "GLYPH", zlib
// inflates, the system's code page 936 decodes GBK.
#include "embedded_test_support.h"

#include "GzipCheck.h"

#include "WinApi.h"

#include <stdexcept>

namespace u830::test {

std::string readEmbeddedGlyph() {
  const HMODULE module = GetModuleHandleW(nullptr);
  const HRSRC info = FindResourceW(module, L"ARROW", L"GLYPH");
  if (!info) throw std::runtime_error("no resource ARROW of type GLYPH");
  const void* data = LockResource(LoadResource(module, info));
  return std::string(static_cast<const char*>(data), SizeofResource(module, info));
}

// zlib checks the CRC and the length in the trailer.
Inflated inflateWithReference(const std::string& member) {
  const TBytes out = ZlibGunzip(TBytes(member.begin(), member.end()));
  return {!out.empty(), out.size(), out.empty() ? "zlib refused the member" : ""};
}

std::string gbkToUtf8(const std::string& gbk) {
  if (gbk.empty()) return {};
  const int wide = MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, gbk.data(), static_cast<int>(gbk.size()), nullptr, 0);
  if (wide <= 0) throw std::runtime_error("not GBK");
  std::wstring w(static_cast<size_t>(wide), L'\0');
  MultiByteToWideChar(936, 0, gbk.data(), static_cast<int>(gbk.size()), w.data(), wide);
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), wide, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), wide, out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace u830::test
