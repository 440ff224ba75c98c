// The application object and the form over user32: one top-level window per form, its
// controls as child windows (images painted by the form itself, as the VCL paints its graphic
// controls), the dialog keys through IsDialogMessageW.
#include "SysUtils.h"
#include "Win32Ui.h"

#include "Exceptions.h"
#include "Graphics.h"
#include "WinText.h"

#include <algorithm>
#include <vector>

namespace {
constexpr wchar_t kFormClass[] = L"U830Form";
std::vector<TForm*> Forms;  // every form alive, the main window first

// The main form is the earliest constructed form still alive; null when no form exists.
TForm* MainForm() { return Forms.empty() ? nullptr : Forms.front(); }

LRESULT CALLBACK FormProc(HWND Window, UINT Message, WPARAM W, LPARAM L);

void RegisterFormClass() {
  // A static local, so the lambda runs once per process: later calls from Initialize and from each
  // TForm constructor do nothing, and a failed registration is not tried again.
  static const bool Registered = [] {
    WNDCLASSEXW Class{};
    Class.cbSize = sizeof Class;
    Class.style = CS_DBLCLKS;
    Class.lpfnWndProc = FormProc;
    Class.hInstance = GetModuleHandleW(nullptr);
    Class.hIcon = LoadIconW(Class.hInstance, L"MAINICON");
    Class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    Class.lpszClassName = kFormClass;
    return RegisterClassExW(&Class) != 0;
  }();
  (void)Registered;
}

// The colour a control draws its text in, and the background it lies on.
LRESULT ControlColours(TForm& Form, HDC Dc, HWND ControlWindow) {
  // A child window with no TControl behind it gets only the form's brush; its text colour is left
  // as it is.
  TControl* Control = ControlOfWindow(ControlWindow);
  TForm::TImpl& F = *Form.Impl();
  if (!Control) return reinterpret_cast<LRESULT>(F.Brush);
  SetTextColor(Dc, Control->FontColor());
  if (Control->Impl()->Kind == TControlKind::Memo) {
    // A read-only memo keeps the white of an edit box (the memo's colour is clWindow).
    SetBkColor(Dc, GetSysColor(COLOR_WINDOW));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
  }
  // The text cell takes the form's colour so that it matches the brush returned for the rest of
  // the control.
  SetBkColor(Dc, F.Color);
  return reinterpret_cast<LRESULT>(F.Brush);
}

// Routes a child control's notification by the control's kind; other kinds and other notification
// codes are ignored.
void Command(TForm&, HWND ControlWindow, WORD Code) {
  TControl* Control = ControlOfWindow(ControlWindow);
  if (!Control) return;
  switch (Control->Impl()->Kind) {
    case TControlKind::Button:
      if (Code == BN_CLICKED) static_cast<TBitBtn*>(Control)->DoClick();
      break;
    case TControlKind::Radio:
      if (Code == BN_CLICKED) static_cast<TRadioButton*>(Control)->SetChecked(true);
      break;
    case TControlKind::Label:
      if (Code == STN_CLICKED) static_cast<TLabel*>(Control)->DoClick();
      break;
    default: break;
  }
}

LRESULT FormMessage(TForm& Form, HWND Window, UINT Message, WPARAM W, LPARAM L) {
  TForm::TImpl& F = *Form.Impl();
  switch (Message) {
    // The class has no background brush, so the form fills its whole client area itself; returning
    // nonzero tells the system the background is erased.
    case WM_ERASEBKGND: {
      RECT R;
      GetClientRect(Window, &R);
      FillRect(reinterpret_cast<HDC>(W), &R, F.Brush);
      return 1;
    }
    // Only the window-less image controls are drawn here, clipped to the invalid part;
    // WS_CLIPCHILDREN keeps this painting off the child windows, which paint themselves.
    case WM_PAINT: {
      PAINTSTRUCT Ps;
      HDC Dc = BeginPaint(Window, &Ps);
      PaintImages(Form, Dc, Ps.rcPaint);
      EndPaint(Window, &Ps);
      return 0;
    }
    // Drawing into a device context handed over by another caller has no update region, so the
    // whole client area is drawn.
    case WM_PRINTCLIENT: {
      RECT R;
      GetClientRect(Window, &R);
      PaintImages(Form, reinterpret_cast<HDC>(W), R);
      return 0;
    }
    // Static and button controls ask their parent for colours before they draw.
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: return ControlColours(Form, reinterpret_cast<HDC>(W), reinterpret_cast<HWND>(L));
    // A zero L means the command came from a menu or an accelerator rather than a control, and it
    // is ignored.
    case WM_COMMAND:
      if (L) Command(Form, reinterpret_cast<HWND>(L), HIWORD(W));
      return 0;
    // The focused child is remembered on deactivation and given focus again on activation; if it
    // has been destroyed since, the first tab stop takes focus instead.
    case WM_ACTIVATE:
      if (LOWORD(W) == WA_INACTIVE) {
        const HWND Focus = GetFocus();
        if (Focus && IsChild(Window, Focus)) F.LastFocus = Focus;
      } else {
        HWND Target = F.LastFocus && IsWindow(F.LastFocus) ? F.LastFocus : GetNextDlgTabItem(Window, nullptr, FALSE);
        if (Target) SetFocus(Target);
      }
      return 0;
    // The window is only hidden, not destroyed: the TForm keeps it until its destructor. If
    // DoClose throws, FormProc's guard catches it and the hide and the quit are skipped. WM_QUIT
    // is posted only for the main form and only while Run's loop is going.
    case WM_CLOSE:
      Form.DoClose();
      ShowWindow(Window, SW_HIDE);
      if (&Form == MainForm() && Application && Application->Impl() && Application->Impl()->Running) PostQuitMessage(0);
      return 0;
    default: return DefWindowProcW(Window, Message, W, L);
  }
}

// Windows not found among the live forms get the default handling; any exception from a handler is
// shown by Guarded and the message returns 0.
LRESULT CALLBACK FormProc(HWND Window, UINT Message, WPARAM W, LPARAM L) {
  TForm* Form = FormOfWindow(Window);
  if (!Form) return DefWindowProcW(Window, Message, W, L);
  return Guarded(0, [&] { return FormMessage(*Form, Window, Message, W, L); });
}
}  // namespace

