#pragma once
// Captions and messages as the Win32 controls take and show them.
#include "WinApi.h"

#include <string>
#include <string_view>

// UTF-8 to UTF-16, "\r" and "\n" alone turned into "\r\n", the line break that static texts,
// edits and message boxes draw.
std::wstring WideText(std::string_view Utf8);
// What a window's text shows, "\r\n" back to "\n".
std::string ShownText(HWND Window);
