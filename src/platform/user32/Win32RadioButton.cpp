// Radio buttons, kept as one group per parent window by us: one checked, and it alone a tab stop; the
// arrows move within the group in the tab order, round, past the other controls between them.
#include "Win32Toolkit.h"

#include "Win32Captions.h"

#include <algorithm>
#include <vector>

namespace {
// The radio buttons of One's group: those of its form with the same parent window.
std::vector<TRadioButton*> RadiosOf(TRadioButton& One) {
  std::vector<TRadioButton*> Radios;
  TForm& Form = *One.Form();
  for (int I = 0; I < Form.ComponentCount(); ++I)
    if (auto* R = dynamic_cast<TRadioButton*>(Form.Components(I)); R && R->Impl()->Parent == One.Impl()->Parent)
      Radios.push_back(R);
  return Radios;
}

// The radio buttons of the form that can take focus, in the tab order from Start on.
std::vector<TRadioButton*> GroupFrom(TRadioButton& Start) {
  std::vector<TRadioButton*> Order;
  const std::vector<TRadioButton*> Radios = RadiosOf(Start);
  for (TControl* C : Start.Form()->TabOrder())
    if (auto* R = dynamic_cast<TRadioButton*>(C); R && std::find(Radios.begin(), Radios.end(), R) != Radios.end())
      Order.push_back(R);
  for (TRadioButton* R : Radios)
    if (std::find(Order.begin(), Order.end(), R) == Order.end()) Order.push_back(R);
  const auto Here = std::find(Order.begin(), Order.end(), &Start);
  if (Here == Order.end()) return {&Start};
  std::rotate(Order.begin(), Here, Order.end());
  std::vector<TRadioButton*> Group;
  for (TRadioButton* R : Order)
    if (R == &Start || (IsWindowVisible(R->Impl()->Handle()) && IsWindowEnabled(R->Impl()->Handle())))
      Group.push_back(R);
  return Group;
}

// Unchecks the form's other radio buttons and gives the checked one the group's tab stop.
void CheckRadio(TRadioButton& Checked) {
  for (TRadioButton* R : RadiosOf(Checked)) {
    HWND W = R->Impl()->Handle();
    if (R != &Checked) SendMessageW(W, BM_SETCHECK, BST_UNCHECKED, 0);
    LONG_PTR Style = GetWindowLongPtrW(W, GWL_STYLE);
    Style = R == &Checked ? (Style | WS_TABSTOP) : (Style & ~static_cast<LONG_PTR>(WS_TABSTOP));
    SetWindowLongPtrW(W, GWL_STYLE, Style);
  }
}
}  // namespace

TRadioButton::TRadioButton(TForm* Owner, TGroupBox* Parent)
    : TControl(Owner, MakeControlImpl(Owner, TControlKind::Radio, L"BUTTON", BS_RADIOBUTTON, 0, Parent)) {
  Impl()->OnCommand = [this](WORD Code) {
    if (Code != BN_CLICKED) return;
    SetChecked(true);
    Fire(OnClick);
  };
  Impl()->OnMessage = [this](HWND Window, UINT Message, WPARAM W, LPARAM L) -> std::optional<LRESULT> {
    // The radio buttons take the arrows themselves.
    if (Message == WM_GETDLGCODE) return DefSubclassProc(Window, Message, W, L) | DLGC_WANTARROWS;
    if (Message == WM_KEYDOWN && W >= VK_LEFT && W <= VK_DOWN) {
      const bool Forward = W == VK_RIGHT || W == VK_DOWN;
      const std::vector<TRadioButton*> Group = GroupFrom(*this);
      if (Group.size() > 1) {
        TRadioButton* Next = Forward ? Group[1] : Group.back();
        Next->SetChecked(true);
        ::SetFocus(Next->Impl()->Handle());
        Next->Fire(Next->OnClick);
      }
      return 0;
    }
    return std::nullopt;
  };
}

void TRadioButton::SetCaption(const std::string& Text) { SetWindowTextW(Impl()->Handle(), WideText(Text).c_str()); }
std::string TRadioButton::Caption() const { return ShownText(Impl()->Handle()); }
bool TRadioButton::Checked() const { return SendMessageW(Impl()->Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED; }

void TRadioButton::SetChecked(bool Checked) {
  SendMessageW(Impl()->Handle(), BM_SETCHECK, Checked ? BST_CHECKED : BST_UNCHECKED, 0);
  if (Checked) CheckRadio(*this);
}