// A linear search over the live forms.
TForm* FormOfWindow(HWND Window) {
  for (TForm* F : Forms)
    if (F->Impl()->Window == Window) return F;
  return nullptr;
}

// Null while the main form is hidden, before Run shows it or after it is closed; boxes and dialogs
// then open with no owner.
HWND MainWindow() {
  TForm* Main = MainForm();
  return Main && IsWindowVisible(Main->Impl()->Window) ? Main->Impl()->Window : nullptr;
}

// Exceptions must not leave a window procedure that the system called. They are shown through
// Application, or dropped when there is none, and Fallback is returned.
LRESULT Guarded(LRESULT Fallback, const std::function<LRESULT()>& Body) {
  try {
    return Body();
  } catch (const std::exception& E) {
    if (Application) Application->ShowException(E);
  } catch (...) {
    if (Application) Application->ShowException(Exception("Unknown exception"));
  }
  return Fallback;
}

// IsDialogMessageW gives the Tab, arrow, Enter and Escape handling within the top-level form, and
// dispatches the message itself when it takes it. Messages of other windows, and thread messages
// with no window, are translated and dispatched as usual.
void DeliverMessage(MSG& Message) {
  const HWND Root = Message.hwnd ? GetAncestor(Message.hwnd, GA_ROOT) : nullptr;
  if (Root && FormOfWindow(Root) && IsDialogMessageW(Root, &Message)) return;
  TranslateMessage(&Message);
  DispatchMessageW(&Message);
}

