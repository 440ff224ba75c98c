// What every control over user32 shares: its child window in the form, bound to the control
// by a subclass whose procedure handles the common messages (the cursor, the mouse entering
// and leaving) and passes the rest to the control's kind; place, font, colour, focus, clicks.
#include "Win32Toolkit.h"

#include "ControlsBackend.h"
#include "Win32Dpi.h"
#include "Win32Fonts.h"
#include "WinText.h"

namespace {
// Identifies this subclass on each control window, so ControlProc removes exactly its own on
// WM_NCDESTROY.
constexpr UINT_PTR kSubclassId = 830;

// The control's kind has the first say through OnMessage, and any value it returns ends the
// message there. Otherwise crHandPoint controls get the system hand cursor over their client area,
// and everything else goes to the window's own procedure.
LRESULT ControlMessage(TControl& Control, HWND Window, UINT Message, WPARAM W, LPARAM L) {
  TControl::TImpl& C = *Control.Impl();
  if (C.OnMessage)
    if (const std::optional<LRESULT> Handled = C.OnMessage(Window, Message, W, L)) return *Handled;
  if (Message == WM_SETCURSOR && C.Cursor == crHandPoint && LOWORD(L) == HTCLIENT) {
    SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32649)));  // IDC_HAND
    return TRUE;
  }
  return DefSubclassProc(Window, Message, W, L);
}

LRESULT CALLBACK ControlProc(HWND Window, UINT Message, WPARAM W, LPARAM L, UINT_PTR, DWORD_PTR Data) {
  // The subclass is removed on the window's last message, before the default handling, and this
  // message never reaches the control's OnMessage.
  if (Message == WM_NCDESTROY) {
    RemoveWindowSubclass(Window, ControlProc, kSubclassId);
    return DefSubclassProc(Window, Message, W, L);
  }
  auto* Control = reinterpret_cast<TControl*>(Data);
  return Guarded(0, [&] { return ControlMessage(*Control, Window, Message, W, L); });
}

// Binds the control's window to the control: its messages come to ControlProc first.
void Bind(TControl& Control) {
  // Controls without a window, which the form paints, are not bound. GWLP_USERDATA is what
  // ControlOfWindow reads back, and the subclass data gives ControlProc the same pointer.
  if (HWND W = Control.Impl()->Handle()) {
    SetWindowLongPtrW(W, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&Control));
    SetWindowSubclass(W, ControlProc, kSubclassId, reinterpret_cast<DWORD_PTR>(&Control));
  }
}

// Windowless controls keep their Bounds in 96-DPI units. For a window, the screen rectangle is
// mapped into the parent's client coordinates and unscaled, so both cases return the same units.
RECT ClientBounds(const TControl::TImpl& C) {
  if (!C.Handle()) return C.Bounds;
  RECT R;
  GetWindowRect(C.Handle(), &R);
  MapWindowPoints(nullptr, C.Parent, reinterpret_cast<POINT*>(&R), 2);
  return {Unscale(R.left), Unscale(R.top), Unscale(R.right), Unscale(R.bottom)};
}
}  // namespace

// The parent is the group box's window when one is given, else the form's. A null Class makes no
// window, for controls that the form paints. The form's font, if any, is applied at once, so the
// control starts with it.
std::unique_ptr<TControl::TImpl> MakeControlImpl(TForm* Owner, TControlKind Kind, const wchar_t* Class, DWORD Style,
                                                 DWORD ExStyle, TGroupBox* Parent) {
  auto Impl = std::make_unique<TControl::TImpl>();
  Impl->Kind = Kind;
  Impl->Parent = Parent ? Parent->Impl()->Handle() : Owner->Impl()->Window.Get();
  if (Class) {
    Impl->Window.Reset(CreateToolkitWindow(ExStyle, Class, WS_CHILD | WS_VISIBLE | Style, 0, 0, 0, 0, Impl->Parent,
                                           "Cannot create a control of the window"));
    if (HFONT Font = Owner->Impl()->Font.Get())
      SendMessageW(Impl->Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(Font), FALSE);
  }
  return Impl;
}

void InvalidateImage(TControl& Image) {
  RECT R = Image.Impl()->Bounds;
  // Bounds are kept unscaled, but the parent's client area is in device pixels, so the rectangle
  // is scaled before it is invalidated.
  R = {Scale(R.left), Scale(R.top), Scale(R.right), Scale(R.bottom)};
  InvalidateRect(Image.Impl()->Parent, &R, TRUE);
}

TControl* ControlOfWindow(HWND Window) {
  // A control's window lies in its form's, or in a group box there.
  if (!Window || !GetParent(Window) || !FormOfWindow(GetAncestor(Window, GA_ROOT))) return nullptr;
  return reinterpret_cast<TControl*>(GetWindowLongPtrW(Window, GWLP_USERDATA));
}

TControl::TControl(TForm* Owner, std::unique_ptr<TImpl> Impl)
    : TComponent(Owner), FForm(Owner), FImpl(std::move(Impl)) {
  Bind(*this);
}

TControl::~TControl() {
  // A shown windowless control leaves its image on the form, so its place is invalidated to make
  // the form repaint without it.
  if (!FImpl->Handle() && FImpl->Shown) InvalidateImage(*this);
}

