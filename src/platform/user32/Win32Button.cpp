// Plain push buttons.
#include "Win32Toolkit.h"

#include "Win32Captions.h"

TButton::TButton(TForm* Owner, TGroupBox* Parent)
    : TControl(Owner, MakeControlImpl(Owner, TControlKind::Button, L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0, Parent)) {
  // BN_CLICKED reaches this handler through the form's WM_COMMAND handling, which finds the
  // control by its window; other button notifications are ignored.
  Impl()->OnCommand = [this](WORD Code) {
    if (Code == BN_CLICKED) Fire(OnClick);
  };
}

void TButton::SetCaption(const std::string& Text) { SetWindowTextW(Impl()->Handle(), WideText(Text).c_str()); }
std::string TButton::Caption() const { return ShownText(Impl()->Handle()); }