// Turns design pixels at 96 DPI into screen pixels with the screen's DPI, which is read once. At
// 144 DPI, Scale(100) = MulDiv(100, 144, 96) = 150. The DPI falls back to 96 when there is no
// screen DC or the value read is not positive.
int Scale(int Pixels) {
  static const int Dpi = [] {
    HDC Screen = GetDC(nullptr);
    const int D = Screen ? GetDeviceCaps(Screen, LOGPIXELSY) : 96;
    if (Screen) ReleaseDC(nullptr, Screen);
    return D > 0 ? D : 96;
  }();
  return MulDiv(Pixels, Dpi, 96);
}

// The inverse of Scale, using Scale(960) as ten times the DPI. At 144 DPI Hundred is 1440, and
// Unscale(150) = MulDiv(150, 960, 1440) = 100; MulDiv rounds to the nearest value.
int Unscale(int Pixels) {
  const int Hundred = Scale(960);
  return MulDiv(Pixels, 960, Hundred);
}

std::wstring Wide(std::string_view Utf8) { return WideOf(Utf8); }
std::string Narrow(std::wstring_view W) { return Utf8Of(W); }

// Edit controls and message boxes break lines only at CR LF, so a lone CR, a lone LF or a CR LF
// pair each becomes one CR LF: "a\nb\r\nc\rd" gives "a\r\nb\r\nc\r\nd".
std::wstring WideText(std::string_view Utf8) {
  const std::wstring In = WideOf(Utf8);
  std::wstring Out;
  for (std::size_t I = 0; I < In.size(); ++I) {
    if (In[I] == L'\r') {
      Out += L"\r\n";
      if (I + 1 < In.size() && In[I + 1] == L'\n') ++I;
    } else if (In[I] == L'\n') {
      Out += L"\r\n";
    } else {
      Out += In[I];
    }
  }
  return Out;
}

// Reverses WideText: each CR LF becomes LF, and a lone CR is kept. The buffer holds one more
// character for the terminator and is cut to the count actually copied; "a\r\nb" gives "a\nb".
std::string ShownText(HWND Window) {
  const int Length = GetWindowTextLengthW(Window);
  std::wstring Text(static_cast<std::size_t>(Length) + 1, L'\0');
  Text.resize(static_cast<std::size_t>(GetWindowTextW(Window, Text.data(), Length + 1)));
  std::wstring Out;
  for (std::size_t I = 0; I < Text.size(); ++I)
    if (!(Text[I] == L'\r' && I + 1 < Text.size() && Text[I + 1] == L'\n')) Out += Text[I];
  return Utf8Of(Out);
}

// A negative height asks for the character height without internal leading, scaled to the screen.
// The face name is cut to fit LF_FACESIZE, and the caller must delete the font.
HFONT MakeFont(const std::string& Family, int PixelHeight, bool Bold) {
  LOGFONTW Font{};
  Font.lfHeight = -Scale(PixelHeight);
  Font.lfWeight = Bold ? FW_BOLD : FW_NORMAL;
  // The default character set lets the font mapper and font linking find the Chinese glyphs
  // whatever face stands in for the Song face.
  Font.lfCharSet = DEFAULT_CHARSET;
  Font.lfOutPrecision = OUT_DEFAULT_PRECIS;
  Font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  Font.lfQuality = DEFAULT_QUALITY;
  Font.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  const std::wstring Face = WideOf(Family);
  lstrcpynW(Font.lfFaceName, Face.c_str(), LF_FACESIZE);
  return CreateFontIndirectW(&Font);
}

// The last application constructed becomes the global Application.
TApplication::TApplication() : FImpl(std::make_unique<TImpl>()) {
  ExeName = ApplicationExeName();
  Title = DefaultApplicationTitle(ExeName);
  Application = this;
}

TApplication::~TApplication() {
  while (!FForms.empty()) FForms.pop_back();  // the main window last
  if (Application == this) Application = nullptr;
}

// Forms register their class themselves as well, so creating a form before Initialize still finds
// the class.
void TApplication::Initialize() {
  INITCOMMONCONTROLSEX Controls{sizeof Controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&Controls);
  RegisterFormClass();
}

