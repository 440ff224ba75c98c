// The controls over user32 and comctl32 version 6: static texts for labels, push buttons with
// an image list for the glyph buttons, radio buttons kept as one group by us, a read-only
// multi-line edit for the memo; images are painted by their form from the picture's own
// pixels.
#include "Classes.h"
#include "Win32Ui.h"

#include "Exceptions.h"
#include "Graphics.h"

#include <algorithm>
#include <vector>

namespace {
// ControlProc is installed and removed with this id, and both calls must pass the same value.
constexpr UINT_PTR kSubclassId = 830;

TForm::TImpl& FormOf(TForm* Owner) { return *Owner->Impl(); }

LRESULT CALLBACK ControlProc(HWND Window, UINT Message, WPARAM W, LPARAM L, UINT_PTR, DWORD_PTR Data);

// Creates a visible child window of zero size on the form's window and gives it the form's font if
// the form has one. With a null Class no window is made: the control keeps only its Bounds and is
// drawn by its form. Throws Exception if the window cannot be created.
std::unique_ptr<TControl::TImpl> MakeImpl(TForm* Owner, TControlKind Kind, const wchar_t* Class, DWORD Style,
                                          DWORD ExStyle = 0) {
  auto Impl = std::make_unique<TControl::TImpl>();
  Impl->Kind = Kind;
  Impl->Parent = FormOf(Owner).Window;
  if (Class) {
    Impl->Window = CreateWindowExW(ExStyle, Class, L"", WS_CHILD | WS_VISIBLE | Style, 0, 0, 0, 0, Impl->Parent,
                                   nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!Impl->Window) throw Exception("Cannot create a control of the window");
    if (FormOf(Owner).Font) SendMessageW(Impl->Window, WM_SETFONT, reinterpret_cast<WPARAM>(FormOf(Owner).Font), FALSE);
  }
  return Impl;
}

// Binds the control's window to the control: its messages come to ControlProc first.
void Bind(TControl& Control) {
  // Controls without a window are left unbound. The pointer is stored twice: GWLP_USERDATA lets
  // ControlOfWindow find the control from a handle, and the subclass data hands it to ControlProc.
  if (HWND W = Control.Impl()->Window) {
    SetWindowLongPtrW(W, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&Control));
    SetWindowSubclass(W, ControlProc, kSubclassId, reinterpret_cast<DWORD_PTR>(&Control));
  }
}

// A windowless control has no area of its own, so the part of the parent under its Bounds is
// invalidated after scaling them to the parent's pixels.
void InvalidateImage(TControl& Image) {
  RECT R = Image.Impl()->Bounds;
  R = {Scale(R.left), Scale(R.top), Scale(R.right), Scale(R.bottom)};
  InvalidateRect(Image.Impl()->Parent, &R, TRUE);
}

// Every radio button among the form's components, in component order, whatever window it lies in.
std::vector<TRadioButton*> RadiosOf(TForm& Form) {
  std::vector<TRadioButton*> Radios;
  for (int I = 0; I < Form.ComponentCount(); ++I)
    if (auto* R = dynamic_cast<TRadioButton*>(Form.Components(I))) Radios.push_back(R);
  return Radios;
}

// The radio buttons of the form that can take focus, in the tab order from Start on.
std::vector<TRadioButton*> GroupFrom(TRadioButton& Start) {
  std::vector<TRadioButton*> Order;
  for (TControl* C : Start.Form()->TabOrder())
    if (auto* R = dynamic_cast<TRadioButton*>(C)) Order.push_back(R);
  // Radio buttons that are missing from the tab order are added after it, so arrows can still
  // reach every one of them.
  for (TRadioButton* R : RadiosOf(*Start.Form()))
    if (std::find(Order.begin(), Order.end(), R) == Order.end()) Order.push_back(R);
  const auto Here = std::find(Order.begin(), Order.end(), &Start);
  // If Start is not found, the group is Start alone and the arrow keys move nothing.
  if (Here == Order.end()) return {&Start};
  // Rotating puts Start first, so Group[1] is the next button in tab order and Group.back() the
  // previous, going round. Example: with order A, B, C and Start B, the result is B, C, A; forward
  // moves to C and backward to A.
  std::rotate(Order.begin(), Here, Order.end());
  std::vector<TRadioButton*> Group;
  for (TRadioButton* R : Order)
    if (R == &Start || (IsWindowVisible(R->Impl()->Window) && IsWindowEnabled(R->Impl()->Window))) Group.push_back(R);
  return Group;
}

