/*
 * Converts captions between the toolkit's UTF-8 with lone line breaks and the UTF-16 "\r\n" text
 * that controls draw, and back again when reading a window's text.
 */
#include "Win32Captions.h"

#include "WinText.h"

std::wstring WideText(std::string_view Utf8) {
  const std::wstring In = WideOf(Utf8);
  std::wstring Out;
  for (std::size_t I = 0; I < In.size(); ++I) {
    if (In[I] == L'\r') {
      Out += L"\r\n";
      // A "\r\n" pair is one break, so its "\n" is skipped: "a\r\nb" gives one "\r\n", not two.
      if (I + 1 < In.size() && In[I + 1] == L'\n') ++I;
    } else if (In[I] == L'\n') {
      Out += L"\r\n";
    } else {
      Out += In[I];
    }
  }
  return Out;
}

std::string ShownText(HWND Window) {
  const int Length = GetWindowTextLengthW(Window);
  std::wstring Text(static_cast<std::size_t>(Length) + 1, L'\0');
  // The text is trimmed to the count GetWindowTextW reports copying, which also drops the
  // terminator.
  Text.resize(static_cast<std::size_t>(GetWindowTextW(Window, Text.data(), Length + 1)));
  std::wstring Out;
  for (std::size_t I = 0; I < Text.size(); ++I)
    if (!(Text[I] == L'\r' && I + 1 < Text.size() && Text[I + 1] == L'\n')) Out += Text[I];
  return Utf8Of(Out);
}
