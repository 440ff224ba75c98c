// The boxes and the shell over MessageBoxW and ShellExecuteW; our UTF-8 texts become UTF-16 at
// the call.
#include "Win32Toolkit.h"

#include "DialogsBackend.h"
#include "Win32Captions.h"
#include "WinText.h"

#include <shellapi.h>

namespace {
HWND OwnerWindow(TWindowHandle Owner) {
  // A box that no window owns is the application's: over the main window, which it disables
  // while it is open.
  return Owner ? reinterpret_cast<HWND>(Owner) : MainWindow();
}

const wchar_t* OrNull(const std::wstring& S, const char* Original) { return Original ? S.c_str() : nullptr; }
}  // namespace

int BackendMessageBox(TWindowHandle Owner, const std::string& Text, const std::string& Caption, unsigned Type) {
  return MessageBoxW(OwnerWindow(Owner), WideText(Text).c_str(), WideOf(Caption).c_str(), Type);
}

int BackendShellExecute(TWindowHandle Owner, const char* Operation, const std::string& File, const char* Parameters,
                        const char* Directory, int ShowCmd) {
  const std::wstring Op = WideOf(Operation ? Operation : ""), Params = WideOf(Parameters ? Parameters : ""),
                     Dir = WideOf(Directory ? Directory : "");
  const HINSTANCE Result = ShellExecuteW(reinterpret_cast<HWND>(Owner), OrNull(Op, Operation), WideOf(File).c_str(),
                                         OrNull(Params, Parameters), OrNull(Dir, Directory), ShowCmd);
  return static_cast<int>(reinterpret_cast<INT_PTR>(Result));
}
