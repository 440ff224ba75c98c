#include "GraphicFormats.h"

#include "FileNames.h"
#include "Graphics.h"
#include "Jpeg.h"

namespace {
struct TExtension {
  std::string_view Name;  // upper case, dot included
  TGraphicKind Kind;
};
// The one table of picture file extensions.
constexpr TExtension kExtensions[] = {{".BMP", TGraphicKind::Bitmap}, {".JPG", TGraphicKind::Jpeg}};
}  // namespace

TGraphicKind GraphicKindOfFile(std::string_view FileName) {
  const std::string Ext = UpperCase(ExtractFileExt(FileName));
  for (const TExtension& E : kExtensions)
    if (Ext == E.Name) return E.Kind;
  return TGraphicKind::None;
}

std::unique_ptr<TGraphic> NewGraphic(TGraphicKind Kind) {
  switch (Kind) {
    case TGraphicKind::Bitmap: return std::make_unique<TBitmap>();
    case TGraphicKind::Jpeg: return std::make_unique<TJPEGImage>();
    case TGraphicKind::None: break;
  }
  return nullptr;
}

std::unique_ptr<TGraphic> GraphicForFile(std::string_view FileName) { return NewGraphic(GraphicKindOfFile(FileName)); }
