/*
 * Maps a file name's upper-cased extension to a picture kind through two tables, and makes an
 * empty picture object for a kind. GraphicForFile chains the narrow lookup into NewGraphic, so an
 * unlisted extension yields nullptr.
 */
#include "GraphicFormats.h"

#include "FileNames.h"
#include "Graphics.h"
#include "Jpeg.h"
#include "Png.h"

namespace {
struct TExtension {
  std::string_view Name;  // upper case, dot included
  TGraphicKind Kind;
};
// The one table of picture file extensions.
constexpr TExtension kExtensions[] = {{".BMP", TGraphicKind::Bitmap}, {".JPG", TGraphicKind::Jpeg}};
// The names a fitted picture may have besides.
constexpr TExtension kMoreExtensions[] = {
    {".JPEG", TGraphicKind::Jpeg}, {".JPE", TGraphicKind::Jpeg}, {".PNG", TGraphicKind::Png}};
}  // namespace

TGraphicKind GraphicKindOfFile(std::string_view FileName) {
  const std::string Ext = UpperCase(ExtractFileExt(FileName));
  for (const TExtension& E : kExtensions)
    if (Ext == E.Name) return E.Kind;
  return TGraphicKind::None;
}

TGraphicKind AnyPictureKindOfFile(std::string_view FileName) {
  // The narrow table is searched first, then the extra names. Example: "photo.Jpeg" becomes
  // ".JPEG", misses the first table and is found as Jpeg in the second.
  if (const TGraphicKind Kind = GraphicKindOfFile(FileName); Kind != TGraphicKind::None) return Kind;
  const std::string Ext = UpperCase(ExtractFileExt(FileName));
  for (const TExtension& E : kMoreExtensions)
    if (Ext == E.Name) return E.Kind;
  return TGraphicKind::None;
}

std::unique_ptr<TGraphic> NewGraphic(TGraphicKind Kind) {
  switch (Kind) {
    case TGraphicKind::Bitmap: return std::make_unique<TBitmap>();
    case TGraphicKind::Jpeg: return std::make_unique<TJPEGImage>();
    case TGraphicKind::Png: return std::make_unique<TPngImage>();
    case TGraphicKind::None: break;
  }
  // None falls through to here, giving the caller nullptr as the sign of no known kind.
  return nullptr;
}

std::unique_ptr<TGraphic> GraphicForFile(std::string_view FileName) { return NewGraphic(GraphicKindOfFile(FileName)); }
