// The toolkit's controls that the window does not hold yet, through the interface alone, on a
// form of their own: what they show, what the mouse and the keys do with them, and what they
// report.
#include "ToolkitControlsTest.h"

#include "Graphics.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {
// Four fit names shared by the combo tests; ComboBoxKeepsItsItemsAndChoice expects index 2 to read
// back as the third name, so the order matters.
const std::vector<std::string> kFitModes = {"原样", "适应", "填充", "拉伸"};

// Copies the form's focus chain and searches it linearly; true when the control sits anywhere in
// it, whatever its place.
bool InChain(const TForm& Form, const TControl* Control) {
  const std::vector<TControl*> Chain = Form.FocusChain();
  return std::find(Chain.begin(), Chain.end(), Control) != Chain.end();
}

// Click toggles the box and fires OnClick with the box as sender, while SetChecked only changes
// the state; the focus checks at the end run on the disabled box, so they must not depend on
// Enabled.
TEST_F(ToolkitControlsTest, CheckBoxFiresOnlyForTheUsersChange) {
  auto* Check = new TCheckBox(Form.get());
  Check->SetBounds(8, 8, 200, 17);
  Check->SetCaption("缩减细节以适应容量");
  int Clicks = 0;
  Check->OnClick = [&](TObject* Sender) {
    EXPECT_EQ(Sender, Check);
    ++Clicks;
  };
  EXPECT_EQ(Check->Caption(), "缩减细节以适应容量");
  EXPECT_FALSE(Check->Checked());
  Check->Click();
  EXPECT_TRUE(Check->Checked());
  EXPECT_EQ(Clicks, 1);
  Check->Click();
  EXPECT_FALSE(Check->Checked());
  EXPECT_EQ(Clicks, 2);
  // After two clicks the box is unchecked, so this turns it on: Checked becomes true and Clicks
  // stays at 2.
  Check->SetChecked(true);
  EXPECT_TRUE(Check->Checked());
  EXPECT_EQ(Clicks, 2) << "SetChecked fired OnClick";
  Check->SetEnabled(false);
  EXPECT_FALSE(Check->Enabled());
  // Ignored while disabled: the state set by SetChecked survives and the count stays 2.
  Check->Click();
  EXPECT_TRUE(Check->Checked()) << "a disabled check box changed";
  EXPECT_EQ(Clicks, 2);
  EXPECT_TRUE(Check->CanFocus());
  EXPECT_TRUE(Check->TabStop());
}

// The list starts with no choice (-1, empty text); none of the calls here come from the user, so
// OnChange must stay silent throughout.
TEST_F(ToolkitControlsTest, ComboBoxKeepsItsItemsAndChoice) {
  auto* Combo = new TComboBox(Form.get());
  Combo->SetBounds(8, 8, 120, 21);
  int Changes = 0;
  Combo->OnChange = [&](TObject*) { ++Changes; };
  Combo->SetItems(kFitModes);
  EXPECT_EQ(Combo->Items(), kFitModes);
  EXPECT_EQ(Combo->ItemIndex(), -1);
  EXPECT_EQ(Combo->Text(), "");
  Combo->SetItemIndex(2);
  EXPECT_EQ(Combo->ItemIndex(), 2);
  EXPECT_EQ(Combo->Text(), "填充");
  Combo->SetItemIndex(-1);
  EXPECT_EQ(Combo->ItemIndex(), -1);
  // The index is already -1 here, so this checks only that new items do not pick one.
  Combo->SetItems({"一", "二"});
  EXPECT_EQ(Combo->Items(), (std::vector<std::string>{"一", "二"}));
  EXPECT_EQ(Combo->ItemIndex(), -1);
  EXPECT_EQ(Changes, 0) << "SetItems or SetItemIndex fired OnChange";
  EXPECT_TRUE(Combo->CanFocus());
  EXPECT_TRUE(Combo->TabStop());
}

TEST_F(ToolkitControlsTest, ButtonClicksOnlyWhileEnabled) {
  auto* Button = new TButton(Form.get());
  Button->SetBounds(8, 8, 100, 25);
  Button->SetCaption("载入图片预览");
  int Clicks = 0;
  Button->OnClick = [&](TObject* Sender) {
    EXPECT_EQ(Sender, Button);
    ++Clicks;
  };
  EXPECT_EQ(Button->Caption(), "载入图片预览");
  EXPECT_TRUE(Button->Enabled());
  Button->Click();
  EXPECT_EQ(Clicks, 1);
  Button->SetEnabled(false);
  EXPECT_FALSE(Button->Enabled());
  Button->Click();
  EXPECT_EQ(Clicks, 1) << "a disabled button fired";
  Button->SetEnabled(true);
  Button->Click();
  EXPECT_EQ(Clicks, 2);
}