// Handles what the controls need beyond the standard window procedure; every message that is not
// consumed here goes on to DefSubclassProc.
LRESULT ControlMessage(TControl& Control, HWND Window, UINT Message, WPARAM W, LPARAM L) {
  TControl::TImpl& C = *Control.Impl();
  switch (Message) {
    case WM_SETCURSOR:
      // Only a client-area cursor request on a crHandPoint control is answered; returning TRUE
      // keeps the default handling from setting the cursor again.
      if (C.Cursor == crHandPoint && LOWORD(L) == HTCLIENT) {
        SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32649)));  // IDC_HAND
        return TRUE;
      }
      break;
    case WM_MOUSEMOVE:
      // The first move into a label reports the entry once and asks for one WM_MOUSELEAVE. The
      // leave case clears Hovering, so the next move reports a new entry.
      if (C.Kind == TControlKind::Label && !C.Hovering) {
        C.Hovering = true;
        TRACKMOUSEEVENT Track{sizeof Track, TME_LEAVE, Window, 0};
        TrackMouseEvent(&Track);
        static_cast<TLabel&>(Control).DoMouseEnter();
      }
      break;
    case WM_MOUSELEAVE:
      if (C.Kind == TControlKind::Label && C.Hovering) {
        C.Hovering = false;
        static_cast<TLabel&>(Control).DoMouseLeave();
      }
      break;
    case WM_GETDLGCODE: {
      // The control's default codes are the starting point, and they are adjusted below by kind.
      LRESULT Code = DefSubclassProc(Window, Message, W, L);
      // The memo passes Tab and Enter on to the window, as the VCL's memo without WantTabs.
      if (C.Kind == TControlKind::Memo) Code &= ~static_cast<LRESULT>(DLGC_WANTTAB | DLGC_WANTALLKEYS);
      // The radio buttons take the arrows themselves: they move within the group in the tab
      // order, round, past the other controls between them.
      if (C.Kind == TControlKind::Radio) Code |= DLGC_WANTARROWS;
      return Code;
    }
    case WM_KEYDOWN:
      // VK_LEFT to VK_DOWN are the four consecutive arrow codes. The key is consumed with 0 even
      // when the group has one button.
      if (C.Kind == TControlKind::Radio && W >= VK_LEFT && W <= VK_DOWN) {
        const bool Forward = W == VK_RIGHT || W == VK_DOWN;
        const std::vector<TRadioButton*> Group = GroupFrom(static_cast<TRadioButton&>(Control));
        if (Group.size() > 1) {
          TRadioButton* Next = Forward ? Group[1] : Group.back();
          // SetChecked also runs CheckRadio, so the other buttons are unchecked and the tab stop
          // moves to Next.
          Next->SetChecked(true);
          SetFocus(Next->Impl()->Window);
        }
        return 0;
      }
      break;
    // The subclass is removed on the window's last message; DefSubclassProc still passes the
    // message on.
    case WM_NCDESTROY: RemoveWindowSubclass(Window, ControlProc, kSubclassId); break;
    default: break;
  }
  return DefSubclassProc(Window, Message, W, L);
}

