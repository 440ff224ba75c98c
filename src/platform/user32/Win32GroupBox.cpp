// Group boxes: a frame with a caption that holds controls of its own, a radio group among
// them. The controls' notifications and colour questions go to their parent, the group box,
// which passes them on to the form; Tab walks into it (WS_EX_CONTROLPARENT).
#include "Win32Toolkit.h"

#include "Win32Captions.h"

TGroupBox::TGroupBox(TForm* Owner)
    : TControl(Owner, MakeControlImpl(Owner, TControlKind::GroupBox, L"BUTTON", BS_GROUPBOX | WS_CLIPSIBLINGS,
                                      WS_EX_CONTROLPARENT)) {
  Impl()->OnMessage = [this](HWND, UINT Message, WPARAM W, LPARAM L) -> std::optional<LRESULT> {
    switch (Message) {
      case WM_COMMAND:
      case WM_CTLCOLORSTATIC:
      case WM_CTLCOLORBTN:
      case WM_CTLCOLOREDIT:
      case WM_CTLCOLORLISTBOX: return SendMessageW(Impl()->Parent, Message, W, L);
      default: return std::nullopt;
    }
  };
}

void TGroupBox::SetCaption(const std::string& Text) { SetWindowTextW(Impl()->Handle(), WideText(Text).c_str()); }
std::string TGroupBox::Caption() const { return ShownText(Impl()->Handle()); }