// Tab reaches the new controls in the tab order; Space and Enter on a check box or a drop-down
// list change that control alone, never click a button.
TEST_F(ToolkitControlsTest, KeysChangeOnlyTheFocusedControl) {
  auto* Combo = new TComboBox(Form.get());
  Combo->SetBounds(8, 8, 120, 21);
  Combo->SetItems(kFitModes);
  Combo->SetItemIndex(0);
  auto* Check = new TCheckBox(Form.get());
  Check->SetBounds(8, 40, 200, 17);
  Check->SetCaption("缩减细节以适应容量");
  auto* Button = new TButton(Form.get());
  Button->SetBounds(8, 70, 100, 25);
  Button->SetCaption("生成");
  int Changes = 0, Checks = 0, Clicks = 0;
  Combo->OnChange = [&](TObject*) { ++Changes; };
  Check->OnClick = [&](TObject*) { ++Checks; };
  Button->OnClick = [&](TObject*) { ++Clicks; };
  // The order is set explicitly; each Tab below expects the next control in this list.
  Form->SetTabOrder({Combo, Check, Button});
  Form->Show();
  // Asserted so that a form that fails to activate stops the test before the focus and key checks.
  ASSERT_TRUE(Form->Activate());
  EXPECT_TRUE(InChain(*Form, Combo));
  EXPECT_TRUE(InChain(*Form, Check));
  EXPECT_TRUE(InChain(*Form, Button));

  Combo->SetFocus();
  ASSERT_TRUE(Combo->Focused());
  // Down moves from index 0 to 1 and is the list's only change, so Changes ends at 1.
  Form->PressKey(vkDown);
  EXPECT_EQ(Combo->ItemIndex(), 1);
  EXPECT_EQ(Changes, 1);
  Form->PressKey(vkReturn);
  EXPECT_EQ(Combo->ItemIndex(), 1);
  Form->PressKey(vkTab);
  EXPECT_TRUE(Check->Focused()) << "Tab does not lead from the list to the check box";
  Form->PressKey(vkSpace);
  EXPECT_TRUE(Check->Checked());
  EXPECT_EQ(Checks, 1);
  Form->PressKey(vkReturn);
  EXPECT_TRUE(Check->Checked());
  EXPECT_EQ(Checks, 1);
  Form->PressKey(vkTab);
  EXPECT_TRUE(Button->Focused()) << "Tab does not lead from the check box to the button";
  // The second argument reverses Tab, leading back from the button to the check box.
  Form->PressKey(vkTab, true);
  EXPECT_TRUE(Check->Focused());
  EXPECT_EQ(Clicks, 0) << "a key on the list or the check box clicked the button";
  EXPECT_EQ(Changes, 1);
}

// A group box's radio buttons are a group of their own: checking one leaves the form's alone.
TEST_F(ToolkitControlsTest, GroupBoxHoldsASecondRadioGroup) {
  // Two radio buttons on the form and two inside the group box, given as the second argument; the
  // inner ones are placed relative to the group box.
  auto* Outside1 = new TRadioButton(Form.get());
  Outside1->SetBounds(8, 8, 100, 17);
  auto* Outside2 = new TRadioButton(Form.get());
  Outside2->SetBounds(8, 28, 100, 17);
  auto* Group = new TGroupBox(Form.get());
  Group->SetBounds(150, 8, 200, 80);
  Group->SetCaption("预览");
  auto* Picture = new TRadioButton(Form.get(), Group);
  Picture->SetBounds(8, 20, 100, 17);
  Picture->SetCaption("图片");
  auto* Phone = new TRadioButton(Form.get(), Group);
  Phone->SetBounds(8, 44, 100, 17);
  Phone->SetCaption("手机");
  EXPECT_EQ(Group->Caption(), "预览");
  EXPECT_EQ(Picture->Left(), 8) << "a place in the group box is not in its client area";
  EXPECT_EQ(Phone->Top(), 44);

  // Checked through SetChecked and Click in turn, each group keeps its own checked button while
  // the other changes.
  Outside2->SetChecked(true);
  Picture->SetChecked(true);
  EXPECT_TRUE(Outside2->Checked()) << "the group box's radio button unchecked the form's";
  EXPECT_TRUE(Picture->Checked());
  Phone->Click();
  EXPECT_TRUE(Phone->Checked());
  EXPECT_FALSE(Picture->Checked());
  EXPECT_TRUE(Outside2->Checked());
  Outside1->Click();
  EXPECT_TRUE(Outside1->Checked());
  EXPECT_FALSE(Outside2->Checked());
  EXPECT_TRUE(Phone->Checked()) << "the form's radio button unchecked the group box's";
  Form->Show();
  // Phone's point is the group's origin (150, 8) plus its place (8, 44) plus 3, so (161, 55);
  // (300, 11) lies inside the group box, which spans 150 to 350, but right of the radio buttons,
  // which end at 258, so the box itself is hit.
  EXPECT_EQ(Form->ControlAtPos(150 + 8 + 3, 8 + 44 + 3), Phone);
  EXPECT_EQ(Form->ControlAtPos(150 + 150, 8 + 3), Group);
  // The group box cannot take focus itself, yet Tab must still reach the buttons inside it.
  EXPECT_FALSE(Group->CanFocus());
  EXPECT_TRUE(InChain(*Form, Phone)) << "Tab does not reach into the group box";
}