LRESULT CALLBACK ControlProc(HWND Window, UINT Message, WPARAM W, LPARAM L, UINT_PTR, DWORD_PTR Data) {
  // Data is the TControl pointer that Bind gave to SetWindowSubclass.
  auto* Control = reinterpret_cast<TControl*>(Data);
  return Guarded(0, [&] { return ControlMessage(*Control, Window, Message, W, L); });
}

LOGFONTW FontOf(HWND Window) {
  LOGFONTW F{};
  // A window without a font set gives a zeroed LOGFONTW.
  if (HFONT Font = reinterpret_cast<HFONT>(SendMessageW(Window, WM_GETFONT, 0, 0))) GetObjectW(Font, sizeof F, &F);
  return F;
}

// A 24-bit bitmap of part of a picture's pixels (bottom-up as GDI keeps them).
HBITMAP BitmapOf(const TPixelRows& Rows, const std::vector<int>& Parts, int PartWidth) {
  BITMAPINFO Info{};
  Info.bmiHeader.biSize = sizeof Info.bmiHeader;
  // The width is one part width per entry of Parts, and entries may repeat. Example: Parts
  // {0,0,0,1,0,0} with PartWidth 16 gives 96 pixels: part 0 copied five times and part 1 once.
  Info.bmiHeader.biWidth = PartWidth * static_cast<int>(Parts.size());
  Info.bmiHeader.biHeight = -Rows.Height;
  Info.bmiHeader.biPlanes = 1;
  Info.bmiHeader.biBitCount = 24;
  Info.bmiHeader.biCompression = BI_RGB;
  void* Bits = nullptr;
  HBITMAP Bitmap = CreateDIBSection(nullptr, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0);
  if (!Bitmap) return nullptr;
  // DIB rows are padded to a multiple of 4 bytes: 21 pixels take 63 bytes and are stored in 64.
  const int Stride = (Info.bmiHeader.biWidth * 3 + 3) & ~3;
  for (int Y = 0; Y < Rows.Height; ++Y) {
    auto* Out = static_cast<std::uint8_t*>(Bits) + static_cast<std::ptrdiff_t>(Y) * Stride;
    const std::uint8_t* In = Rows.Bits + static_cast<std::ptrdiff_t>(Y) * Rows.Stride;
    for (std::size_t P = 0; P < Parts.size(); ++P)
      for (int X = 0; X < PartWidth; ++X) {
        const int Sx = Parts[P] * PartWidth + X;
        // A source pixel takes 4 bytes in plBgrx32 and 3 otherwise; the fourth byte is not copied.
        const int Bpp = Rows.Layout == plBgrx32 ? 4 : 3;
        const std::uint8_t* Px = In + static_cast<std::ptrdiff_t>(Sx) * Bpp;
        std::uint8_t* O = Out + (static_cast<std::ptrdiff_t>(P) * PartWidth + X) * 3;
        // The output is in B, G, R order, so plRgb24 pixels are swapped and the other layouts are
        // copied as they lie.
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

// TImpl owns the window, the font and the image list, and frees each one that is set.
TControl::TImpl::~TImpl() {
  if (Window) DestroyWindow(Window);
  if (Font) DeleteObject(Font);
  if (Glyph) ImageList_Destroy(Glyph);
}

TControl* ControlOfWindow(HWND Window) {
  // A handle is resolved only when its parent is a form's window; otherwise the result is null and
  // the window's user data is not read.
  if (!Window || !GetParent(Window) || !FormOfWindow(GetParent(Window))) return nullptr;
  return reinterpret_cast<TControl*>(GetWindowLongPtrW(Window, GWLP_USERDATA));
}

TControl::TControl(TForm* Owner, std::unique_ptr<TImpl> Impl)
    : TComponent(Owner), FForm(Owner), FImpl(std::move(Impl)) {
  Bind(*this);
}

TControl::~TControl() {
  // A windowless control that is still shown has its area invalidated, so the form repaints that
  // area without it.
  if (!FImpl->Window && FImpl->Shown) InvalidateImage(*this);
}

// Windowed controls are moved with scaled coordinates. Windowless ones invalidate both the old and
// the new area, so both get repainted.
void TControl::SetBounds(int Left, int Top, int Width, int Height) {
  if (FImpl->Window) {
    MoveWindow(FImpl->Window, Scale(Left), Scale(Top), Scale(Width), Scale(Height), TRUE);
    return;
  }
  InvalidateImage(*this);
  FImpl->Bounds = {Left, Top, Left + Width, Top + Height};
  InvalidateImage(*this);
}

namespace {
RECT ClientBounds(const TControl::TImpl& C) {
  // Windowless controls give their stored Bounds. Windowed ones give the window's screen rectangle
  // mapped into the parent's client coordinates and unscaled, in the same units SetBounds takes.
  if (!C.Window) return C.Bounds;
  RECT R;
  GetWindowRect(C.Window, &R);
  // The RECT is passed as its two corner POINTs.
  MapWindowPoints(nullptr, C.Parent, reinterpret_cast<POINT*>(&R), 2);
  return {Unscale(R.left), Unscale(R.top), Unscale(R.right), Unscale(R.bottom)};
}
}  // namespace

int TControl::Left() const { return ClientBounds(*FImpl).left; }
int TControl::Top() const { return ClientBounds(*FImpl).top; }
int TControl::Width() const {
  const RECT R = ClientBounds(*FImpl);
  return R.right - R.left;
}
int TControl::Height() const {
  const RECT R = ClientBounds(*FImpl);
  return R.bottom - R.top;
}

bool TControl::Visible() const {
  // For a window only its own WS_VISIBLE bit is read, not its parents'; windowless controls report
  // Shown.
  return FImpl->Window ? (GetWindowLongPtrW(FImpl->Window, GWL_STYLE) & WS_VISIBLE) != 0 : FImpl->Shown;
}

void TControl::SetVisible(bool Visible) {
  if (FImpl->Window) {
    // SW_SHOWNA shows the window without activating it.
    ShowWindow(FImpl->Window, Visible ? SW_SHOWNA : SW_HIDE);
    return;
  }
  FImpl->Shown = Visible;
  InvalidateImage(*this);
}

void* TControl::Native() const { return FImpl->Window; }

void TControl::SetFont(const TFontSpec& Font) {
  if (FImpl->Window) {
    HFONT Old = FImpl->Font;
    // The new font is made and sent before the old one is deleted, so the window never holds a
    // deleted font.
    FImpl->Font = MakeFont(Font.Name, -Font.Height, Font.Style & fsBold);
    SendMessageW(FImpl->Window, WM_SETFONT, reinterpret_cast<WPARAM>(FImpl->Font), TRUE);
    if (Old) DeleteObject(Old);
  }
  // The colour is stored for every control, windowless ones too.
  SetFontColor(Font.Color);
}

TFontSpec TControl::ShownFont() const {
  const LOGFONTW F = FontOf(FImpl->Window);
  // The height undoes SetFont's negation and scaling: lfHeight is negated, unscaled and negated
  // again.
  return {Narrow(F.lfFaceName), -Unscale(-F.lfHeight), ShownFontColor(), F.lfWeight >= FW_BOLD ? unsigned(fsBold) : 0u};
}

void BackendApplyFontColor(TControl& Control) {
  if (HWND W = Control.Impl()->Window) InvalidateRect(W, nullptr, TRUE);
}

// Asks the form for the colours, as the control does when it paints.
TColor TControl::ShownFontColor() const {
  if (!FImpl->Window) return FontColor();
  HDC Dc = CreateCompatibleDC(nullptr);
  // A memory DC goes to the parent with WM_CTLCOLORSTATIC, and the text colour the parent sets on
  // it is read back.
  SendMessageW(FImpl->Parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(Dc), reinterpret_cast<LPARAM>(FImpl->Window));
  const COLORREF Colour = GetTextColor(Dc);
  DeleteDC(Dc);
  return Colour;
}

void TControl::SetCursor(TCursor Cursor) { FImpl->Cursor = Cursor; }

// What the control answers when the system asks it for the cursor.
TCursor TControl::ShownCursor() const {
  if (!FImpl->Window) return FImpl->Cursor;
  // The current cursor is cleared and a client-area WM_SETCURSOR is sent; restoring the old cursor
  // returns the one the control set. Only the hand cursor reads as crHandPoint, and anything else,
  // or no cursor, reads as crDefault.
  HCURSOR Before = ::SetCursor(nullptr);
  SendMessageW(FImpl->Window, WM_SETCURSOR, reinterpret_cast<WPARAM>(FImpl->Window),
               MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  HCURSOR Shown = ::SetCursor(Before);
  return Shown && Shown == LoadCursorW(nullptr, MAKEINTRESOURCEW(32649)) ? crHandPoint : crDefault;
}

bool TControl::CanFocus() const {
  // Labels, images and any control without a window never take focus.
  return FImpl->Window && FImpl->Kind != TControlKind::Label && FImpl->Kind != TControlKind::Image;
}
bool TControl::TabStop() const { return FImpl->Window && (GetWindowLongPtrW(FImpl->Window, GWL_STYLE) & WS_TABSTOP); }
bool TControl::Focused() const { return FImpl->Window && GetFocus() == FImpl->Window; }
void TControl::SetFocus() {
  if (FImpl->Window) ::SetFocus(FImpl->Window);
}

void TControl::Click() {
  if (!FImpl->Window) return;
  // Buttons and radio buttons get BM_CLICK; other controls get a left press and release at client
  // point (2, 2).
  if (FImpl->Kind == TControlKind::Button || FImpl->Kind == TControlKind::Radio) {
    SendMessageW(FImpl->Window, BM_CLICK, 0, 0);
    return;
  }
  SendMessageW(FImpl->Window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  SendMessageW(FImpl->Window, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
}

void TControl::MouseEnter() {
  // A move at (1, 1) goes through ControlMessage's hover path, which is what reports entry for
  // labels.
  if (FImpl->Window) SendMessageW(FImpl->Window, WM_MOUSEMOVE, 0, MAKELPARAM(1, 1));
}

void TControl::MouseLeave() {
  if (FImpl->Window) SendMessageW(FImpl->Window, WM_MOUSELEAVE, 0, 0);
}

// --- labels ---------------------------------------------------------------------------------

TLabel::TLabel(TForm* Owner)
    : TControl(Owner, MakeImpl(Owner, TControlKind::Label, L"STATIC", SS_LEFTNOWORDWRAP | SS_NOTIFY | SS_NOPREFIX)) {}

void TLabel::SetCaption(const std::string& Text) {
  FCaption = Text;
  // FCaption keeps the text as given, and ShownCaption reads the window's text instead.
  SetWindowTextW(Impl()->Window, WideText(Text).c_str());
}

std::string TLabel::ShownCaption() const { return ShownText(Impl()->Window); }

namespace {
void SetStaticKind(HWND Window, DWORD Kind) {
  LONG_PTR Style = GetWindowLongPtrW(Window, GWL_STYLE);
  // Alignment and wrapping share the SS_TYPEMASK field, so setting one kind replaces the other.
  Style = (Style & ~static_cast<LONG_PTR>(SS_TYPEMASK)) | Kind;
  SetWindowLongPtrW(Window, GWL_STYLE, Style);
  InvalidateRect(Window, nullptr, TRUE);
}
DWORD StaticKind(HWND Window) { return GetWindowLongPtrW(Window, GWL_STYLE) & SS_TYPEMASK; }
}  // namespace

void TLabel::SetWordWrap(bool Wrap) {
  const DWORD Kind = StaticKind(Impl()->Window);
  // Only the two left kinds change. A centred or right-aligned label keeps its kind, so wrapping
  // cannot be switched off for it.
  if (Kind == SS_LEFT || Kind == SS_LEFTNOWORDWRAP) SetStaticKind(Impl()->Window, Wrap ? SS_LEFT : SS_LEFTNOWORDWRAP);
}

// Every kind other than SS_LEFTNOWORDWRAP counts as wrapping, including centre and right.
bool TLabel::ShownWordWrap() const { return StaticKind(Impl()->Window) != SS_LEFTNOWORDWRAP; }

void TLabel::SetAlignment(TAlignment Alignment) {
  // Left alignment always returns to the non-wrapping left kind, so an earlier SetWordWrap(true)
  // is lost.
  SetStaticKind(Impl()->Window, Alignment == taCenter         ? SS_CENTER
                                : Alignment == taRightJustify ? SS_RIGHT
                                                              : SS_LEFTNOWORDWRAP);
}

TAlignment TLabel::ShownAlignment() const {
  const DWORD Kind = StaticKind(Impl()->Window);
  return Kind == SS_CENTER ? taCenter : Kind == SS_RIGHT ? taRightJustify : taLeftJustify;
}

// --- images ---------------------------------------------------------------------------------

TImage::TImage(TForm* Owner) : TControl(Owner, MakeImpl(Owner, TControlKind::Image, nullptr, 0)) {
  FPicture.OnChange = [this] { PictureChanged(); };
}

TImage::~TImage() = default;

void TImage::PictureChanged() {
  const TGraphic* G = FPicture.Graphic();
  // With AutoSize on, the control takes the picture's size and keeps its position; the area is
  // invalidated in every case.
  if (FAutoSize && G && !G->Empty()) SetBounds(Left(), Top(), G->Width(), G->Height());
  InvalidateImage(*this);
}

const TGraphic* TImage::Shown() const {
  const TGraphic* G = FPicture.Graphic();
  // A picture that is empty counts as none.
  return G && !G->Empty() ? G : nullptr;
}

// Paints every visible image that has a picture, in component order, so a later image covers an
// earlier one where they overlap. Only the rows inside Update are drawn.
void PaintImages(TForm& Form, HDC Dc, const RECT& Update) {
  for (int I = 0; I < Form.ComponentCount(); ++I) {
    auto* Image = dynamic_cast<TImage*>(Form.Components(I));
    if (!Image || !Image->Visible() || !Image->Shown()) continue;
    const TPixelRows Rows = Image->Shown()->Pixels();
    const RECT& B = Image->Impl()->Bounds;
    const int Left = Scale(B.left), Top = Scale(B.top);
    // The drawn size is the smaller of the picture's size and the Bounds' size, so a larger
    // picture is cut off at the right and bottom.
    const int Width = std::min<int>(Rows.Width, B.right - B.left);
    const int Height = std::min<int>(Rows.Height, B.bottom - B.top);
    // Row by row from the picture's own memory: its rows need not have the 4-byte alignment
    // of a device-independent bitmap, and nothing as large as the picture is copied.
    BITMAPINFO Info{};
    Info.bmiHeader.biSize = sizeof Info.bmiHeader;
    Info.bmiHeader.biWidth = Width;
    // Each row is drawn as a DIB of one row, so the picture's stride never has to match a DIB's
    // padding.
    Info.bmiHeader.biHeight = 1;
    Info.bmiHeader.biPlanes = 1;
    Info.bmiHeader.biBitCount = Rows.Layout == plBgrx32 ? 32 : 24;
    Info.bmiHeader.biCompression = BI_RGB;
    std::vector<std::uint8_t> Swapped;
    // Example: with Top 100, Update from 130 to 160 and Height 200, rows 30 to 59 are drawn.
    const int FirstRow = std::max(0, static_cast<int>(Update.top) - Top);
    const int LastRow = std::min(Height, static_cast<int>(Update.bottom) - Top);
    for (int Y = FirstRow; Y < LastRow; ++Y) {
      const std::uint8_t* Row = Rows.Bits + static_cast<std::ptrdiff_t>(Y) * Rows.Stride;
      // For plRgb24 the row is copied and red and blue are swapped into the B, G, R order a 24-bit
      // DIB expects; the buffer is reused for each row.
      if (Rows.Layout == plRgb24) {
        Swapped.assign(Row, Row + static_cast<std::ptrdiff_t>(Width) * 3);
        for (int X = 0; X < Width; ++X) std::swap(Swapped[X * 3], Swapped[X * 3 + 2]);
        Row = Swapped.data();
      }
      SetDIBitsToDevice(Dc, Left, Top + Y, static_cast<DWORD>(Width), 1, 0, 0, 0, 1, Row, &Info, DIB_RGB_COLORS);
    }
  }
}

// --- memo -----------------------------------------------------------------------------------

TMemo::TMemo(TForm* Owner)
    : TControl(Owner, MakeImpl(Owner, TControlKind::Memo, L"EDIT", ES_MULTILINE | ES_AUTOVSCROLL | WS_TABSTOP,
                               WS_EX_CLIENTEDGE)) {}

void TMemo::SetLines(const std::vector<std::string>& Lines) {
  std::string Text;
  // The lines are joined with "\r\n", the edit control's line break, with none after the last
  // line.
  for (std::size_t I = 0; I < Lines.size(); ++I) Text += (I ? "\r\n" : "") + Lines[I];
  SetWindowTextW(Impl()->Window, WideText(Text).c_str());
}

std::vector<std::string> TMemo::Lines() const {
  std::vector<std::string> Result;
  const std::string Text = ShownText(Impl()->Window);
  std::size_t Start = 0;
  for (;;) {
    // The text is split at each '\n'; with no '\n' left, End is npos and substr takes the rest.
    // Empty text gives one empty line.
    const std::size_t End = Text.find('\n', Start);
    Result.push_back(Text.substr(Start, End - Start));
    if (End == std::string::npos) break;
    Start = End + 1;
  }
  return Result;
}

// EM_SETREADONLY sets the ES_READONLY style that ReadOnly reads back.
void TMemo::SetReadOnly(bool ReadOnly) { SendMessageW(Impl()->Window, EM_SETREADONLY, ReadOnly, 0); }
bool TMemo::ReadOnly() const { return GetWindowLongPtrW(Impl()->Window, GWL_STYLE) & ES_READONLY; }

// --- glyph buttons --------------------------------------------------------------------------

TBitBtn::TBitBtn(TForm* Owner)
    : TControl(Owner, MakeImpl(Owner, TControlKind::Button, L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP)) {}

void TBitBtn::SetCaption(const std::string& Text) { SetWindowTextW(Impl()->Window, WideText(Text).c_str()); }
std::string TBitBtn::Caption() const { return ShownText(Impl()->Window); }

void TBitBtn::SetGlyph(const TBitmap& Glyph, int NumGlyphs) {
  const TPixelRows Rows = Glyph.Pixels();
  // Without pixels, or with NumGlyphs below 1, the button is left unchanged.
  if (!Rows.Bits || NumGlyphs < 1) return;
  // The glyphs are equal slices across the bitmap: 32 pixels with 2 glyphs gives slices of 16, and
  // the second one is used for the disabled state.
  const int W = Rows.Width / NumGlyphs;
  // The bottom-left pixel's colour is the transparent one.
  const std::uint8_t* Corner = Rows.Bits + static_cast<std::ptrdiff_t>(Rows.Height - 1) * Rows.Stride;
  const COLORREF Transparent =
      Rows.Layout == plRgb24 ? RGB(Corner[0], Corner[1], Corner[2]) : RGB(Corner[2], Corner[1], Corner[0]);
  // The button's states in the image list's order: normal, hot, pressed, disabled, default,
  // stylus hot.
  const int Disabled = NumGlyphs > 1 ? 1 : 0;
  HBITMAP Strip = BitmapOf(Rows, {0, 0, 0, Disabled, 0, 0}, W);
  if (!Strip) return;
  // With a masked list, ImageList_AddMasked makes the pixels of the Transparent colour
  // transparent. The list keeps its own copy, so the strip is deleted afterwards.
  HIMAGELIST List = ImageList_Create(W, Rows.Height, ILC_COLOR24 | ILC_MASK, 6, 0);
  ImageList_AddMasked(List, Strip, Transparent);
  DeleteObject(Strip);
  // The glyph sits at the left with a 2-pixel left margin.
  BUTTON_IMAGELIST Images{List, {2, 0, 0, 0}, BUTTON_IMAGELIST_ALIGN_LEFT};
  SendMessageW(Impl()->Window, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&Images));
  // The old list is destroyed only after the button was given the new one.
  if (Impl()->Glyph) ImageList_Destroy(Impl()->Glyph);
  Impl()->Glyph = List;
  InvalidateRect(Impl()->Window, nullptr, TRUE);
}

// --- radio buttons --------------------------------------------------------------------------

TRadioButton::TRadioButton(TForm* Owner)
    : TControl(Owner, MakeImpl(Owner, TControlKind::Radio, L"BUTTON", BS_RADIOBUTTON)) {}

void TRadioButton::SetCaption(const std::string& Text) { SetWindowTextW(Impl()->Window, WideText(Text).c_str()); }
std::string TRadioButton::Caption() const { return ShownText(Impl()->Window); }
bool TRadioButton::Checked() const { return SendMessageW(Impl()->Window, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void TRadioButton::SetChecked(bool Checked) {
  SendMessageW(Impl()->Window, BM_SETCHECK, Checked ? BST_CHECKED : BST_UNCHECKED, 0);
  // Only checking runs CheckRadio; unchecking leaves the tab stops as they are.
  if (Checked) CheckRadio(*this);
}

// The radio buttons of one form are one group: one checked, and it alone a tab stop.
void CheckRadio(TRadioButton& Checked) {
  // The group is every radio button of the form, not one per parent. The checked button gets
  // WS_TABSTOP, and each other button is unchecked and loses it.
  for (TRadioButton* R : RadiosOf(*Checked.Form())) {
    HWND W = R->Impl()->Window;
    if (R != &Checked) SendMessageW(W, BM_SETCHECK, BST_UNCHECKED, 0);
    LONG_PTR Style = GetWindowLongPtrW(W, GWL_STYLE);
    Style = R == &Checked ? (Style | WS_TABSTOP) : (Style & ~static_cast<LONG_PTR>(WS_TABSTOP));
    SetWindowLongPtrW(W, GWL_STYLE, Style);
  }
}

std::unique_ptr<TBitmap> LoadToolkitBitmap(const std::string& Name) {
  // The toolkit's pictures are resources of type "GLYPH" in the program file.
  const std::wstring WName = Wide(Name);
  // The name is looked up in the program's own module, and a failure at any step throws
  // EResNotFound.
  HRSRC Found = FindResourceW(nullptr, WName.c_str(), L"GLYPH");
  HGLOBAL Loaded = Found ? LoadResource(nullptr, Found) : nullptr;
  const void* Bytes = Loaded ? LockResource(Loaded) : nullptr;
  if (!Bytes) throw EResNotFound(Name);
  const auto* First = static_cast<const std::uint8_t*>(Bytes);
  // The resource's bytes are copied into the stream before they are decoded.
  TBytesStream Stream(std::vector<std::uint8_t>(First, First + SizeofResource(nullptr, Found)));
  auto Bitmap = std::make_unique<TBitmap>();
  Bitmap->LoadFromStream(Stream);
  return Bitmap;
}
