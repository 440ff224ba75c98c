// Drop-down lists: combo boxes whose text is always one of their items.
#include "Win32Toolkit.h"

#include "WinText.h"

TComboBox::TComboBox(TForm* Owner, TGroupBox* Parent)
    : TControl(Owner, MakeControlImpl(Owner, TControlKind::ComboBox, L"COMBOBOX",
                                      CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, Parent)) {
  // Only the user's choice notifies: CB_SETCURSEL does not.
  Impl()->OnCommand = [this](WORD Code) {
    if (Code == CBN_SELCHANGE) Fire(OnChange);
  };
}

// CB_RESETCONTENT also clears the selection, so ItemIndex reads -1 until one is set again. The
// items keep the given order, since CBS_SORT is not among the styles.
void TComboBox::SetItems(const std::vector<std::string>& Items) {
  HWND W = Impl()->Handle();
  SendMessageW(W, CB_RESETCONTENT, 0, 0);
  for (const std::string& Item : Items) {
    const std::wstring Text = WideOf(Item);
    SendMessageW(W, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Text.c_str()));
  }
}

std::vector<std::string> TComboBox::Items() const {
  HWND W = Impl()->Handle();
  std::vector<std::string> Result;
  const LRESULT Count = SendMessageW(W, CB_GETCOUNT, 0, 0);
  for (LRESULT I = 0; I < Count; ++I) {
    // CB_GETLBTEXTLEN counts without the terminator, so one more slot is allocated; the length
    // CB_GETLBTEXT returns then trims the string.
    std::wstring Text(static_cast<std::size_t>(SendMessageW(W, CB_GETLBTEXTLEN, I, 0)) + 1, L'\0');
    Text.resize(static_cast<std::size_t>(SendMessageW(W, CB_GETLBTEXT, I, reinterpret_cast<LPARAM>(Text.data()))));
    Result.push_back(Utf8Of(Text));
  }
  return Result;
}

int TComboBox::ItemIndex() const { return static_cast<int>(SendMessageW(Impl()->Handle(), CB_GETCURSEL, 0, 0)); }
void TComboBox::SetItemIndex(int Index) { SendMessageW(Impl()->Handle(), CB_SETCURSEL, Index, 0); }

// With no selection CB_GETCURSEL gives CB_ERR (-1), and the text is empty. Otherwise the whole
// list is read back to take one item.
std::string TComboBox::Text() const {
  const int Index = ItemIndex();
  if (Index < 0) return {};
  return Items()[static_cast<std::size_t>(Index)];
}
