#pragma once
#include "Graphics.h"

#include <memory>
#include <string_view>

// The registry of picture file extensions, as the VCL's TPicture keeps it: one table says which
// picture object reads a file of which extension. ".bmp" is a TBitmap, ".jpg" a TJPEGImage,
// compared after upper-casing a-z; nothing else (".jpeg", ".png", no extension) is taken.
enum class TGraphicKind { None, Bitmap, Jpeg, Png };
// The kind for FileName's extension (ExtractFileExt: from the '.' that is the last of '.', '/'
// and ':'). Never Png.
TGraphicKind GraphicKindOfFile(std::string_view FileName);
// The wider table, for pictures that are fitted to the screen: the above, and ".jpeg" and
// ".jpe" (TJPEGImage) and ".png" (TPngImage, Png.h), compared the same way.
TGraphicKind AnyPictureKindOfFile(std::string_view FileName);
// A new, empty picture object of the kind; nullptr for None.
std::unique_ptr<TGraphic> NewGraphic(TGraphicKind Kind);
// NewGraphic(GraphicKindOfFile(FileName)).
std::unique_ptr<TGraphic> GraphicForFile(std::string_view FileName);
