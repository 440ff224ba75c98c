// The open-picture dialog over GetOpenFileNameW, with a preview pane of ours beside the file
// list.
#include "Win32Toolkit.h"

#include "DialogsBackend.h"
#include "GraphicFormats.h"
#include "Graphics.h"
#include "WinText.h"

#include <commdlg.h>
#include <dlgs.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {
// The preview pane beside the dialog's file list: the selected picture, scaled down to fit.
// The dialog takes it as a child dialog of ours (a template in memory): stc32 marks where the
// standard controls go, the pane lies to its right, and a hook loads the picture whenever the
// selection changes.
constexpr int kPreviewId = 0x0700;

struct TPreview {
  std::unique_ptr<TGraphic> Picture;
};

// A dialog template with its items, built as the system reads it: 16-bit words, each item on a
// 4-byte boundary.
class TTemplate {
public:
  TTemplate(DWORD Style, short Cx, short Cy, WORD Items) {
    Dword(Style);
    Dword(0);                                                                     // extended style
    Words({Items, 0, 0, static_cast<WORD>(Cx), static_cast<WORD>(Cy), 0, 0, 0});  // no menu, class, title
  }
  void Static(DWORD Style, short X, short Y, short Cx, short Cy, WORD Id) {
    while (FWords.size() % 2) FWords.push_back(0);
    Dword(Style);
    Dword(0);
    Words({static_cast<WORD>(X), static_cast<WORD>(Y), static_cast<WORD>(Cx), static_cast<WORD>(Cy), Id, 0xFFFF, 0x0082,
           0, 0});  // the static class, no title, no creation data
  }
  // Memory that GetOpenFileNameW reads as its template handle: fixed memory, since the dialog
  // takes the handle for the template's address (LockResource).
  TGlobalMemory Handle() const {
    TGlobalMemory Memory(GlobalAlloc(GMEM_FIXED, FWords.size() * sizeof(WORD)));
    if (Memory) std::copy(FWords.begin(), FWords.end(), static_cast<WORD*>(static_cast<void*>(Memory.Get())));
    return Memory;
  }

private:
  void Dword(DWORD V) { Words({LOWORD(V), HIWORD(V)}); }
  void Words(std::initializer_list<WORD> W) {
    for (WORD X : W) FWords.push_back(X);
  }
  std::vector<WORD> FWords;
};

void ShowSelected(HWND Dialog, TPreview& Preview) {
  std::vector<wchar_t> Path(32768, L'\0');
  const LRESULT N =
      SendMessageW(GetParent(Dialog), CDM_GETFILEPATH, Path.size(), reinterpret_cast<LPARAM>(Path.data()));
  Preview.Picture.reset();
  if (N > 0) {
    try {
      const std::string Name = PathOf(Path.data());
      std::unique_ptr<TGraphic> Picture = GraphicForFile(Name);
      if (Picture) Picture->LoadFromFile(Name);
      Preview.Picture = std::move(Picture);
    } catch (...) {
      // A file that is no picture simply shows no preview.
    }
  }
  InvalidateRect(GetDlgItem(Dialog, kPreviewId), nullptr, TRUE);
}

