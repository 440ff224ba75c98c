// The window through the toolkit's interface: what it shows, how it reacts, what it owns.
#include "AppTestSupport.h"

#include "Classes.h"
#include "Controls.h"
#include "Exceptions.h"
#include "Graphics.h"

#include <algorithm>

namespace {
using WindowTest = WindowFixture;

// StartProgram runs the whole start. A first start must show no message box, and it must leave
// each of the two tools and the sample picture holding exactly the bytes of its resource.
TEST_F(WindowTest, FirstStartWritesTheProgramsAndTheSamplePicture) {
  StartProgram();
  EXPECT_TRUE(Boxes.empty());
  EXPECT_EQ(ReadAll(ProgramDir / "temp/zip.exe"), ResourceBytes("ZIP"));
  EXPECT_EQ(ReadAll(ProgramDir / "temp/gzip.exe"), ResourceBytes("GZIP"));
  // The sample picture's name is not ASCII, so it goes through U8Path like every other non-ASCII
  // name in these tests.
  EXPECT_EQ(ReadAll(ProgramDir / U8Path("猛虎.jpg")), ResourceBytes("MENGHU"));
  // Keeps the three comparisons above from passing trivially: if the resource came back empty, an
  // empty file would match it just as well.
  EXPECT_FALSE(ResourceBytes("ZIP").empty());
}

TEST_F(WindowTest, SecondStartRewritesAllThreeExactly) {
  fs::create_directories(ProgramDir / "temp");
  // The files are filled with 2 MiB of filler. If a resource is shorter than that, a write that
  // only overwrote from the start without cutting the file would leave the filler's tail behind,
  // and the equality checks would fail.
  const std::string Longer(2 * 1024 * 1024, 'x');
  WriteAll(ProgramDir / "temp/zip.exe", Longer);
  WriteAll(ProgramDir / "temp/gzip.exe", Longer);
  WriteAll(ProgramDir / U8Path("猛虎.jpg"), Longer);
  StartProgram();
  EXPECT_TRUE(Boxes.empty());
  EXPECT_EQ(ReadAll(ProgramDir / "temp/zip.exe"), ResourceBytes("ZIP"));
  EXPECT_EQ(ReadAll(ProgramDir / "temp/gzip.exe"), ResourceBytes("GZIP"));
  EXPECT_EQ(ReadAll(ProgramDir / U8Path("猛虎.jpg")), ResourceBytes("MENGHU"));
}

// A tool that already holds its bytes is not written again (a new file would carry a new time).
TEST_F(WindowTest, SecondStartLeavesToolsThatHoldTheirBytes) {
  StartProgram();
  CloseProgram();
  const char* Tools[] = {"temp/zip.exe", "temp/gzip.exe"};
  std::vector<fs::file_time_type> Old;  // as the file system keeps them, in its own resolution
  for (const char* Tool : Tools) {
    // The time is set thirty days back, far from any time a rewrite during the second start could
    // stamp on the file. The value is then read back rather than kept as set.
    fs::last_write_time(ProgramDir / Tool, fs::file_time_type::clock::now() - std::chrono::hours(24 * 30));
    Old.push_back(fs::last_write_time(ProgramDir / Tool));
  }
  StartProgram();
  EXPECT_TRUE(Boxes.empty());
  // Unchanged times mean the second start neither replaced the tool nor wrote into it.
  for (std::size_t I = 0; I < Old.size(); ++I)
    EXPECT_EQ(fs::last_write_time(ProgramDir / Tools[I]), Old[I]) << Tools[I];
  // The contents are checked as well, so a file that was left untouched must also still be right.
  EXPECT_EQ(ReadAll(ProgramDir / "temp/gzip.exe"), ResourceBytes("GZIP"));
  // Exactly these two names: any file left beside the tools by the start would show up here.
  EXPECT_EQ(FilesIn(ProgramDir / "temp"), (std::vector<std::string>{"gzip.exe", "zip.exe"}));
}

TEST_F(WindowTest, UnwritableProgramDirectoryShowsTheErrorAndTheWindow) {
  // "temp" is a file, so neither the folder nor anything in it can be created (even as root).
  WriteAll(ProgramDir / "temp", "not a folder");
  StartProgram();
  ASSERT_EQ(Boxes.size(), 1u);
  // rfind at position 0 is a starts-with test. The text must begin with the message and the tool's
  // path; the system's reason that follows is left open here.
  EXPECT_EQ(Boxes[0].Text.rfind("Cannot create file \"" + U8(ProgramDir / "temp/zip.exe") + "\". ", 0), 0u)
      << Boxes[0].Text;
  EXPECT_EQ(Boxes[0].Caption, App->Title);
  EXPECT_EQ(Boxes[0].Type, unsigned(MB_OK | MB_ICONSTOP));
  // The picture is not written once the tools fail, so the start stopped at the first failing
  // step.
  EXPECT_FALSE(fs::exists(ProgramDir / U8Path("猛虎.jpg"))) << "the steps after the failing one ran";
  // Even after the error box, the main window exists and can be shown.
  ASSERT_NE(Form1, nullptr);
  Form1->Show();
  EXPECT_TRUE(Form1->Visible());
}

// A start whose main window cannot be created says why in an error box and ends with a status
// of failure, instead of ending with an uncaught exception and nothing shown.
TEST_F(WindowTest, AWindowThatCannotBeCreatedIsShownAndEndsTheStart) {
  // These hooks replace the fixture's own. Message boxes are still collected in Boxes, and
  // creating a window is made to fail with kNoRoomForAWindow.
  Seam::Hooks H;
  H.MessageBox = [this](const Seam::MessageBoxRecord& R) { Boxes.push_back(R); };
  H.WindowCreationError = kNoRoomForAWindow;
  // The fixture's scope ends first, so its hooks are gone before these are installed.
  SeamScope.reset();
  SeamScope = std::make_unique<Seam::Scope>(std::move(H));
  App = std::make_unique<TApplication>();
  App->ExeName = U8(ProgramDir / "u830logo");
  bool Ran = false;
  // Execute runs the lambda as the program's start. CreateForm fails, so Ran is never set and
  // Form1 stays null.
  const int Status = App->Execute([&] {
    Application->Initialize();
    Application->CreateForm(Form1);
    Ran = true;
  });
  // The status must be the dedicated failure value, and a nonzero one, so the process ends as
  // failed.
  EXPECT_EQ(Status, TApplication::kStartFailed);
  EXPECT_NE(Status, 0);
  EXPECT_FALSE(Ran);
  EXPECT_EQ(Form1, nullptr);
  ASSERT_EQ(Boxes.size(), 1u);
  const std::string Prefix = "Cannot create the window. ";
  EXPECT_EQ(Boxes[0].Text.rfind(Prefix, 0), 0u) << Boxes[0].Text;
  // After the prefix comes exactly the system's message for the injected error code.
  EXPECT_EQ(Boxes[0].Text.substr(Prefix.size()), SysErrorMessage(kNoRoomForAWindow))
      << "the system's reason is missing";
  EXPECT_EQ(Boxes[0].Caption, App->Title);
  EXPECT_EQ(Boxes[0].Type, unsigned(MB_OK | MB_ICONSTOP));
}

TEST_F(WindowTest, TitleIsTheProgramNameUpToItsFirstDot) {
  StartProgram();
  // The title is the program name the fixture starts with, cut at its first dot.
  EXPECT_EQ(App->Title, "app_tests");
}

TEST_F(WindowTest, WindowProperties) {
  StartProgram();
  EXPECT_EQ(Form1->Caption(), "生成u830第一屏ver3.2  vemol制作");
  EXPECT_EQ(Form1->Width(), 815);
  EXPECT_EQ(Form1->Height(), 527 + kOptionStripHeight);  // the design's, and the options' strip
  EXPECT_EQ(Form1->Left(), 330);
  EXPECT_EQ(Form1->Top(), 158);
  // The border offers minimize and the system menu but no maximize.
  EXPECT_FALSE(Form1->BorderIcons() & biMaximize);
  EXPECT_TRUE(Form1->BorderIcons() & biMinimize);
  EXPECT_TRUE(Form1->BorderIcons() & biSystemMenu);
  EXPECT_EQ(Form1->Color(), clBtnFace);
  EXPECT_EQ(Form1->FontName(), "宋体");
  EXPECT_EQ(Form1->FontHeight(), 12);
}

// One row per control: its name as ControlNamed finds it, its bounds from the design, and the text
// it shows.
struct ControlCase {
  const char* Name;
  int Left, Top, Width, Height;
  const char* Caption;  // "" where the control shows none
};
// GoogleTest prints a parameter through PrintTo, so a failing case shows only the control's name.
void PrintTo(const ControlCase& C, std::ostream* Os) { *Os << C.Name; }

class ControlTest : public WindowFixture, public testing::WithParamInterface<ControlCase> {};

// Reads the text as it is displayed. A label gives ShownCaption (the drawn text), not Caption.
// Buttons and radio buttons give their Caption, and any other control gives an empty string, which
// matches the "" rows.
std::string ShownText(TControl* C) {
  if (auto* L = dynamic_cast<TLabel*>(C)) return L->ShownCaption();
  if (auto* B = dynamic_cast<TBitBtn*>(C)) return B->Caption();
  if (auto* R = dynamic_cast<TRadioButton*>(C)) return R->Caption();
  return {};
}

TEST_P(ControlTest, PlaceAndCaption) {
  const ControlCase& C = GetParam();
  StartProgram();
  TControl* Control = ControlNamed(C.Name);
  ASSERT_NE(Control, nullptr);
  EXPECT_EQ(Control->Left(), C.Left);
  EXPECT_EQ(Control->Top(), C.Top);
  EXPECT_EQ(Control->Width(), C.Width);
  EXPECT_EQ(Control->Height(), C.Height);
  EXPECT_EQ(ShownText(Control), C.Caption);
}

// The lambda makes each test's name the control's name, so names must stay unique and usable as
// test names. j_bmp0 and b_bmp0 share the corner 480,0; which one lies on top is checked in
// StartState.
INSTANTIATE_TEST_SUITE_P(
    Controls, ControlTest,
    testing::Values(ControlCase{"Label1", 24, 104, 249, 13, "图片要求为320*480 24位bmp或者jpeg格式"},
                    ControlCase{"Label3", 80, 16, 143, 24, "请随时关注下面链接\n不顶不要下、下了就得顶"},
                    ControlCase{"Label4", 168, 456, 192, 24,
                                "不能放到带空格的文件夹\n注意：桌面本身就是带空格的文件夹"},
                    ControlCase{"Label5", 152, 352, 264, 24,
                                "如果在win7下运行不正常\n那么就请放在非带空格文件夹下，用下面的按钮吧"},
                    ControlCase{"j_bmp0", 480, 0, 320, 480, ""}, ControlCase{"b_bmp0", 480, 0, 233, 289, ""},
                    ControlCase{"Memo1", 0, 216, 473, 129, ""},
                    ControlCase{"btnNoBlank", 8, 456, 137, 25, "选择图片开始生成 2"},
                    ControlCase{"btnBlank", 0, 352, 145, 25, "选择图片开始生成 1"},
                    ControlCase{"rb128", 16, 136, 249, 17, "128K版本（大部分人手机都是这种）"},
                    ControlCase{"RB256", 16, 174, 329, 17, "256K版本（需要刷一个bin，把手机内参数改一下）"},
                    ControlCase{"rb160", 16, 154, 329, 17, "160K版本（需要刷一个bin，把手机内参数改一下）"},
                    ControlCase{"rbauto", 16, 192, 217, 17, "自动:从低到高自动选择合适的版本"}),
    [](const testing::TestParamInfo<ControlCase>& I) { return std::string(I.param.Name); });

TEST_F(WindowTest, LinkLabelsShowTheirAddresses) {
  StartProgram();
  EXPECT_EQ(Form1->Label2->Left(), 96);
  EXPECT_EQ(Form1->Label2->Top(), 48);
  EXPECT_EQ(Form1->Label6->Left(), 8);
  EXPECT_EQ(Form1->Label6->Top(), 72);
  // Only the start of each address is pinned, not the whole link.
  EXPECT_EQ(Form1->Label2->Caption().rfind("https://", 0), 0u);
  EXPECT_EQ(Form1->Label6->Caption().rfind("我的所有资源：https://", 0), 0u);
  EXPECT_EQ(Form1->Label2->FontColor(), clActiveCaption);
  EXPECT_EQ(Form1->Label6->FontColor(), clActiveCaption);
  EXPECT_EQ(Form1->Label2->ShownFontColor(), clActiveCaption);
  EXPECT_EQ(Form1->Label3->ShownFont(), (TFontSpec{"宋体", -12, clBlack, fsBold}));
  EXPECT_EQ(Form1->Label2->ShownFont(), (TFontSpec{"宋体", -13, clActiveCaption, 0}));
  EXPECT_EQ(Form1->Label1->ShownFont(), (TFontSpec{"宋体", -13, clBlack, 0}));
  EXPECT_TRUE(Form1->Label1->ShownWordWrap());
  // Only the labels that open a page on click show the hand. Label3 is one of them, as
  // LinkClicksOpenTheirPages shows.
  EXPECT_EQ(Form1->Label2->ShownCursor(), crHandPoint);
  EXPECT_EQ(Form1->Label3->ShownCursor(), crHandPoint);
  EXPECT_EQ(Form1->Label6->ShownCursor(), crHandPoint);
  EXPECT_EQ(Form1->Label1->ShownCursor(), crDefault);
  EXPECT_EQ(Form1->Label3->ShownAlignment(), taCenter);
  EXPECT_EQ(Form1->Label2->ShownAlignment(), taLeftJustify);
}

TEST_F(WindowTest, StartState) {
  StartProgram();
  EXPECT_TRUE(Form1->rbauto->Checked());
  EXPECT_FALSE(Form1->rb128->Checked());
  EXPECT_FALSE(Form1->rb160->Checked());
  EXPECT_FALSE(Form1->RB256->Checked());
  // Neither preview holds a picture before the user chooses one.
  EXPECT_EQ(Form1->j_bmp0->Shown(), nullptr);
  EXPECT_EQ(Form1->b_bmp0->Shown(), nullptr);
  EXPECT_TRUE(Form1->Memo1->ReadOnly());
  EXPECT_EQ(Form1->Memo1->Lines(), (std::vector<std::string>{
                                       "几种尺寸的区别：",
                                       "128K 适合大部分手机，以后刷机可以用中兴880及酷派8810刷机软件",
                                       "160K 需要刷一次Bin，且以后刷机可以用中兴880及酷派8810刷机软件",
                                       "256k 需要刷一次Bin，以后刷机不能用880刷机软件，只能用酷派8810刷机软件",
                                       "         （如果刷bin之前换成了小图片，那么就可以用中兴880刷机软件了。）",
                                       "选择自动，那么工具将根据实际图片选择合适的格式",
                                       "",
                                       "但是还有极少数人出厂时只能使用13k空间的图片，那些人必须刷一次bin修正一下参数",
                                       "；否则只能刷原版G3及其他这样非常简单的图片；",
                                   }));
  // b_bmp0 lies above j_bmp0.
  EXPECT_EQ(Form1->ControlAtPos(490, 10), Form1->b_bmp0);
  // At 490,400 the point is below b_bmp0, which spans rows 0 to 288, but inside j_bmp0, which
  // spans rows 0 to 479. At 490,10 both images cover the point and b_bmp0 wins.
  EXPECT_EQ(Form1->ControlAtPos(490, 400), Form1->j_bmp0);
}

TEST_F(WindowTest, RadioButtonsAreOneGroup) {
  StartProgram();
  // Checking one button unchecks the others, so the four buttons form a single group.
  Form1->rb160->Click();
  EXPECT_TRUE(Form1->rb160->Checked());
  EXPECT_FALSE(Form1->rbauto->Checked());
  Form1->rb128->Click();
  EXPECT_TRUE(Form1->rb128->Checked());
  EXPECT_FALSE(Form1->rb160->Checked());
}

TEST_F(WindowTest, TabOrder) {
  StartProgram();
  const std::vector<TControl*> Order = {Form1->btnNoBlank, Form1->btnBlank, Form1->rb128, Form1->RB256,
                                        Form1->rb160,      Form1->Memo1,    Form1->rbauto};
  // The controls that can take focus at all, in the toolkit's own chain; which of them Tab
  // stops at is the keyboard tests' matter. The design's come first, the strip's after them.
  const std::vector<TControl*> Chain = Form1->FocusChain();
  ASSERT_GE(Chain.size(), Order.size());
  EXPECT_EQ(std::vector<TControl*>(Chain.begin(), Chain.begin() + Order.size()), Order);
  // Labels and images never take focus, so they are absent from the chain.
  EXPECT_FALSE(Form1->Label2->CanFocus());
  EXPECT_FALSE(Form1->j_bmp0->CanFocus());
}

// The keyboard as the user has it: the window shown and active, key events to the focused
// control.
class KeyboardTest : public WindowFixture {
protected:
  void ShowWindow() {
    StartProgram();
    Form1->Show();
    // Key events only reach the focused control of an active window, so the test stops here if
    // activation fails.
    ASSERT_TRUE(Form1->Activate());
  }
  static TControl* Focused() { return Form1->ActiveControl(); }
  static void Press(TKey Key, bool Shift = false) {
    // A key is only pressed when something holds focus, because PressKey delivers it to that
    // control.
    ASSERT_NE(Focused(), nullptr);
    Form1->PressKey(Key, Shift);
  }
  // Maps a control back to its name by looking up each listed name. An unlisted control gives
  // "another control" and null gives "nothing", so a stray stop shows up in the compared vectors
  // instead of crashing. The extra names let a failure name the strip's controls if Tab ever stops
  // at them.
  static std::string NameOf(TControl* C) {
    for (const char* N : {"btnNoBlank", "btnBlank", "rb128", "RB256", "rb160", "Memo1", "rbauto", "cbFit", "cbCrop",
                          "cbTurn", "btnBackground", "cbMakeItFit", "cbDither", "cbPhoneView", "btnPreview",
                          "btnGenerate", "btnOpen", "btnRestore"})
      if (ControlNamed(N) == C) return N;
    return C ? "another control" : "nothing";
  }
  // The controls that Tab (or Shift+Tab) visits from btnNoBlank until it comes back.
  std::vector<std::string> TabCycle(bool Shift) {
    Form1->btnNoBlank->SetFocus();
    std::vector<std::string> Visited{NameOf(Focused())};
    // At most 30 presses. A cycle that never returns to btnNoBlank ends with 31 entries instead of
    // looping forever. The expected cycles close after 10 presses, giving 11 entries that begin
    // and end with btnNoBlank.
    for (int I = 0; I < 30; ++I) {
      Press(vkTab, Shift);
      Visited.push_back(NameOf(Focused()));
      if (Focused() == Form1->btnNoBlank) break;
    }
    return Visited;
  }
};

struct TabCase {
  // The radio button clicked before tabbing; it must be one of the four.
  const char* Checked;
  std::vector<std::string> Forward;  // from btnNoBlank back to it
};
void PrintTo(const TabCase& C, std::ostream* Os) { *Os << C.Checked; }

class TabTest : public KeyboardTest, public testing::WithParamInterface<TabCase> {};

// The radio buttons are one tab stop, at the checked one, in its own place of the tab order.
TEST_P(TabTest, VisitsTheTabOrderWithTheCheckedRadioButtonOnly) {
  ShowWindow();
  ControlNamed(GetParam().Checked)->Click();
  EXPECT_EQ(TabCycle(false), GetParam().Forward);
  // Forward starts and ends with btnNoBlank, so its reverse does too and serves as the Shift+Tab
  // cycle.
  std::vector<std::string> Backward = GetParam().Forward;
  std::reverse(Backward.begin(), Backward.end());
  EXPECT_EQ(TabCycle(true), Backward);
  EXPECT_TRUE(static_cast<TRadioButton*>(ControlNamed(GetParam().Checked))->Checked()) << "Tab changed the capacity";
}

// In each row only the checked button appears, at its own place. rb128, RB256 and rb160 come
// before Memo1, while rbauto, last in the design's order, comes after Memo1.
INSTANTIATE_TEST_SUITE_P(Keyboard, TabTest,
                         testing::Values(TabCase{"rbauto",
                                                 {"btnNoBlank", "btnBlank", "Memo1", "rbauto", "cbFit", "cbMakeItFit",
                                                  "cbDither", "cbPhoneView", "btnPreview", "btnOpen", "btnNoBlank"}},
                                         TabCase{"rb128",
                                                 {"btnNoBlank", "btnBlank", "rb128", "Memo1", "cbFit", "cbMakeItFit",
                                                  "cbDither", "cbPhoneView", "btnPreview", "btnOpen", "btnNoBlank"}},
                                         TabCase{"RB256",
                                                 {"btnNoBlank", "btnBlank", "RB256", "Memo1", "cbFit", "cbMakeItFit",
                                                  "cbDither", "cbPhoneView", "btnPreview", "btnOpen", "btnNoBlank"}},
                                         TabCase{"rb160",
                                                 {"btnNoBlank", "btnBlank", "rb160", "Memo1", "cbFit", "cbMakeItFit",
                                                  "cbDither", "cbPhoneView", "btnPreview", "btnOpen", "btnNoBlank"}}),
                         [](const testing::TestParamInfo<TabCase>& I) { return std::string(I.param.Checked); });

TEST_F(KeyboardTest, AtStartTabReachesRbautoAndLeavesItChecked) {
  ShowWindow();
  EXPECT_EQ(NameOf(Focused()), "btnNoBlank") << "the first of the tab order has no focus at start";
  // From btnNoBlank, three presses visit btnBlank, Memo1 and then rbauto, as in the rbauto cycle.
  for (int I = 0; I < 3; ++I) Press(vkTab);
  EXPECT_EQ(NameOf(Focused()), "rbauto");
  // Space on the already checked button keeps it checked and leaves the others unchecked.
  Press(vkSpace);
  EXPECT_TRUE(Form1->rbauto->Checked());
  EXPECT_FALSE(Form1->rb128->Checked());
}

// Each arrow moves to the previous or next radio button in the tab order, round the group,
// and checks it; focus and the checked button never part.
TEST_F(KeyboardTest, ArrowsMoveAndCheckWithinTheGroup) {
  ShowWindow();
  Form1->rbauto->SetFocus();
  // The group's order is rb128, RB256, rb160, rbauto. Down and Right go to the next button, Up and
  // Left to the previous one, wrapping around: Right from rbauto reaches rb128, and Up from rb128
  // reaches rbauto.
  const std::pair<TKey, const char*> Steps[] = {{vkDown, "rb128"},   {vkDown, "RB256"},  {vkRight, "rb160"},
                                                {vkRight, "rbauto"}, {vkRight, "rb128"}, {vkUp, "rbauto"},
                                                {vkLeft, "rb160"},   {vkUp, "RB256"}};
  for (const auto& [Key, Expected] : Steps) {
    Press(Key);
    EXPECT_EQ(NameOf(Focused()), Expected);
    // After every step exactly the focused button is checked.
    for (const char* N : {"rb128", "RB256", "rb160", "rbauto"})
      EXPECT_EQ(static_cast<TRadioButton*>(ControlNamed(N))->Checked(), std::string(N) == Expected) << N;
  }
  // The steps end on RB256, whose stop comes before Memo1, so a single Tab must land on Memo1.
  Press(vkTab);
  EXPECT_EQ(NameOf(Focused()), "Memo1") << "the group's tab stop did not follow the arrows";
  Press(vkTab);
  EXPECT_EQ(NameOf(Focused()), "cbFit") << "the strip's controls follow the design's";
}

// Stands in for the cursor entering or leaving a label.
void Hover(TLabel* L, bool Enter) {
  if (Enter)
    L->MouseEnter();
  else
    L->MouseLeave();
}

TEST_F(WindowTest, HoverColoursOfTheLinkLabels) {
  StartProgram();
  for (TLabel* L : {Form1->Label2, Form1->Label6}) {
    Hover(L, true);
    // The stored value and the colour as drawn are checked separately.
    EXPECT_EQ(L->FontColor(), 255u);
    EXPECT_EQ(L->ShownFontColor(), clRed);
    Hover(L, false);
    EXPECT_EQ(L->FontColor(), 0xFF0000u);
    EXPECT_EQ(L->ShownFontColor(), clBlue);
    Hover(L, true);
    Hover(L, false);
    EXPECT_EQ(L->FontColor(), 0xFF0000u) << "never back to its first colour";
  }
  // Label3 opens a page on click but keeps its colour under the cursor.
  Hover(Form1->Label3, true);
  EXPECT_EQ(Form1->Label3->FontColor(), clBlack);
  EXPECT_EQ(Form1->Label3->ShownFontColor(), clBlack);
}

TEST_F(WindowTest, LinkClicksOpenTheirPages) {
  StartProgram();
  // Clicked in this order, so the entries of Opened at 0, 1 and 2 belong to Label2, Label3 and
  // Label6.
  for (TLabel* L : {Form1->Label2, Form1->Label3, Form1->Label6}) L->Click();
  ASSERT_EQ(Opened.size(), 3u);
  EXPECT_EQ(Opened[0], Opened[1]) << "Label2 and Label3 open the same forum page";
  // Label6's caption is its prefix followed by exactly the address it opens.
  EXPECT_EQ(Form1->Label6->Caption(), "我的所有资源：" + Opened[2]);
  EXPECT_NE(Opened[0], Form1->Label2->Caption()) << "the forum link opens the redirect, not the thread";
  EXPECT_EQ(Opened[0].rfind("https://", 0), 0u);
}

TEST_F(WindowTest, CloseReleasesThePictureObjects) {
  StartProgram();
  EXPECT_NE(Form1->SourceBitmap(), nullptr);
  EXPECT_NE(Form1->WorkBitmap(), nullptr);
  EXPECT_NE(Form1->Jpeg(), nullptr);
  // Close alone frees the two bitmaps and the JPEG object and clears their pointers.
  Form1->Close();
  EXPECT_EQ(Form1->SourceBitmap(), nullptr);
  EXPECT_EQ(Form1->WorkBitmap(), nullptr);
  EXPECT_EQ(Form1->Jpeg(), nullptr);
  CloseProgram();  // a second close and the window's end release nothing twice (ASan watches)
}

TEST_F(WindowTest, TheWindowOwnsItsControlsAndTheDialog) {
  StartProgram();
  EXPECT_EQ(Form1->ComponentCount(), kComponents);
  // The dialogs are owned by the window just like the visible controls.
  for (const TComponent* C : std::initializer_list<const TComponent*>{Form1->btnNoBlank, Form1->Label6, Form1->od1,
                                                                      Form1->cbFit, Form1->cdBackground, Form1->odOpen})
    EXPECT_EQ(C->Owner(), Form1);
}

// A control freed before its window leaves the window's list; the window's end then frees
// nothing twice (ASan watches).
TEST_F(WindowTest, AControlFreedEarlyLeavesItsOwner) {
  StartProgram();
  Form1->Show();
  {
    // The unique_ptr deletes the label when the block ends, while the window still lives.
    const std::unique_ptr<TLabel> Extra(new TLabel(Form1));
    Extra->SetBounds(600, 500, 10, 10);
    EXPECT_EQ(Form1->ComponentCount(), kComponents + 1);
    // The native handle maps back to this very label.
    EXPECT_EQ(Form1->ControlOf(Extra->Native()), Extra.get());
  }
  // Deleting the label removed it from the window's list.
  EXPECT_EQ(Form1->ComponentCount(), kComponents);
  CloseProgram();
}

TEST_F(WindowTest, CancelledDialogChangesNothing) {
  StartProgram();
  const std::string Before = fs::current_path().string();
  // With temp gone, anything the buttons wrote there after a cancel would reappear.
  fs::remove_all(ProgramDir / "temp");
  // std::nullopt makes the file dialog come back cancelled.
  Click(Form1->btnBlank, std::nullopt);
  Click(Form1->btnNoBlank, std::nullopt);
  // Both buttons did open their dialog, so the checks below are not vacuous.
  EXPECT_EQ(DialogsShown, 2);
  EXPECT_TRUE(Boxes.empty());
  EXPECT_EQ(fs::current_path().string(), Before);
  EXPECT_FALSE(fs::exists(ProgramDir / "temp"));
}

struct PreviewCase {
  const char* Name;
  bool Bmp;  // else the sample JPEG picture
};
void PrintTo(const PreviewCase& C, std::ostream* Os) { *Os << C.Name; }

class PreviewTest : public WindowFixture, public testing::WithParamInterface<PreviewCase> {};

// The preview shows the picture object's own decoded pixels: a second decode or a converted
// copy would double the memory of a large picture.
TEST_P(PreviewTest, ShowsThePictureObjectsPixelsAsDecoded) {
  StartProgram();
  fs::path Picture = ProgramDir / U8Path("猛虎.jpg");
  if (GetParam().Bmp) {
    Picture = ProgramDir / "pattern.bmp";
    SaveBmp(NoisyPicture(600, 700, 700), Picture);
  }
  Form1->Show();
  Click(Form1->btnBlank, U8(Picture));
  // A BMP is shown in b_bmp0 and a JPEG in j_bmp0, and only the one in use is visible.
  TImage* Preview = GetParam().Bmp ? Form1->b_bmp0 : Form1->j_bmp0;
  TImage* Other = GetParam().Bmp ? Form1->j_bmp0 : Form1->b_bmp0;
  // The cast gives both branches of the conditional the common type TGraphic.
  const TGraphic& Graphic = GetParam().Bmp ? static_cast<const TGraphic&>(*Form1->SourceBitmap()) : *Form1->Jpeg();
  ASSERT_FALSE(Graphic.Empty());
  EXPECT_TRUE(Preview->Visible());
  EXPECT_FALSE(Other->Visible());
  ASSERT_NE(Preview->Shown(), nullptr);
  // The same Bits pointer means the preview shares the picture object's pixel buffer.
  EXPECT_EQ(Preview->Shown()->Pixels().Bits, Graphic.Pixels().Bits) << "the preview holds pixels of its own";
  EXPECT_EQ(Preview->Width(), Graphic.Width()) << "no auto-size";
  EXPECT_EQ(Preview->Height(), Graphic.Height()) << "no auto-size";
  // The point lies just inside the corner both images share. In the JPEG case b_bmp0 lies above
  // j_bmp0 but is hidden, so the point must reach j_bmp0.
  EXPECT_EQ(Form1->ControlAtPos(481, 1), Preview);
}

INSTANTIATE_TEST_SUITE_P(Previews, PreviewTest, testing::Values(PreviewCase{"Jpeg", false}, PreviewCase{"Bmp", true}),
                         [](const testing::TestParamInfo<PreviewCase>& I) { return std::string(I.param.Name); });
}  // namespace
