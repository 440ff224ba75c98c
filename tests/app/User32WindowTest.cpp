// What only the Win32 windows can tell: the window's and the controls' styles, the glyph's
// image list, and the preview as the window paints it.
#include "AppTestSupport.h"
#include "ToolkitControlsTest.h"

#include "Controls.h"
#include "Graphics.h"

#include "WinApi.h"
#include "WinText.h"

#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
using WindowTest = WindowFixture;

HWND WindowOf(const TForm& Form) { return reinterpret_cast<HWND>(Form.Handle()); }
HWND WindowOf(const TControl& Control) { return static_cast<HWND>(Control.Native()); }
LONG_PTR StyleOf(HWND W) { return GetWindowLongPtrW(W, GWL_STYLE); }
LONG_PTR ExStyleOf(HWND W) { return GetWindowLongPtrW(W, GWL_EXSTYLE); }

TEST_F(WindowTest, Win32WindowStyles) {
  StartProgram();
  const LONG_PTR Form = StyleOf(WindowOf(*Form1));
  EXPECT_TRUE(Form & WS_THICKFRAME) << "the border is not sizeable";
  EXPECT_TRUE(Form & WS_SYSMENU);
  EXPECT_TRUE(Form & WS_MINIMIZEBOX);
  EXPECT_FALSE(Form & WS_MAXIMIZEBOX);
  EXPECT_FALSE(Form & (WS_HSCROLL | WS_VSCROLL));
  const LONG_PTR Memo = StyleOf(WindowOf(*Form1->Memo1));
  EXPECT_TRUE(Memo & ES_MULTILINE);
  EXPECT_TRUE(Memo & ES_READONLY);
  EXPECT_FALSE(Memo & (WS_HSCROLL | WS_VSCROLL));
  EXPECT_TRUE(ExStyleOf(WindowOf(*Form1->Memo1)) & WS_EX_CLIENTEDGE) << "the memo has no 3-D border of its own";
  // The radio buttons: one tab stop, at the checked one.
  for (TRadioButton* R : {Form1->rb128, Form1->RB256, Form1->rb160, Form1->rbauto})
    EXPECT_EQ((StyleOf(WindowOf(*R)) & WS_TABSTOP) != 0, R == Form1->rbauto);
}

// Both states of the glyph: the image list holds the normal arrow and the grey one, and the
// olive background lets the button's face show through.
TEST_F(WindowTest, Win32ButtonsCarryTheTwoPartGlyph) {
  StartProgram();
  for (TBitBtn* B : {Form1->btnBlank, Form1->btnNoBlank}) {
    BUTTON_IMAGELIST Images{};
    ASSERT_TRUE(SendMessageW(WindowOf(*B), BCM_GETIMAGELIST, 0, reinterpret_cast<LPARAM>(&Images)));
    ASSERT_NE(Images.himl, nullptr);
    EXPECT_EQ(Images.uAlign, unsigned(BUTTON_IMAGELIST_ALIGN_LEFT));
    int W = 0, H = 0;
    ImageList_GetIconSize(Images.himl, &W, &H);
    EXPECT_EQ(W, 16);
    EXPECT_EQ(H, 16);
    ASSERT_EQ(ImageList_GetImageCount(Images.himl), 6);
    // Each state drawn on white: the corner stays white, the normal and the disabled arrow
    // differ.
    HDC Screen = GetDC(nullptr);
    HDC Dc = CreateCompatibleDC(Screen);
    HBITMAP Bitmap = CreateCompatibleBitmap(Screen, 16 * 6, 16);
    ReleaseDC(nullptr, Screen);
    HGDIOBJ Old = SelectObject(Dc, Bitmap);
    const RECT All{0, 0, 16 * 6, 16};
    FillRect(Dc, &All, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    for (int I = 0; I < 6; ++I) ImageList_Draw(Images.himl, I, Dc, 16 * I, 0, ILD_TRANSPARENT);
    std::vector<COLORREF> Normal, Disabled;
    for (int Y = 0; Y < 16; ++Y)
      for (int X = 0; X < 16; ++X) {
        Normal.push_back(GetPixel(Dc, X, Y));
        Disabled.push_back(GetPixel(Dc, 16 * 3 + X, Y));
      }
    EXPECT_EQ(GetPixel(Dc, 0, 15), RGB(255, 255, 255)) << "the olive background is not transparent";
    EXPECT_EQ(GetPixel(Dc, 16 * 3, 15), RGB(255, 255, 255)) << "the olive background is not transparent";
    EXPECT_NE(Normal, Disabled);
    EXPECT_NE(std::count(Normal.begin(), Normal.end(), RGB(255, 255, 255)), 256) << "no arrow drawn";
    SelectObject(Dc, Old);
    DeleteObject(Bitmap);
    DeleteDC(Dc);
  }
}

// The window paints the preview from the picture's pixels: what lies at the image control's
// place in the painted window is the picture.
TEST_F(WindowTest, Win32PreviewIsPaintedFromThePicture) {
  StartProgram();
  Form1->Show();
  Click(Form1->btnBlank, U8(ProgramDir / U8Path("猛虎.jpg")));
  ASSERT_NE(Form1->j_bmp0->Shown(), nullptr);
  const TPixelRows Rows = Form1->j_bmp0->Shown()->Pixels();
  HWND Window = WindowOf(*Form1);
  RECT Client;
  GetClientRect(Window, &Client);
  HDC Screen = GetDC(nullptr);
  HDC Dc = CreateCompatibleDC(Screen);
  HBITMAP Bitmap = CreateCompatibleBitmap(Screen, Client.right, Client.bottom);
  ReleaseDC(nullptr, Screen);
  HGDIOBJ Old = SelectObject(Dc, Bitmap);
  SendMessageW(Window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(Dc), 0);
  SendMessageW(Window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(Dc), PRF_CLIENT);
  int Compared = 0, Equal = 0;
  for (int Y = 0; Y < Rows.Height && Y < Client.bottom; Y += 7)
    for (int X = 0; X < Rows.Width && 480 + X < Client.right; X += 5) {
      const std::uint8_t* P = Rows.Bits + static_cast<std::ptrdiff_t>(Y) * Rows.Stride + X * 3;
      const COLORREF Expected = Rows.Layout == plRgb24 ? RGB(P[0], P[1], P[2]) : RGB(P[2], P[1], P[0]);
      ++Compared;
      Equal += GetPixel(Dc, 480 + X, Y) == Expected;
    }
  SelectObject(Dc, Old);
  DeleteObject(Bitmap);
  DeleteDC(Dc);
  ASSERT_GT(Compared, 1000);
  EXPECT_EQ(Equal, Compared) << "the preview does not paint the picture";
}
}  // namespace

