// The boxes, the open dialog and the shell over MessageBoxW, GetOpenFileNameW and
// ShellExecuteW; our UTF-8 texts become UTF-16 at the call.
#include "Win32Ui.h"

#include "WinText.h"

#include <commdlg.h>
#include <shellapi.h>

#include <vector>

namespace {
HWND OwnerWindow(TWindowHandle Owner) {
  // A box that no window owns is the application's: over the main window, which it disables
  // while it is open.
  return Owner ? reinterpret_cast<HWND>(Owner) : MainWindow();
}

const wchar_t* OrNull(const std::wstring& S, const char* Original) { return Original ? S.c_str() : nullptr; }
}  // namespace

int BackendMessageBox(TWindowHandle Owner, const std::string& Text, const std::string& Caption, unsigned Type) {
  return MessageBoxW(OwnerWindow(Owner), WideText(Text).c_str(), Wide(Caption).c_str(), Type);
}

int BackendShellExecute(TWindowHandle Owner, const char* Operation, const std::string& File, const char* Parameters,
                        const char* Directory, int ShowCmd) {
  const std::wstring Op = Wide(Operation ? Operation : ""), Params = Wide(Parameters ? Parameters : ""),
                     Dir = Wide(Directory ? Directory : "");
  const HINSTANCE Result = ShellExecuteW(reinterpret_cast<HWND>(Owner), OrNull(Op, Operation), Wide(File).c_str(),
                                         OrNull(Params, Parameters), OrNull(Dir, Directory), ShowCmd);
  return static_cast<int>(reinterpret_cast<INT_PTR>(Result));
}

bool BackendOpenDialog(TOpenPictureDialog& Dialog, TForm* Owner) {
  // "description|pattern|…" as the dialog takes it: each part ended by a null, the whole by
  // another.
  std::wstring Filter = Wide(Dialog.Filter);
  for (wchar_t& C : Filter)
    if (C == L'|') C = L'\0';
  Filter.append(2, L'\0');
  std::vector<wchar_t> Name(32768, L'\0');
  OPENFILENAMEW Open{};
  Open.lStructSize = sizeof Open;
  Open.hwndOwner = Owner ? Owner->Impl()->Window : MainWindow();
  Open.lpstrFilter = Filter.c_str();
  Open.nFilterIndex = 1;
  Open.lpstrFile = Name.data();
  Open.nMaxFile = static_cast<DWORD>(Name.size());
  // No test that the file exists: a typed name of a missing file is returned too.
  Open.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING;
  if (!GetOpenFileNameW(&Open)) return false;
  Dialog.FileName = PathOf(Name.data());
  return true;
}