void TControl::SetBounds(int Left, int Top, int Width, int Height) {
  if (FImpl->Handle()) {
    MoveWindow(FImpl->Handle(), Scale(Left), Scale(Top), Scale(Width), Scale(Height), TRUE);
    return;
  }
  // Both the old place and the new one are invalidated, so the form erases the image where it was
  // and paints it where it now is.
  InvalidateImage(*this);
  FImpl->Bounds = {Left, Top, Left + Width, Top + Height};
  InvalidateImage(*this);
}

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
  return FImpl->Handle() ? (GetWindowLongPtrW(FImpl->Handle(), GWL_STYLE) & WS_VISIBLE) != 0 : FImpl->Shown;
}

void TControl::SetVisible(bool Visible) {
  if (FImpl->Handle()) {
    // SW_SHOWNA shows the window without activating it, so focus and the active window stay where
    // they are.
    ShowWindow(FImpl->Handle(), Visible ? SW_SHOWNA : SW_HIDE);
    return;
  }
  FImpl->Shown = Visible;
  InvalidateImage(*this);
}

void TControl::SetEnabled(bool Enabled) {
  if (FImpl->Handle()) EnableWindow(FImpl->Handle(), Enabled);
}
bool TControl::Enabled() const { return !FImpl->Handle() || IsWindowEnabled(FImpl->Handle()); }

void* TControl::Native() const { return FImpl->Handle(); }

void TControl::SetFont(const TFontSpec& Font) {
  if (FImpl->Handle()) {
    TFontHandle Made = MakeFont(Font.Name, -Font.Height, Font.Style & fsBold);
    SendMessageW(FImpl->Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(Made.Get()), TRUE);
    FImpl->Font = std::move(Made);  // the old one goes once the control draws with the new
  }
  SetFontColor(Font.Color);
}

TFontSpec TControl::ShownFont() const {
  const LOGFONTW F = WindowFont(FImpl->Handle());
  // This undoes SetFont's sign flip. Height -12 becomes MakeFont(12), which gives lfHeight -12 at
  // 96 DPI, and -Unscale(12) reads back -12.
  return {Utf8Of(F.lfFaceName), -Unscale(-F.lfHeight), ShownFontColor(), F.lfWeight >= FW_BOLD ? unsigned(fsBold) : 0u};
}

void BackendApplyFontColor(TControl& Control) {
  if (HWND W = Control.Impl()->Handle()) InvalidateRect(W, nullptr, TRUE);
}

// Asks the form for the colours, as the control does when it paints.
TColor TControl::ShownFontColor() const {
  if (!FImpl->Handle()) return FontColor();
  // The form's WM_CTLCOLORSTATIC handler sets the text colour on this memory DC, and reading it
  // back gives the colour the control paints with.
  const TMemoryDc Dc(CreateCompatibleDC(nullptr));
  SendMessageW(FImpl->Parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(Dc.Get()),
               reinterpret_cast<LPARAM>(FImpl->Handle()));
  return GetTextColor(Dc.Get());
}

void TControl::SetCursor(TCursor Cursor) { FImpl->Cursor = Cursor; }

// What the control answers when the system asks it for the cursor.
TCursor TControl::ShownCursor() const {
  if (!FImpl->Handle()) return FImpl->Cursor;
  // The current cursor is cleared and then restored around a simulated WM_SETCURSOR. The cursor
  // the control set in between is compared with the system hand cursor.
  HCURSOR Before = ::SetCursor(nullptr);
  SendMessageW(FImpl->Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(FImpl->Handle()),
               MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  HCURSOR Shown = ::SetCursor(Before);
  return Shown && Shown == LoadCursorW(nullptr, MAKEINTRESOURCEW(32649)) ? crHandPoint : crDefault;
}

// Labels, images and group boxes never take focus, even when they have a window.
bool TControl::CanFocus() const {
  return FImpl->Handle() && FImpl->Kind != TControlKind::Label && FImpl->Kind != TControlKind::Image &&
         FImpl->Kind != TControlKind::GroupBox;
}
bool TControl::TabStop() const {
  return FImpl->Handle() && (GetWindowLongPtrW(FImpl->Handle(), GWL_STYLE) & WS_TABSTOP);
}
bool TControl::Focused() const { return FImpl->Handle() && GetFocus() == FImpl->Handle(); }
void TControl::SetFocus() {
  if (FImpl->Handle()) ::SetFocus(FImpl->Handle());
}

void TControl::Click() {
  // A disabled window takes no mouse input: the click goes nowhere, as the user's would.
  if (!FImpl->Handle() || !IsWindowEnabled(FImpl->Handle())) return;
  switch (FImpl->Kind) {
    case TControlKind::BitBtn:
    case TControlKind::Button:
    case TControlKind::Radio:
    // BM_CLICK presses and releases the button and sends its BN_CLICKED. Other kinds get a left
    // press and release at client point (2, 2).
    case TControlKind::CheckBox: SendMessageW(FImpl->Handle(), BM_CLICK, 0, 0); return;
    default: break;
  }
  SendMessageW(FImpl->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  SendMessageW(FImpl->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
}

void TControl::MouseEnter() {
  if (FImpl->Handle()) SendMessageW(FImpl->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(1, 1));
}

void TControl::MouseLeave() {
  if (FImpl->Handle()) SendMessageW(FImpl->Handle(), WM_MOUSELEAVE, 0, 0);
}
