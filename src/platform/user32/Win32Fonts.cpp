#include "Win32Fonts.h"

#include "Win32Dpi.h"
#include "Win32Errors.h"
#include "WinText.h"

TFontHandle MakeFont(const std::string& Family, int PixelHeight, bool Bold) {
  LOGFONTW Font{};
  Font.lfHeight = -Scale(PixelHeight);
  Font.lfWeight = Bold ? FW_BOLD : FW_NORMAL;
  // The default character set lets the font mapper and font linking find the Chinese glyphs
  // whatever face stands in for the Song face.
  Font.lfCharSet = DEFAULT_CHARSET;
  Font.lfOutPrecision = OUT_DEFAULT_PRECIS;
  Font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  Font.lfQuality = DEFAULT_QUALITY;
  Font.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  const std::wstring Face = WideOf(Family);
  lstrcpynW(Font.lfFaceName, Face.c_str(), LF_FACESIZE);
  TFontHandle Made(CreateFontIndirectW(&Font));
  if (!Made) RaiseLastError("Cannot create the font \"" + Family + "\"");
  return Made;
}

LOGFONTW LogFontOf(HFONT Font) {
  LOGFONTW F{};
  if (Font) GetObjectW(Font, sizeof F, &F);
  return F;
}

LOGFONTW WindowFont(HWND Window) { return LogFontOf(reinterpret_cast<HFONT>(SendMessageW(Window, WM_GETFONT, 0, 0))); }
