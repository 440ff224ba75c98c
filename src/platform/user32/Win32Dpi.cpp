/*
 * Converts between 96-DPI layout pixels and device pixels using the screen's vertical DPI, which
 * is read once and falls back to 96.
 */
#include "Win32Dpi.h"

#include "WinApi.h"
#include "WinHandles.h"

int Scale(int Pixels) {
  static const int Dpi = [] {
    const TWindowDc Screen(nullptr);
    const int D = Screen.Get() ? GetDeviceCaps(Screen.Get(), LOGPIXELSY) : 96;
    return D > 0 ? D : 96;
  }();
  return MulDiv(Pixels, Dpi, 96);
}

int Unscale(int Pixels) {
  // At 144 DPI, Scale(960) is 1440, so Unscale(150) gives 100.
  const int Hundred = Scale(960);
  return MulDiv(Pixels, 960, Hundred);
}
