// The memo: a multi-line edit that passes Tab and Enter on to the window.
#include "Win32Toolkit.h"

#include "Win32Captions.h"

TMemo::TMemo(TForm* Owner)
    : TControl(Owner, MakeControlImpl(Owner, TControlKind::Memo, L"EDIT", ES_MULTILINE | ES_AUTOVSCROLL | WS_TABSTOP,
                                      WS_EX_CLIENTEDGE)) {
  Impl()->OnMessage = [](HWND Window, UINT Message, WPARAM W, LPARAM L) -> std::optional<LRESULT> {
    // With DLGC_WANTTAB and DLGC_WANTALLKEYS cleared, the dialog navigation takes Tab and Enter
    // instead of the edit.
    if (Message != WM_GETDLGCODE) return std::nullopt;
    // As the VCL's memo without WantTabs.
    return DefSubclassProc(Window, Message, W, L) & ~static_cast<LRESULT>(DLGC_WANTTAB | DLGC_WANTALLKEYS);
  };
}

void TMemo::SetLines(const std::vector<std::string>& Lines) {
  std::string Text;
  // The lines are joined by "\r\n" with none after the last one; an empty vector gives empty text.
  for (std::size_t I = 0; I < Lines.size(); ++I) Text += (I ? "\r\n" : "") + Lines[I];
  SetWindowTextW(Impl()->Handle(), WideText(Text).c_str());
}

// The text is split at each '\n' left by ShownText. A trailing break adds a final empty line, and
// empty text gives one empty line: "a\nb\n" becomes {"a", "b", ""}.
std::vector<std::string> TMemo::Lines() const {
  std::vector<std::string> Result;
  const std::string Text = ShownText(Impl()->Handle());
  std::size_t Start = 0;
  for (;;) {
    const std::size_t End = Text.find('\n', Start);
    Result.push_back(Text.substr(Start, End - Start));
    if (End == std::string::npos) break;
    Start = End + 1;
  }
  return Result;
}

// EM_SETREADONLY sets or clears ES_READONLY, which ReadOnly reads back from the window style.
void TMemo::SetReadOnly(bool ReadOnly) { SendMessageW(Impl()->Handle(), EM_SETREADONLY, ReadOnly, 0); }
bool TMemo::ReadOnly() const { return GetWindowLongPtrW(Impl()->Handle(), GWL_STYLE) & ES_READONLY; }
