#include "PictureIntake.h"

#include "GraphicFormats.h"

TPictureKind PictureKindOf(std::string_view Path) {
  // The platform's registry of extensions decides, as it does for the dialog's preview.
  switch (GraphicKindOfFile(Path)) {
    case TGraphicKind::Bitmap: return TPictureKind::Bmp;
    case TGraphicKind::Jpeg: return TPictureKind::Jpeg;
    case TGraphicKind::Png:  // not in the registry's own table
    case TGraphicKind::None: break;
  }
  return TPictureKind::Refused;
}

bool SizeWarningDue(int Width, int Height) {
  if (Width != kFrameWidth) return true;
  return Height != kFrameHeight;
}

void DrawIntoWorkBitmap(TBitmap& Work, const TGraphic& Source) {
  // Emptied and made 24-bit first, so that sizing it allocates the one 24-bit image that the
  // picture covers: resizing would copy the old content across, and a bitmap of the default
  // format would be made 32-bit and then converted, three pictures' worth at once.
  Work.SetHeight(0);
  Work.SetWidth(0);
  Work.SetPixelFormat(pf24bit);
  Work.SetHeight(Source.Height());
  Work.SetWidth(Source.Width());
  Work.SetPixelFormat(pf24bit);
  Work.Canvas()->Draw(0, 0, Source);
}