// Shows the first form, then loops until GetMessageW returns WM_QUIT (0) or an error (-1), or
// until ProcessMessages has set Terminated. Running lets WM_CLOSE on the main form post the quit
// only while this loop runs. The return value is always 0.
int TApplication::Run() {
  if (FForms.empty()) return 0;
  FForms.front()->Show();
  FImpl->Running = true;
  MSG Message;
  while (!FImpl->Terminated && GetMessageW(&Message, nullptr, 0, 0) > 0) DeliverMessage(Message);
  FImpl->Running = false;
  return 0;
}

// Empties the queue without waiting. WM_QUIT is not dispatched but kept as Terminated, so Run's
// loop stops at its next check instead of losing the quit.
void TApplication::ProcessMessages() {
  MSG Message;
  while (PeekMessageW(&Message, nullptr, 0, 0, PM_REMOVE)) {
    if (Message.message == WM_QUIT) {
      FImpl->Terminated = true;
      continue;
    }
    DeliverMessage(Message);
  }
}

// The brush is made before the window, because erasing the background uses it.
TForm::TForm() : TComponent(nullptr), FImpl(std::make_unique<TImpl>()) {
  RegisterFormClass();
  FImpl->Brush = CreateSolidBrush(FImpl->Color);
  // Registered before the window exists: the messages of its creation find it.
  Forms.push_back(this);
  FImpl->Window = CreateWindowExW(
      WS_EX_CONTROLPARENT, kFormClass, L"",
      WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_CLIPCHILDREN, CW_USEDEFAULT,
      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  // If creation fails, the form is taken out of Forms and the brush is deleted before throwing, so
  // nothing is left pointing at a half-made form.
  if (!FImpl->Window) {
    Forms.erase(std::find(Forms.begin(), Forms.end(), this));
    DeleteObject(FImpl->Brush);
    throw Exception("Cannot create the window");
  }
}

// The components go first, then the window. The form leaves Forms only after DestroyWindow, so
// messages sent while the window is destroyed still reach FormMessage. The font is deleted only
// once no window uses it.
TForm::~TForm() {
  ShowWindow(FImpl->Window, SW_HIDE);
  DestroyComponents();
  DestroyWindow(FImpl->Window);
  Forms.erase(std::find(Forms.begin(), Forms.end(), this));
  if (FImpl->Font) DeleteObject(FImpl->Font);
  DeleteObject(FImpl->Brush);
}

TWindowHandle TForm::Handle() const { return reinterpret_cast<TWindowHandle>(FImpl->Window); }

void TForm::SetCaption(const std::string& Caption) { SetWindowTextW(FImpl->Window, WideOf(Caption).c_str()); }
std::string TForm::Caption() const { return ShownText(FImpl->Window); }

// Takes design pixels for the outer window, frame included.
void TForm::SetBounds(int Left, int Top, int Width, int Height) {
  SetWindowPos(FImpl->Window, nullptr, Scale(Left), Scale(Top), Scale(Width), Scale(Height),
               SWP_NOZORDER | SWP_NOACTIVATE);
}

namespace {
RECT WindowBounds(HWND Window) {
  WINDOWPLACEMENT P{};
  P.length = sizeof P;
  GetWindowPlacement(Window, &P);
  return P.rcNormalPosition;  // the restored place, whether shown, hidden or minimised
}
}  // namespace

// Read back in design pixels; values can differ from the ones set by MulDiv's rounding.
int TForm::Left() const { return Unscale(WindowBounds(FImpl->Window).left); }
int TForm::Top() const { return Unscale(WindowBounds(FImpl->Window).top); }
int TForm::Width() const {
  const RECT R = WindowBounds(FImpl->Window);
  return Unscale(R.right - R.left);
}
int TForm::Height() const {
  const RECT R = WindowBounds(FImpl->Window);
  return Unscale(R.bottom - R.top);
}

// Only the three button bits are rewritten. SWP_FRAMECHANGED makes the caption redraw with the new
// buttons, and the close box comes and goes with WS_SYSMENU.
void TForm::SetBorderIcons(unsigned Icons) {
  LONG_PTR Style = GetWindowLongPtrW(FImpl->Window, GWL_STYLE);
  Style &= ~static_cast<LONG_PTR>(WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
  if (Icons & biSystemMenu) Style |= WS_SYSMENU;
  if (Icons & biMinimize) Style |= WS_MINIMIZEBOX;
  if (Icons & biMaximize) Style |= WS_MAXIMIZEBOX;
  SetWindowLongPtrW(FImpl->Window, GWL_STYLE, Style);
  SetWindowPos(FImpl->Window, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

unsigned TForm::BorderIcons() const {
  const LONG_PTR Style = GetWindowLongPtrW(FImpl->Window, GWL_STYLE);
  return (Style & WS_SYSMENU ? biSystemMenu : 0u) | (Style & WS_MINIMIZEBOX ? biMinimize : 0u) |
         (Style & WS_MAXIMIZEBOX ? biMaximize : 0u);
}

// The old brush is deleted and a new one made, then the whole window is invalidated with erase so
// the background is repainted.
void TForm::SetColor(TColor Color) {
  FImpl->Color = Color;
  DeleteObject(FImpl->Brush);
  FImpl->Brush = CreateSolidBrush(Color);
  InvalidateRect(FImpl->Window, nullptr, TRUE);
}

// Read back from the brush, so this is the colour CreateSolidBrush was given.
TColor TForm::Color() const {
  // What the background is painted with.
  LOGBRUSH B{};
  GetObjectW(FImpl->Brush, sizeof B, &B);
  return B.lbColor;
}

// The new font goes to the form and to each windowed control that has no font of its own. The old
// font is deleted only after every window has been moved off it.
void TForm::SetFont(const std::string& Family, int PixelHeight) {
  HFONT Old = FImpl->Font;
  FImpl->Font = MakeFont(Family, PixelHeight, false);
  SendMessageW(FImpl->Window, WM_SETFONT, reinterpret_cast<WPARAM>(FImpl->Font), FALSE);
  for (int I = 0; I < ComponentCount(); ++I)
    if (auto* C = dynamic_cast<TControl*>(Components(I)); C && C->Impl()->Window && !C->Impl()->Font)
      SendMessageW(C->Impl()->Window, WM_SETFONT, reinterpret_cast<WPARAM>(FImpl->Font), TRUE);
  if (Old) DeleteObject(Old);
}

namespace {
// Zeroed when there is no font, so FontName is empty and FontHeight is 0.
LOGFONTW FontOf(HFONT Font) {
  LOGFONTW F{};
  if (Font) GetObjectW(Font, sizeof F, &F);
  return F;
}
}  // namespace

std::string TForm::FontName() const { return Utf8Of(FontOf(FImpl->Font).lfFaceName); }
// MakeFont stores a negative height. SetFont at 12 on a 144 DPI screen stores -18, and this
// returns Unscale(18) = 12.
int TForm::FontHeight() const { return Unscale(-FontOf(FImpl->Font).lfHeight); }

// SW_SHOWNORMAL also restores a minimised window, and UpdateWindow paints it at once. Focus moves
// to the first tab stop only when it is not already inside the form.
void TForm::Show() {
  ShowWindow(FImpl->Window, SW_SHOWNORMAL);
  UpdateWindow(FImpl->Window);
  const HWND Focus = GetFocus();
  if (!Focus || !IsChild(FImpl->Window, Focus))
    if (HWND First = GetNextDlgTabItem(FImpl->Window, nullptr, FALSE)) SetFocus(First);
}

// Sent, not posted, so the close runs the same WM_CLOSE path as the close box before this returns.
void TForm::Close() { SendMessageW(FImpl->Window, WM_CLOSE, 0, 0); }
bool TForm::Visible() const { return IsWindowVisible(FImpl->Window); }
// RDW_UPDATENOW paints the form and all its children before returning.
void TForm::Repaint() {
  RedrawWindow(FImpl->Window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

// The tab order is the order of the child windows.
void BackendApplyTabOrder(TForm& Form, const std::vector<TControl*>& Order) {
  // Each windowed control is placed in the z-order just after the one before it, the first at the
  // top; controls without a window are skipped.
  HWND After = HWND_TOP;
  for (TControl* C : Order) {
    if (!C->Impl()->Window) continue;
    SetWindowPos(C->Impl()->Window, After, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    After = C->Impl()->Window;
  }
  (void)Form;
}

// Walks the child windows in z-order, the order BackendApplyTabOrder sets, keeping those that can
// take focus.
std::vector<TControl*> TForm::FocusChain() const {
  std::vector<TControl*> Chain;
  for (HWND W = GetWindow(FImpl->Window, GW_CHILD); W; W = GetWindow(W, GW_HWNDNEXT))
    if (TControl* C = ControlOfWindow(W); C && C->CanFocus()) Chain.push_back(C);
  return Chain;
}

// Windowed controls are found first, skipping hidden and transparent ones. Then the window-less
// ones are searched, with their Bounds compared against X and Y as given, unscaled; the right and
// bottom edges are exclusive.
TControl* TForm::ControlAtPos(int X, int Y) const {
  const POINT At{Scale(X), Scale(Y)};
  if (HWND W = ChildWindowFromPointEx(FImpl->Window, At, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
      W && W != FImpl->Window)
    if (TControl* C = ControlOfWindow(W)) return C;
  // The image controls, the last made on top.
  for (int I = ComponentCount() - 1; I >= 0; --I) {
    auto* C = dynamic_cast<TControl*>(Components(I));
    if (!C || C->Impl()->Window || !C->Impl()->Shown) continue;
    const RECT& R = C->Impl()->Bounds;
    if (X >= R.left && X < R.right && Y >= R.top && Y < R.bottom) return C;
  }
  return nullptr;
}

// The system may refuse to bring the window to the foreground, so this pumps messages up to 100
// times, 50 ms apart (about 5 s), and returns whether the form became active.
bool TForm::Activate() {
  SetForegroundWindow(FImpl->Window);
  SetActiveWindow(FImpl->Window);
  for (int I = 0; I < 100 && GetActiveWindow() != FImpl->Window; ++I) {
    if (Application) Application->ProcessMessages();
    Sleep(50);
  }
  if (Application) Application->ProcessMessages();
  return GetActiveWindow() == FImpl->Window;
}

// Null when focus is in no known control.
TControl* TForm::ActiveControl() const { return ControlOfWindow(GetFocus()); }

// Shift is forced in the thread's keyboard state so key-state queries see it, and the old state is
// restored afterwards. Key-down has a repeat count of 1 and the scan code in bits 16-23; key-up
// also sets bits 30 and 31. Going through DeliverMessage gives the same dialog-key handling as
// real input.
void TForm::PressKey(TKey Key, bool Shift) {
  BYTE State[256];
  GetKeyboardState(State);
  const BYTE OldShift = State[VK_SHIFT];
  if (Shift) State[VK_SHIFT] |= 0x80;
  SetKeyboardState(State);
  const UINT Scan = MapVirtualKeyW(Key, MAPVK_VK_TO_VSC);
  HWND Target = GetFocus() ? GetFocus() : FImpl->Window;
  MSG Down{Target, WM_KEYDOWN, Key, static_cast<LPARAM>(1 | (Scan << 16)), GetTickCount(), {}};
  DeliverMessage(Down);
  if (Application) Application->ProcessMessages();
  MSG Up{Target, WM_KEYUP, Key, static_cast<LPARAM>(1 | (Scan << 16) | 0xC0000000u), GetTickCount(), {}};
  DeliverMessage(Up);
  if (Application) Application->ProcessMessages();
  State[VK_SHIFT] = OldShift;
  SetKeyboardState(State);
}
