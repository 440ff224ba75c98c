// Image controls: no window of their own; the form paints them from the picture's own pixels.
#include "Win32Toolkit.h"

#include "Graphics.h"
#include "Win32Dpi.h"

#include <algorithm>
#include <vector>

TImage::TImage(TForm* Owner) : TControl(Owner, MakeControlImpl(Owner, TControlKind::Image, nullptr, 0)) {
  FPicture.OnChange = [this] { PictureChanged(); };
}

TImage::~TImage() = default;

void TImage::PictureChanged() {
  const TGraphic* G = FPicture.Graphic();
  if (FAutoSize && G && !G->Empty()) SetBounds(Left(), Top(), G->Width(), G->Height());
  InvalidateImage(*this);
}

const TGraphic* TImage::Shown() const {
  const TGraphic* G = FPicture.Graphic();
  return G && !G->Empty() ? G : nullptr;
}

void PaintImages(TForm& Form, HDC Dc, const RECT& Update) {
  for (int I = 0; I < Form.ComponentCount(); ++I) {
    auto* Image = dynamic_cast<TImage*>(Form.Components(I));
    if (!Image || !Image->Visible() || !Image->Shown()) continue;
    const TPixelRows Rows = Image->Shown()->Pixels();
    const RECT& B = Image->Impl()->Bounds;
    const int Left = Scale(B.left), Top = Scale(B.top);
    const int Width = std::min<int>(Rows.Width, B.right - B.left);
    const int Height = std::min<int>(Rows.Height, B.bottom - B.top);
    // Row by row from the picture's own memory: its rows need not have the 4-byte alignment
    // of a device-independent bitmap, and nothing as large as the picture is copied.
    BITMAPINFO Info{};
    Info.bmiHeader.biSize = sizeof Info.bmiHeader;
    Info.bmiHeader.biWidth = Width;
    Info.bmiHeader.biHeight = 1;
    Info.bmiHeader.biPlanes = 1;
    Info.bmiHeader.biBitCount = Rows.Layout == plBgrx32 ? 32 : 24;
    Info.bmiHeader.biCompression = BI_RGB;
    std::vector<std::uint8_t> Swapped;
    const int FirstRow = std::max(0, static_cast<int>(Update.top) - Top);
    const int LastRow = std::min(Height, static_cast<int>(Update.bottom) - Top);
    for (int Y = FirstRow; Y < LastRow; ++Y) {
      const std::uint8_t* Row = Rows.Bits + static_cast<std::ptrdiff_t>(Y) * Rows.Stride;
      if (Rows.Layout == plRgb24) {
        Swapped.assign(Row, Row + static_cast<std::ptrdiff_t>(Width) * 3);
        for (int X = 0; X < Width; ++X) std::swap(Swapped[X * 3], Swapped[X * 3 + 2]);
        Row = Swapped.data();
      }
      SetDIBitsToDevice(Dc, Left, Top + Y, static_cast<DWORD>(Width), 1, 0, 0, 0, 1, Row, &Info, DIB_RGB_COLORS);
    }
  }
}