// A drop as the shell delivers it: WM_DROPFILES with a DROPFILES block of UTF-16 names; the
// form gives the memory back (DragFinish).
std::vector<std::string> DropPaths() { return {"C:/u830 拖放/猛虎 图.jpg", "D:/第二个.bmp"}; }

void DropFiles(TForm& Form, const std::vector<std::string>& Paths) {
  std::wstring Names;
  for (const std::string& P : Paths) {
    std::wstring Name = WideOf(P);
    std::replace(Name.begin(), Name.end(), L'/', L'\\');
    Names += Name + L'\0';
  }
  Names += L'\0';
  const std::size_t Size = sizeof(DROPFILES) + Names.size() * sizeof(wchar_t);
  HGLOBAL Memory = GlobalAlloc(GHND, Size);
  ASSERT_NE(Memory, nullptr);
  auto* Block = static_cast<DROPFILES*>(GlobalLock(Memory));
  Block->pFiles = sizeof(DROPFILES);
  Block->pt = {10, 10};
  Block->fNC = FALSE;
  Block->fWide = TRUE;
  std::memcpy(reinterpret_cast<std::uint8_t*>(Block) + sizeof(DROPFILES), Names.data(), Names.size() * sizeof(wchar_t));
  GlobalUnlock(Memory);
  SendMessageW(WindowOf(Form), WM_DROPFILES, reinterpret_cast<WPARAM>(Memory), 0);
}

namespace {
constexpr int kRedEdit = 706, kGreenEdit = 707, kBlueEdit = 708;  // colordlg.h

// The colour dialog is the system's: answered here as a user would, the colour typed into its
// red, green and blue fields and OK pressed.
BOOL CALLBACK TakeColourDialog(HWND W, LPARAM Out) {
  wchar_t Class[16] = {};
  GetClassNameW(W, Class, 16);
  if (IsWindowVisible(W) && std::wstring(Class) == L"#32770" && GetDlgItem(W, kRedEdit)) {
    *reinterpret_cast<HWND*>(Out) = W;
    return FALSE;
  }
  return TRUE;
}

HWND FindColourDialog() {
  HWND Found = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), TakeColourDialog, reinterpret_cast<LPARAM>(&Found));
  return Found;
}

bool Answer = true;
void CALLBACK AnswerColourDialog(HWND, UINT, UINT_PTR Timer, DWORD) {
  HWND Dialog = FindColourDialog();
  if (!Dialog) return;
  KillTimer(nullptr, Timer);
  if (!Answer) {
    SendMessageW(Dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(Dialog, IDCANCEL)));
    return;
  }
  SetDlgItemInt(Dialog, kRedEdit, 0x12, FALSE);
  SetDlgItemInt(Dialog, kGreenEdit, 0x34, FALSE);
  SetDlgItemInt(Dialog, kBlueEdit, 0x56, FALSE);
  SendMessageW(Dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(Dialog, IDOK)));
}

TEST_F(ToolkitControlsTest, Win32ColorDialogReturnsTheChosenColour) {
  Form->Show();
  TColorDialog Dialog(Form.get());
  Dialog.Color = 0x00FF00;
  Answer = true;
  SetTimer(nullptr, 0, 100, AnswerColourDialog);
  ASSERT_TRUE(Dialog.Execute());
  EXPECT_EQ(Dialog.Color, 0x563412u);
  Answer = false;
  SetTimer(nullptr, 0, 100, AnswerColourDialog);
  EXPECT_FALSE(Dialog.Execute());
  EXPECT_EQ(Dialog.Color, 0x563412u);
}

// The new controls are the system's own, with the styles that make them behave as such.
TEST_F(ToolkitControlsTest, Win32ControlStyles) {
  auto* Check = new TCheckBox(Form.get());
  auto* Combo = new TComboBox(Form.get());
  auto* Group = new TGroupBox(Form.get());
  auto* Inner = new TRadioButton(Form.get(), Group);
  EXPECT_EQ(StyleOf(WindowOf(*Check)) & BS_TYPEMASK, BS_AUTOCHECKBOX);
  EXPECT_EQ(StyleOf(WindowOf(*Combo)) & 0x3, CBS_DROPDOWNLIST);
  EXPECT_TRUE(ExStyleOf(WindowOf(*Group)) & WS_EX_CONTROLPARENT);
  EXPECT_EQ(GetParent(WindowOf(*Inner)), WindowOf(*Group));
  Form->SetAcceptDroppedFiles(true);
  EXPECT_TRUE(ExStyleOf(WindowOf(*Form)) & WS_EX_ACCEPTFILES);
}
}  // namespace
