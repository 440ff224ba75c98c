// Check boxes: buttons that check and uncheck themselves on a click or Space.
#include "Win32Toolkit.h"

#include "Win32Captions.h"

TCheckBox::TCheckBox(TForm* Owner, TGroupBox* Parent)
    : TControl(Owner,
               MakeControlImpl(Owner, TControlKind::CheckBox, L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, 0, Parent)) {
  // With BS_AUTOCHECKBOX the box toggles its own check before BN_CLICKED is sent, so OnClick
  // handlers read the new state from Checked.
  Impl()->OnCommand = [this](WORD Code) {
    if (Code == BN_CLICKED) Fire(OnClick);
  };
}

void TCheckBox::SetCaption(const std::string& Text) { SetWindowTextW(Impl()->Handle(), WideText(Text).c_str()); }
std::string TCheckBox::Caption() const { return ShownText(Impl()->Handle()); }
// A third state (BST_INDETERMINATE) reads as unchecked here.
bool TCheckBox::Checked() const { return SendMessageW(Impl()->Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED; }
void TCheckBox::SetChecked(bool Checked) {
  // BM_SETCHECK sends no BN_CLICKED, so setting the check from code does not fire OnClick.
  SendMessageW(Impl()->Handle(), BM_SETCHECK, Checked ? BST_CHECKED : BST_UNCHECKED, 0);
}
