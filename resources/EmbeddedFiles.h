#pragma once
// The embedded data files are read through the platform: TResourceStream, found by
// EmbeddedFilePath (Classes.h). Their list is in resources/CMakeLists.txt.

namespace u830::resources {

// Qt resource path of the generate buttons' glyph (32 x 16, two images).
inline constexpr const char* kArrowGlyphPath = ":/glyph/arrow.bmp";

}  // namespace u830::resources
