#pragma once
// What the Win32 toolkit's units share: the native halves of the application, the form and
// the controls, texts as the W functions take them, and the scaling by the system's DPI. Our
// headers come first: windows.h then defines macros (MB_OK, DeleteFile…) that would clash with
// their declarations.
#include "Controls.h"
#include "Dialogs.h"
#include "Forms.h"
#include "FormsBackend.h"

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <string_view>

struct TApplication::TImpl {
  bool Running = false;     // inside Run's message loop
  bool Terminated = false;  // the loop has been asked to end
};

enum class TControlKind { Label, Image, Memo, Button, Radio };

struct TControl::TImpl {
  TControlKind Kind;
  HWND Window = nullptr;  // none for an image: the form paints it
  HWND Parent = nullptr;
  RECT Bounds{};         // an image's place, in unscaled client pixels
  bool Shown = true;     // an image's visibility
  HFONT Font = nullptr;  // own font, or null for the form's
  TCursor Cursor = crDefault;
  bool Hovering = false;
  HIMAGELIST Glyph = nullptr;
  ~TImpl();
};

struct TForm::TImpl {
  HWND Window = nullptr;
  HFONT Font = nullptr;
  HBRUSH Brush = nullptr;
  TColor Color = 0xF0F0F0;
  HWND LastFocus = nullptr;
};

// UTF-8 to UTF-16 and back; WideText also turns "\r" and "\n" alone into "\r\n", the line
// break that static texts, edits and message boxes draw.
std::wstring Wide(std::string_view Utf8);
std::string Narrow(std::wstring_view Wide);
std::wstring WideText(std::string_view Utf8);
// What a control's text shows: "\r\n" back to "\n".
std::string ShownText(HWND Window);

// Pixels at 96 dots per inch to the system's DPI and back.
int Scale(int Pixels);
int Unscale(int Pixels);

// A font of the family at the character height in (unscaled) pixels.
HFONT MakeFont(const std::string& Family, int PixelHeight, bool Bold);

// The form of a window of ours, the control of a control's window.
TForm* FormOfWindow(HWND Window);
TControl* ControlOfWindow(HWND Window);
// The main window, for boxes that no window owns.
HWND MainWindow();
// Runs Body; an exception goes to the application's handler and never out of a window
// procedure.
LRESULT Guarded(LRESULT Fallback, const std::function<LRESULT()>& Body);
// A message as the loop delivers it: the dialog keys of our windows first.
void DeliverMessage(MSG& Message);
// Unchecks the form's other radio buttons and gives the checked one the group's tab stop.
void CheckRadio(TRadioButton& Checked);
// The form paints its image controls, the later ones above.
void PaintImages(TForm& Form, HDC Dc, const RECT& Update);
