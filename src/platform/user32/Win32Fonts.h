#pragma once
// The fonts of the window and its controls.
#include "WinApi.h"
#include "WinHandles.h"

#include <string>

// A font of the family at the character height in (unscaled) pixels. Raises Exception with
// the system's reason when the system cannot make it.
TFontHandle MakeFont(const std::string& Family, int PixelHeight, bool Bold);
// What a font is (all zero for none).
LOGFONTW LogFontOf(HFONT Font);
// The font a window draws its text with.
LOGFONTW WindowFont(HWND Window);
