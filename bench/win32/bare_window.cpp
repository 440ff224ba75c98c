// The start-up benchmark's yardstick on Windows: a bare Win32 window of the program's size that
// says "painted" on standard output after its first paint, as u830logo --log-first-paint does.
#include <windows.h>

#include <cstdio>

namespace {
bool GTold = false;

LRESULT CALLBACK WindowProc(HWND Window, UINT Message, WPARAM W, LPARAM L) {
  switch (Message) {
    case WM_PAINT: {
      PAINTSTRUCT Ps;
      BeginPaint(Window, &Ps);
      EndPaint(Window, &Ps);
      if (!GTold) {
        GTold = true;
        std::fputs("painted\n", stdout);
        std::fflush(stdout);
      }
      return 0;
    }
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(Window, Message, W, L);
  }
}
}  // namespace

int main() {
  WNDCLASSEXW Class{};
  Class.cbSize = sizeof Class;
  Class.lpfnWndProc = WindowProc;
  Class.hInstance = GetModuleHandleW(nullptr);
  Class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  Class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  Class.lpszClassName = L"BareWindow";
  RegisterClassExW(&Class);
  HWND Window = CreateWindowExW(0, L"BareWindow", L"bare window", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                815, 651, nullptr, nullptr, Class.hInstance, nullptr);
  if (!Window) return 1;
  ShowWindow(Window, SW_SHOWNORMAL);
  UpdateWindow(Window);
  MSG Msg;
  while (GetMessageW(&Msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&Msg);
    DispatchMessageW(&Msg);
  }
  return 0;
}