// The phone's view is a bitmap the program computes: the image shows its pixels as they are,
// and shows nothing once cleared.
TEST_F(ToolkitControlsTest, ImageShowsAComputedBitmapAndClears) {
  // A 32 by 48 bitmap of 24-bit pixels, three bytes each: the first byte runs 0 to 248 along X,
  // the second 0 to 235 down Y, so no value wraps in the casts.
  auto* Image = new TImage(Form.get());
  Image->SetBounds(0, 0, 32, 48);
  TBitmap Bitmap;
  Bitmap.SetPixelFormat(pf24bit);
  Bitmap.SetWidth(32);
  Bitmap.SetHeight(48);
  for (int Y = 0; Y < 48; ++Y)
    for (int X = 0; X < 32; ++X) {
      std::uint8_t* P = Bitmap.ScanLine(Y) + X * 3;
      P[0] = static_cast<std::uint8_t>(X * 8), P[1] = static_cast<std::uint8_t>(Y * 5), P[2] = 0x40;
    }
  EXPECT_EQ(Image->Shown(), nullptr);
  Image->Picture()->Assign(Bitmap);
  ASSERT_NE(Image->Shown(), nullptr);
  EXPECT_EQ(Image->Shown()->Width(), 32);
  EXPECT_EQ(Image->Shown()->Height(), 48);
  // The test requires the same pixel buffer address, so the image must show the assigned bitmap's
  // pixels rather than a copy of them.
  EXPECT_EQ(Image->Shown()->Pixels().Bits, Bitmap.Pixels().Bits) << "the image copied the pixels";
  Image->Picture()->Clear();
  EXPECT_EQ(Image->Shown(), nullptr);
  EXPECT_EQ(Image->Picture()->Graphic(), nullptr);
}

// The seam hook stands in for the dialog while Scope lives: it sees the colour the dialog holds
// when Execute runs, and its answer, or the lack of one, decides the result.
TEST_F(ToolkitControlsTest, ColorDialogTakesTheSeamsAnswer) {
  TColorDialog Dialog(Form.get());
  EXPECT_EQ(Dialog.Color, 0x000000u);
  Seam::Hooks H;
  std::optional<TColor> Answer = 0x123456;
  TColor Offered = 0;
  H.ColorDialog = [&](const TColorDialog& D) {
    Offered = D.Color;
    return Answer;
  };
  const Seam::Scope Scope(std::move(H));
  Dialog.Color = 0xABCDEF;
  EXPECT_TRUE(Dialog.Execute());
  EXPECT_EQ(Offered, 0xABCDEFu);
  EXPECT_EQ(Dialog.Color, 0x123456u);
  // An empty answer makes Execute return false and leave the colour at the last accepted one.
  Answer.reset();
  EXPECT_FALSE(Dialog.Execute());
  EXPECT_EQ(Dialog.Color, 0x123456u) << "a cancelled dialog changed the colour";
}

// Dropping is off until the form asks for it; the handler records each drop, so one drop must give
// exactly one call with the paths unchanged.
TEST_F(ToolkitControlsTest, DroppedFilesReachTheFormAsTheirPaths) {
  EXPECT_FALSE(Form->AcceptsDroppedFiles());
  Form->SetAcceptDroppedFiles(true);
  EXPECT_TRUE(Form->AcceptsDroppedFiles());
  std::vector<std::vector<std::string>> Drops;
  Form->OnDropFiles = [&](TObject* Sender, const std::vector<std::string>& Paths) {
    EXPECT_EQ(Sender, Form.get());
    Drops.push_back(Paths);
  };
  const std::vector<std::string> Paths = DropPaths();
  Form->Show();
  DropFiles(*Form, Paths);
  ASSERT_EQ(Drops.size(), 1u);
  EXPECT_EQ(Drops[0], Paths);
  Form->SetAcceptDroppedFiles(false);
  EXPECT_FALSE(Form->AcceptsDroppedFiles());
}

// The start-up benchmark's moment: told once, after the window's first paint, controls and all.
TEST_F(ToolkitControlsTest, FirstPaintIsToldOnceAfterTheControlsArePainted) {
  auto* Check = new TCheckBox(Form.get());
  Check->SetBounds(8, 8, 200, 17);
  Check->SetCaption("缩减细节以适应容量");
  int Told = 0;
  Form->OnFirstPaint = [&](TObject* Sender) {
    EXPECT_EQ(Sender, Form.get());
    ++Told;
  };
  Form->Show();
  // Pumps messages every 10 ms, stopping at the first notice or after 200 rounds, about two
  // seconds.
  for (int I = 0; I < 200 && Told == 0; ++I) {
    Application->ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(Told, 1);
  Form->Repaint();
  Application->ProcessMessages();
  EXPECT_EQ(Told, 1) << "told again at a later paint";
}
}  // namespace
