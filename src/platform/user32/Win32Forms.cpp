// The form over user32: one top-level window per form, its controls as child windows (images
// painted by the form itself, as the VCL paints its graphic controls), the dialog keys through
// IsDialogMessageW.
#include "Win32Toolkit.h"

#include "FormsBackend.h"
#include "Win32Captions.h"
#include "Win32Dpi.h"
#include "Win32Errors.h"
#include "Win32Fonts.h"
#include "WinText.h"

#include <algorithm>
#include <vector>

namespace {
constexpr wchar_t kFormClass[] = L"U830Form";
std::vector<TForm*> Forms;  // every form alive, the main window first

// The first form registered is the main form; this is nullptr before any form exists.
TForm* MainForm() { return Forms.empty() ? nullptr : Forms.front(); }

LRESULT CALLBACK FormProc(HWND Window, UINT Message, WPARAM W, LPARAM L);

void RegisterFormClass() {
  // The class is registered once, on the first form's construction. A failed registration is not
  // reported here, but the window creation that follows then fails and raises.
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

// The control's kind handles its own notifications.
void Command(HWND ControlWindow, WORD Code) {
  // Notifications from windows that are not known controls, or from controls without an OnCommand,
  // are dropped.
  TControl* Control = ControlOfWindow(ControlWindow);
  if (Control && Control->Impl()->OnCommand) Control->Impl()->OnCommand(Code);
}

LRESULT FormMessage(TForm& Form, HWND Window, UINT Message, WPARAM W, LPARAM L) {
  TForm::TImpl& F = *Form.Impl();
  switch (Message) {
    case WM_ERASEBKGND: {
      RECT R;
      GetClientRect(Window, &R);
      // The background is filled with the brush from SetColor, and returning 1 marks it erased.
      FillRect(reinterpret_cast<HDC>(W), &R, F.Brush.Get());
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT Ps;
      HDC Dc = BeginPaint(Window, &Ps);
      // The form draws its windowless controls here, limited to the update rectangle.
      PaintImages(Form, Dc, Ps.rcPaint);
      EndPaint(Window, &Ps);
      if (Form.OnFirstPaint && !F.FirstPaintTold) {
        // The controls paint on their own messages, after this one: they are painted now, so
        // that the first paint told is the whole window's.
        F.FirstPaintTold = true;
        for (HWND Child = GetWindow(Window, GW_CHILD); Child; Child = GetWindow(Child, GW_HWNDNEXT))
          UpdateWindow(Child);
        Form.DoFirstPaint();
      }
      return 0;
    }
    case WM_PRINTCLIENT: {
      RECT R;
      GetClientRect(Window, &R);
      // The images of the whole client area are painted into the DC that is passed in.
      PaintImages(Form, reinterpret_cast<HDC>(W), R);
      return 0;
    }
    case WM_CTLCOLORSTATIC:
    // ControlColours answers with the control's font colour and the form's brush.
    case WM_CTLCOLORBTN: return ControlColours(Form, reinterpret_cast<HDC>(W), reinterpret_cast<HWND>(L));
    case WM_COMMAND:
      // Only control notifications carry a window in L; commands with L zero are ignored.
      if (L) Command(reinterpret_cast<HWND>(L), HIWORD(W));
      return 0;
    case WM_ACTIVATE:
      // Focus is remembered when the form is deactivated and restored when it is activated again.
      // If that window no longer exists, the first tab stop takes focus instead.
      if (LOWORD(W) == WA_INACTIVE) {
        const HWND Focus = GetFocus();
        if (Focus && IsChild(Window, Focus)) F.LastFocus = Focus;
      } else {
        HWND Target = F.LastFocus && IsWindow(F.LastFocus) ? F.LastFocus : GetNextDlgTabItem(Window, nullptr, FALSE);
        if (Target) SetFocus(Target);
      }
      return 0;
    // DroppedFiles frees the drop's handle before DoDropFiles runs.
    case WM_DROPFILES: Form.DoDropFiles(DroppedFiles(reinterpret_cast<HDROP>(W))); return 0;
    case WM_CLOSE:
      // Closing only hides the window. Only the main form's close, while the application's loop
      // runs, posts WM_QUIT.
      Form.DoClose();
      ShowWindow(Window, SW_HIDE);
      if (&Form == MainForm() && Application && Application->Impl() && Application->Impl()->Running) PostQuitMessage(0);
      return 0;
    default: return DefWindowProcW(Window, Message, W, L);
  }
}

LRESULT CALLBACK FormProc(HWND Window, UINT Message, WPARAM W, LPARAM L) {
  TForm* Form = FormOfWindow(Window);
  // A window that belongs to no registered form gets the default handling.
  if (!Form) return DefWindowProcW(Window, Message, W, L);
  return Guarded(0, [&] { return FormMessage(*Form, Window, Message, W, L); });
}
}  // namespace

// The colour a control draws its text in, and the background it lies on.
LRESULT ControlColours(TForm& Form, HDC Dc, HWND ControlWindow) {
  TControl* Control = ControlOfWindow(ControlWindow);
  TForm::TImpl& F = *Form.Impl();
  // A window that is not a control gets the form's brush, and its text colour is left unchanged.
  if (!Control) return reinterpret_cast<LRESULT>(F.Brush.Get());
  SetTextColor(Dc, Control->FontColor());
  if (Control->Impl()->Kind == TControlKind::Memo) {
    // A read-only memo keeps the white of an edit box (the memo's colour is clWindow).
    SetBkColor(Dc, GetSysColor(COLOR_WINDOW));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
  }
  // Other controls draw over the form's colour, so they blend into its background.
  SetBkColor(Dc, F.Color);
  return reinterpret_cast<LRESULT>(F.Brush.Get());
}

// This is a linear search, and a form is found only once its Window has been set.
TForm* FormOfWindow(HWND Window) {
  for (TForm* F : Forms)
    if (F->Impl()->Window.Get() == Window) return F;
  return nullptr;
}

HWND MainWindow() {
  TForm* Main = MainForm();
  // Returns null when there is no form or the main form is hidden, so message boxes then have no
  // owner.
  return Main && IsWindowVisible(Main->Impl()->Window.Get()) ? Main->Impl()->Window.Get() : nullptr;
}

// The form stays in Forms for the entry's lifetime, and the destructor erases exactly that form.
TFormEntry::TFormEntry(TForm* Form) : FForm(Form) { Forms.push_back(Form); }
TFormEntry::~TFormEntry() { Forms.erase(std::find(Forms.begin(), Forms.end(), FForm)); }

HWND CreateToolkitWindow(DWORD ExStyle, const wchar_t* Class, DWORD Style, int X, int Y, int Width, int Height,
                         HWND Parent, const char* What) {
  HWND Made = nullptr;
  // When Seam's hooks set WindowCreationError, no window is made, and RaiseLastError reports that
  // code.
  if (const Seam::Hooks* Hooks = Seam::Current(); Hooks && Hooks->WindowCreationError)
    SetLastError(static_cast<DWORD>(Hooks->WindowCreationError));
  else
    Made = CreateWindowExW(ExStyle, Class, L"", Style, X, Y, Width, Height, Parent, nullptr, GetModuleHandleW(nullptr),
                           nullptr);
  if (!Made) RaiseLastError(What);
  return Made;
}

TForm::TForm() : TComponent(nullptr), FImpl(std::make_unique<TImpl>()) {
  RegisterFormClass();
  // The background brush is made from the default Color before the window, so a failure raises
  // before anything else exists.
  FImpl->Brush.Reset(CreateSolidBrush(FImpl->Color));
  if (!FImpl->Brush) RaiseLastError("Cannot create the window's brush");
  // Registered before the window exists: the messages of its creation find it.
  FImpl->Entry.emplace(this);
  // The window has no WS_VISIBLE, so it stays hidden until Show. WS_EX_CONTROLPARENT lets dialog
  // navigation step into child containers.
  FImpl->Window.Reset(CreateToolkitWindow(
      WS_EX_CONTROLPARENT, kFormClass,
      WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_CLIPCHILDREN, CW_USEDEFAULT,
      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, "Cannot create the window"));
}

TForm::~TForm() {
  // The window is hidden before its components are destroyed, and those components go before the
  // window they are children of.
  ShowWindow(FImpl->Window.Get(), SW_HIDE);
  DestroyComponents();
  FImpl->Window.Reset();
}

TWindowHandle TForm::Handle() const { return reinterpret_cast<TWindowHandle>(FImpl->Window.Get()); }

void TForm::SetCaption(const std::string& Caption) { SetWindowTextW(FImpl->Window.Get(), WideOf(Caption).c_str()); }
std::string TForm::Caption() const { return ShownText(FImpl->Window.Get()); }

void TForm::SetBounds(int Left, int Top, int Width, int Height) {
  // Values are 96-DPI pixels and are scaled; the size is the outer window's, frame included.
  SetWindowPos(FImpl->Window.Get(), nullptr, Scale(Left), Scale(Top), Scale(Width), Scale(Height),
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

// Values come back unscaled: at 144 DPI, a left of 300 reads as 200.
int TForm::Left() const { return Unscale(WindowBounds(FImpl->Window.Get()).left); }
int TForm::Top() const { return Unscale(WindowBounds(FImpl->Window.Get()).top); }
int TForm::Width() const {
  const RECT R = WindowBounds(FImpl->Window.Get());
  return Unscale(R.right - R.left);
}
int TForm::Height() const {
  const RECT R = WindowBounds(FImpl->Window.Get());
  return Unscale(R.bottom - R.top);
}

void TForm::SetBorderIcons(unsigned Icons) {
  // Only the three icon styles are replaced, and SWP_FRAMECHANGED makes the caption redraw with
  // the new set.
  LONG_PTR Style = GetWindowLongPtrW(FImpl->Window.Get(), GWL_STYLE);
  Style &= ~static_cast<LONG_PTR>(WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
  if (Icons & biSystemMenu) Style |= WS_SYSMENU;
  if (Icons & biMinimize) Style |= WS_MINIMIZEBOX;
  if (Icons & biMaximize) Style |= WS_MAXIMIZEBOX;
  SetWindowLongPtrW(FImpl->Window.Get(), GWL_STYLE, Style);
  SetWindowPos(FImpl->Window.Get(), nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

unsigned TForm::BorderIcons() const {
  const LONG_PTR Style = GetWindowLongPtrW(FImpl->Window.Get(), GWL_STYLE);
  return (Style & WS_SYSMENU ? biSystemMenu : 0u) | (Style & WS_MINIMIZEBOX ? biMinimize : 0u) |
         (Style & WS_MAXIMIZEBOX ? biMaximize : 0u);
}

void TForm::SetColor(TColor Color) {
  // The brush is made before anything changes, so a failure leaves the colour and brush as they
  // were.
  TBrushHandle Brush(CreateSolidBrush(Color));
  if (!Brush) RaiseLastError("Cannot create the window's brush");
  FImpl->Color = Color;
  FImpl->Brush = std::move(Brush);
  InvalidateRect(FImpl->Window.Get(), nullptr, TRUE);
}

TColor TForm::Color() const {
  // What the background is painted with.
  LOGBRUSH B{};
  GetObjectW(FImpl->Brush.Get(), sizeof B, &B);
  return B.lbColor;
}

void TForm::SetFont(const std::string& Family, int PixelHeight) {
  TFontHandle Font = MakeFont(Family, PixelHeight, false);
  const WPARAM Handle = reinterpret_cast<WPARAM>(Font.Get());
  // Controls that have their own font from TControl::SetFont keep it; the rest take the new font
  // and redraw.
  SendMessageW(FImpl->Window.Get(), WM_SETFONT, Handle, FALSE);
  for (int I = 0; I < ComponentCount(); ++I)
    if (auto* C = dynamic_cast<TControl*>(Components(I)); C && C->Impl()->Handle() && !C->Impl()->Font)
      SendMessageW(C->Impl()->Handle(), WM_SETFONT, Handle, TRUE);
  FImpl->Font = std::move(Font);  // the old one goes once nothing draws with it
}

std::string TForm::FontName() const { return Utf8Of(LogFontOf(FImpl->Font.Get()).lfFaceName); }
// lfHeight is stored negative and scaled: at 96 DPI, a 12-pixel font has -12 and reads back as 12.
int TForm::FontHeight() const { return Unscale(-LogFontOf(FImpl->Font.Get()).lfHeight); }

void TForm::Show() {
  ShowWindow(FImpl->Window.Get(), SW_SHOWNORMAL);
  UpdateWindow(FImpl->Window.Get());
  // Focus moves to the first tab stop only when it is not already inside this form.
  const HWND Focus = GetFocus();
  if (!Focus || !IsChild(FImpl->Window.Get(), Focus))
    if (HWND First = GetNextDlgTabItem(FImpl->Window.Get(), nullptr, FALSE)) SetFocus(First);
}

void TForm::Close() { SendMessageW(FImpl->Window.Get(), WM_CLOSE, 0, 0); }
bool TForm::Visible() const { return IsWindowVisible(FImpl->Window.Get()); }
void TForm::Repaint() {
  RedrawWindow(FImpl->Window.Get(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

// The tab order is the order of the child windows.
void BackendApplyTabOrder(TForm& Form, const std::vector<TControl*>& Order) {
  // Starting from HWND_TOP, each control is placed after the previous one, so the Z-order, which
  // GetNextDlgTabItem follows, becomes the given order. Windowless controls are skipped.
  HWND After = HWND_TOP;
  for (TControl* C : Order) {
    if (!C->Impl()->Handle()) continue;
    SetWindowPos(C->Impl()->Handle(), After, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    After = C->Impl()->Handle();
  }
  (void)Form;
}

namespace {
// The controls in Parent's child windows, in their order, a group box's own ones at its place.
void AddFocusable(HWND Parent, std::vector<TControl*>& Chain) {
  for (HWND W = GetWindow(Parent, GW_CHILD); W; W = GetWindow(W, GW_HWNDNEXT)) {
    if (TControl* C = ControlOfWindow(W); C && C->CanFocus()) Chain.push_back(C);
    // A control parent such as a group box is searched right after itself, so its controls take
    // its place in the chain.
    if (GetWindowLongPtrW(W, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) AddFocusable(W, Chain);
  }
}
}  // namespace

std::vector<TControl*> TForm::FocusChain() const {
  std::vector<TControl*> Chain;
  AddFocusable(FImpl->Window.Get(), Chain);
  return Chain;
}

TControl* TForm::ControlAtPos(int X, int Y) const {
  // The child window there, and within a group box the control of its own there.
  HWND Parent = FImpl->Window.Get();
  // Each step takes the visible, non-transparent child at the point and descends only into control
  // parents, mapping the point into each child's coordinates.
  POINT At{Scale(X), Scale(Y)};
  TControl* Found = nullptr;
  for (;;) {
    const HWND W = ChildWindowFromPointEx(Parent, At, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
    if (!W || W == Parent) break;
    if (TControl* C = ControlOfWindow(W)) Found = C;
    if (!(GetWindowLongPtrW(W, GWL_EXSTYLE) & WS_EX_CONTROLPARENT)) break;
    MapWindowPoints(Parent, W, &At, 1);
    Parent = W;
  }
  if (Found) return Found;
  // The image controls, the last made on top.
  for (int I = ComponentCount() - 1; I >= 0; --I) {
    auto* C = dynamic_cast<TControl*>(Components(I));
    if (!C || C->Impl()->Handle() || !C->Impl()->Shown) continue;
    const RECT& R = C->Impl()->Bounds;
    // Image bounds are unscaled form coordinates, so X and Y are compared as given, with right and
    // bottom exclusive.
    if (X >= R.left && X < R.right && Y >= R.top && Y < R.bottom) return C;
  }
  return nullptr;
}

bool TForm::Activate() {
  SetForegroundWindow(FImpl->Window.Get());
  SetActiveWindow(FImpl->Window.Get());
  // Foreground activation can be refused or arrive late, so up to 100 rounds of 50 ms pump
  // messages until the window is active.
  for (int I = 0; I < 100 && GetActiveWindow() != FImpl->Window.Get(); ++I) {
    if (Application) Application->ProcessMessages();
    Sleep(50);
  }
  if (Application) Application->ProcessMessages();
  return GetActiveWindow() == FImpl->Window.Get();
}

TControl* TForm::ActiveControl() const { return ControlOfWindow(GetFocus()); }

void TForm::PressKey(TKey Key, bool Shift) {
  BYTE State[256];
  GetKeyboardState(State);
  const BYTE OldShift = State[VK_SHIFT];
  // The high bit of a key's state byte marks it as down, so code reading the state during delivery
  // sees Shift held. The old byte is restored afterwards.
  if (Shift) State[VK_SHIFT] |= 0x80;
  SetKeyboardState(State);
  const UINT Scan = MapVirtualKeyW(Key, MAPVK_VK_TO_VSC);
  HWND Target = GetFocus() ? GetFocus() : FImpl->Window.Get();
  // lParam holds a repeat count of 1 and the scan code in bits 16 to 23.
  MSG Down{Target, WM_KEYDOWN, Key, static_cast<LPARAM>(1 | (Scan << 16)), GetTickCount(), {}};
  DeliverMessage(Down);
  if (Application) Application->ProcessMessages();
  // 0xC0000000 sets the previous-state and transition bits that a key release carries.
  MSG Up{Target, WM_KEYUP, Key, static_cast<LPARAM>(1 | (Scan << 16) | 0xC0000000u), GetTickCount(), {}};
  DeliverMessage(Up);
  if (Application) Application->ProcessMessages();
  State[VK_SHIFT] = OldShift;
  SetKeyboardState(State);
}
