// The application object over user32: the message loop, with the dialog keys of our windows
// handled first, and the guard that keeps exceptions out of the window procedures.
#include "Win32Toolkit.h"

#include "Exceptions.h"
#include "FormsBackend.h"
#include "SysUtils.h"

// The last application constructed becomes the global Application.
TApplication::TApplication() : FImpl(std::make_unique<TImpl>()) {
  ExeName = ApplicationExeName();
  Title = DefaultApplicationTitle(ExeName);
  Application = this;
}

TApplication::~TApplication() {
  while (!FForms.empty()) FForms.pop_back();  // the main window last
  if (Application == this) Application = nullptr;
}

// Only the common control classes are registered here; no window class is.
void TApplication::Initialize() {
  INITCOMMONCONTROLSEX Controls{sizeof Controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&Controls);
}

int TApplication::Run() {
  if (FForms.empty()) return 0;
  FForms.front()->Show();
  FImpl->Running = true;
  MSG Message;
  while (!FImpl->Terminated && GetMessageW(&Message, nullptr, 0, 0) > 0) DeliverMessage(Message);
  FImpl->Running = false;
  return 0;
}

// A WM_QUIT found here is kept as Terminated rather than dispatched, so Run's loop ends at its
// next check.
void TApplication::ProcessMessages() {
  MSG Message;
  while (PeekMessageW(&Message, nullptr, 0, 0, PM_REMOVE)) {
    if (Message.message == WM_QUIT) {
      FImpl->Terminated = true;
      continue;
    }
    DeliverMessage(Message);
  }
}

// Window procedures call their handlers through this, so no exception crosses back into the
// system; without an Application the exception is dropped and Fallback returned.
LRESULT Guarded(LRESULT Fallback, const std::function<LRESULT()>& Body) {
  try {
    return Body();
  } catch (const std::exception& E) {
    if (Application) Application->ShowException(E);
  } catch (...) {
    if (Application) Application->ShowException(Exception("Unknown exception"));
  }
  return Fallback;
}

// When IsDialogMessageW takes a dialog key, it has already dispatched the message, so it is not
// translated or dispatched again.
void DeliverMessage(MSG& Message) {
  const HWND Root = Message.hwnd ? GetAncestor(Message.hwnd, GA_ROOT) : nullptr;
  if (Root && FormOfWindow(Root) && IsDialogMessageW(Root, &Message)) return;
  TranslateMessage(&Message);
  DispatchMessageW(&Message);
}