void DrawPreview(const DRAWITEMSTRUCT& Item, const TPreview& Preview) {
  FillRect(Item.hDC, &Item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(Item.hDC, const_cast<RECT*>(&Item.rcItem), EDGE_SUNKEN, BF_RECT);
  if (!Preview.Picture || Preview.Picture->Empty()) return;
  const TPixelRows Rows = Preview.Picture->Pixels();
  const int Room = std::max(0, static_cast<int>(Item.rcItem.right - Item.rcItem.left) - 4);
  const int RoomH = std::max(0, static_cast<int>(Item.rcItem.bottom - Item.rcItem.top) - 4);
  if (!Rows.Bits || !Room || !RoomH) return;
  // Scaled to fit, never enlarged; sampled into a bitmap of the pane's size only.
  const double Factor = std::min({1.0, double(Room) / Rows.Width, double(RoomH) / Rows.Height});
  const int W = std::max(1, static_cast<int>(Rows.Width * Factor)),
            H = std::max(1, static_cast<int>(Rows.Height * Factor));
  const int Stride = (W * 3 + 3) & ~3;
  std::vector<std::uint8_t> Pixels(static_cast<std::size_t>(Stride) * H);
  const int Bpp = Rows.Layout == plBgrx32 ? 4 : 3;
  for (int Y = 0; Y < H; ++Y) {
    const std::uint8_t* In =
        Rows.Bits + static_cast<std::ptrdiff_t>(static_cast<long long>(Y) * Rows.Height / H) * Rows.Stride;
    std::uint8_t* Out = Pixels.data() + static_cast<std::ptrdiff_t>(Y) * Stride;
    for (int X = 0; X < W; ++X) {
      const std::uint8_t* P = In + static_cast<std::ptrdiff_t>(static_cast<long long>(X) * Rows.Width / W) * Bpp;
      const bool Rgb = Rows.Layout == plRgb24;
      Out[X * 3] = Rgb ? P[2] : P[0];
      Out[X * 3 + 1] = P[1];
      Out[X * 3 + 2] = Rgb ? P[0] : P[2];
    }
  }
  BITMAPINFO Info{};
  Info.bmiHeader.biSize = sizeof Info.bmiHeader;
  Info.bmiHeader.biWidth = W;
  Info.bmiHeader.biHeight = -H;
  Info.bmiHeader.biPlanes = 1;
  Info.bmiHeader.biBitCount = 24;
  Info.bmiHeader.biCompression = BI_RGB;
  const int Left = Item.rcItem.left + 2 + (Room - W) / 2, Top = Item.rcItem.top + 2 + (RoomH - H) / 2;
  SetDIBitsToDevice(Item.hDC, Left, Top, static_cast<DWORD>(W), static_cast<DWORD>(H), 0, 0, 0, static_cast<UINT>(H),
                    Pixels.data(), &Info, DIB_RGB_COLORS);
}

UINT_PTR CALLBACK PreviewHook(HWND Dialog, UINT Message, WPARAM, LPARAM L) {
  try {
    auto* Preview = reinterpret_cast<TPreview*>(GetWindowLongPtrW(Dialog, DWLP_USER));
    switch (Message) {
      case WM_INITDIALOG:
        SetWindowLongPtrW(Dialog, DWLP_USER, reinterpret_cast<const OPENFILENAMEW*>(L)->lCustData);
        return FALSE;  // the focus stays where the dialog puts it: in the file name
      case WM_NOTIFY:
        if (Preview && reinterpret_cast<const NMHDR*>(L)->code == CDN_SELCHANGE) ShowSelected(Dialog, *Preview);
        return FALSE;
      case WM_DRAWITEM:
        if (Preview && reinterpret_cast<const DRAWITEMSTRUCT*>(L)->CtlID == kPreviewId) {
          DrawPreview(*reinterpret_cast<const DRAWITEMSTRUCT*>(L), *Preview);
          return TRUE;
        }
        return FALSE;
      default: return FALSE;
    }
  } catch (...) {
    return FALSE;  // a preview that fails shows nothing; the dialog goes on
  }
}
}  // namespace

bool BackendOpenDialog(TOpenPictureDialog& Dialog, TForm* Owner) {
  // "description|pattern|…" as the dialog takes it: each part ended by a null, the whole by
  // another.
  std::wstring Filter = WideOf(Dialog.Filter);
  for (wchar_t& C : Filter)
    if (C == L'|') C = L'\0';
  Filter.append(2, L'\0');
  std::vector<wchar_t> Name(32768, L'\0');
  OPENFILENAMEW Open{};
  Open.lStructSize = sizeof Open;
  Open.hwndOwner = Owner ? Owner->Impl()->Window.Get() : MainWindow();
  Open.lpstrFilter = Filter.c_str();
  Open.nFilterIndex = 1;
  Open.lpstrFile = Name.data();
  Open.nMaxFile = static_cast<DWORD>(Name.size());
  // No test that the file exists: a typed name of a missing file is returned too.
  Open.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_ENABLEHOOK | OFN_ENABLETEMPLATEHANDLE;
  TTemplate Pane(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | DS_3DLOOK | DS_CONTROL, 120, 170, 2);
  Pane.Static(WS_CHILD, 0, 0, 8, 170, stc32);
  Pane.Static(WS_CHILD | WS_VISIBLE | SS_OWNERDRAW, 12, 14, 104, 150, kPreviewId);
  const TGlobalMemory Template = Pane.Handle();
  TPreview Preview;
  Open.hInstance = static_cast<HINSTANCE>(Template.Get());
  Open.lpfnHook = PreviewHook;
  Open.lCustData = reinterpret_cast<LPARAM>(&Preview);
  // Without the memory for the pane the dialog still opens, without its preview.
  if (!Template) Open.Flags &= ~static_cast<DWORD>(OFN_ENABLEHOOK | OFN_ENABLETEMPLATEHANDLE);
  if (!GetOpenFileNameW(&Open)) return false;
  Dialog.FileName = PathOf(Name.data());
  return true;
}
