// Glyph buttons: push buttons with an image list for the glyph, and the toolkit's own pictures.
#include "Win32Toolkit.h"

#include "Classes.h"
#include "Exceptions.h"
#include "Graphics.h"
#include "Win32Captions.h"
#include "Win32Errors.h"
#include "WinText.h"

#include <vector>

namespace {
// A 24-bit bitmap of part of a picture's pixels (bottom-up as GDI keeps them). Raises
// Exception with the system's reason when the system cannot make it.
TBitmapHandle BitmapOf(const TPixelRows& Rows, const std::vector<int>& Parts, int PartWidth) {
  BITMAPINFO Info{};
  Info.bmiHeader.biSize = sizeof Info.bmiHeader;
  Info.bmiHeader.biWidth = PartWidth * static_cast<int>(Parts.size());
  Info.bmiHeader.biHeight = -Rows.Height;
  Info.bmiHeader.biPlanes = 1;
  Info.bmiHeader.biBitCount = 24;
  Info.bmiHeader.biCompression = BI_RGB;
  void* Bits = nullptr;
  TBitmapHandle Bitmap(CreateDIBSection(nullptr, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0));
  if (!Bitmap) RaiseLastError("Cannot create the button's glyph");
  const int Stride = (Info.bmiHeader.biWidth * 3 + 3) & ~3;
  for (int Y = 0; Y < Rows.Height; ++Y) {
    auto* Out = static_cast<std::uint8_t*>(Bits) + static_cast<std::ptrdiff_t>(Y) * Stride;
    const std::uint8_t* In = Rows.Bits + static_cast<std::ptrdiff_t>(Y) * Rows.Stride;
    for (std::size_t P = 0; P < Parts.size(); ++P)
      for (int X = 0; X < PartWidth; ++X) {
        const int Sx = Parts[P] * PartWidth + X;
        const int Bpp = Rows.Layout == plBgrx32 ? 4 : 3;
        const std::uint8_t* Px = In + static_cast<std::ptrdiff_t>(Sx) * Bpp;
        std::uint8_t* O = Out + (static_cast<std::ptrdiff_t>(P) * PartWidth + X) * 3;
        if (Rows.Layout == plRgb24) {
          O[0] = Px[2], O[1] = Px[1], O[2] = Px[0];
        } else {
          O[0] = Px[0], O[1] = Px[1], O[2] = Px[2];
        }
      }
  }
  return Bitmap;
}
}  // namespace

TBitBtn::TBitBtn(TForm* Owner)
    : TControl(Owner, MakeControlImpl(Owner, TControlKind::BitBtn, L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP)) {
  Impl()->OnCommand = [this](WORD Code) {
    if (Code == BN_CLICKED) DoClick();
  };
}

void TBitBtn::SetCaption(const std::string& Text) { SetWindowTextW(Impl()->Handle(), WideText(Text).c_str()); }
std::string TBitBtn::Caption() const { return ShownText(Impl()->Handle()); }

void TBitBtn::SetGlyph(const TBitmap& Glyph, int NumGlyphs) {
  const TPixelRows Rows = Glyph.Pixels();
  if (!Rows.Bits || NumGlyphs < 1) return;
  const int W = Rows.Width / NumGlyphs;
  // The bottom-left pixel's colour is the transparent one.
  const std::uint8_t* Corner = Rows.Bits + static_cast<std::ptrdiff_t>(Rows.Height - 1) * Rows.Stride;
  const COLORREF Transparent =
      Rows.Layout == plRgb24 ? RGB(Corner[0], Corner[1], Corner[2]) : RGB(Corner[2], Corner[1], Corner[0]);
  // The button's states in the image list's order: normal, hot, pressed, disabled, default,
  // stylus hot.
  const int Disabled = NumGlyphs > 1 ? 1 : 0;
  const TBitmapHandle Strip = BitmapOf(Rows, {0, 0, 0, Disabled, 0, 0}, W);
  TImageListHandle List(ImageList_Create(W, Rows.Height, ILC_COLOR24 | ILC_MASK, 6, 0));
  if (!List) RaiseLastError("Cannot create the button's image list");
  if (ImageList_AddMasked(List.Get(), Strip.Get(), Transparent) < 0)
    RaiseLastError("Cannot create the button's image list");
  BUTTON_IMAGELIST Images{List.Get(), {2, 0, 0, 0}, BUTTON_IMAGELIST_ALIGN_LEFT};
  SendMessageW(Impl()->Handle(), BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&Images));
  Impl()->Glyph = std::move(List);  // the button draws with the new list from now on
  InvalidateRect(Impl()->Handle(), nullptr, TRUE);
}

std::unique_ptr<TBitmap> LoadToolkitBitmap(const std::string& Name) {
  // The toolkit's pictures are resources of type "GLYPH" in the program file.
  const std::wstring WName = WideOf(Name);
  HRSRC Found = FindResourceW(nullptr, WName.c_str(), L"GLYPH");
  HGLOBAL Loaded = Found ? LoadResource(nullptr, Found) : nullptr;
  const void* Bytes = Loaded ? LockResource(Loaded) : nullptr;
  if (!Bytes) throw EResNotFound(Name);
  const auto* First = static_cast<const std::uint8_t*>(Bytes);
  TBytesStream Stream(std::vector<std::uint8_t>(First, First + SizeofResource(nullptr, Found)));
  auto Bitmap = std::make_unique<TBitmap>();
  Bitmap->LoadFromStream(Stream);
  return Bitmap;
}
