#pragma once
// What the Win32 toolkit's units share: the native halves of the application, the form and
// the controls, and the ways between a window and its object. Our headers come first:
// windows.h (WinApi.h) then defines macros (MB_OK, IDOK…) that would clash with their
// declarations.
#include "Controls.h"
#include "Dialogs.h"
#include "Forms.h"

#include "WinApi.h"
#include "WinHandles.h"

#include <commctrl.h>
#include <shellapi.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct TApplication::TImpl {
  bool Running = false;     // inside Run's message loop
  bool Terminated = false;  // the loop has been asked to end
};

// An image list of ours (the glyph of a button), destroyed when it goes.
struct TImageListTraits {
  static HIMAGELIST Empty() { return nullptr; }
  static bool Valid(HIMAGELIST H) { return H != nullptr; }
  static void Close(HIMAGELIST H) { ImageList_Destroy(H); }
};
using TImageListHandle = TScopedHandle<HIMAGELIST, TImageListTraits>;

enum class TControlKind { Label, Image, Memo, BitBtn, Radio, CheckBox, ComboBox, Button, GroupBox };

struct TControl::TImpl {
  TControlKind Kind;
  // Released before the window goes: a font or an image list the window still uses must
  // outlive it, so they are declared first.
  TFontHandle Font;  // own font, or null for the form's
  TImageListHandle Glyph;
  TWindowHandleOwner Window;  // none for an image: the form paints it
  HWND Parent = nullptr;
  RECT Bounds{};      // an image's place, in unscaled client pixels
  bool Shown = true;  // an image's visibility
  TCursor Cursor = crDefault;
  bool Hovering = false;
  // What the control's kind adds, set by its constructor: the notification its parent gets
  // in WM_COMMAND, and its own messages (nullopt: the common handling goes on).
  std::function<void(WORD Code)> OnCommand;
  std::function<std::optional<LRESULT>(HWND Window, UINT Message, WPARAM W, LPARAM L)> OnMessage;
  HWND Handle() const { return Window.Get(); }
};

// The form's entry in the list of the forms alive (FormOfWindow), from before its window is
// made until after the window is gone.
class TFormEntry {
public:
  explicit TFormEntry(TForm* Form);
  ~TFormEntry();
  TFormEntry(const TFormEntry&) = delete;
  TFormEntry& operator=(const TFormEntry&) = delete;

private:
  TForm* FForm;
};

struct TForm::TImpl {
  // The brush, the font and the entry outlive the window that uses them.
  TBrushHandle Brush;
  TFontHandle Font;
  std::optional<TFormEntry> Entry;
  TWindowHandleOwner Window;
  TColor Color = 0xF0F0F0;
  HWND LastFocus = nullptr;
  bool FirstPaintTold = false;  // OnFirstPaint has been called
};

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
// CreateWindowExW with no title; raises Exception(What + the system's reason) when the window
// cannot be created (the test seam's WindowCreationError fails it on purpose).
HWND CreateToolkitWindow(DWORD ExStyle, const wchar_t* Class, DWORD Style, int X, int Y, int Width, int Height,
                         HWND Parent, const char* What);
// The form paints its image controls, the later ones above; an image control's place is
// painted again.
void InvalidateImage(TControl& Image);
void PaintImages(TForm& Form, HDC Dc, const RECT& Update);
// Makes the control's native half: a child window of Class in the form's window or Parent's
// (Class null:
// none, an image), in the form's font. Raises Exception with the system's reason when the
// window cannot be created.
std::unique_ptr<TControl::TImpl> MakeControlImpl(TForm* Owner, TControlKind Kind, const wchar_t* Class, DWORD Style,
                                                 DWORD ExStyle = 0, TGroupBox* Parent = nullptr);
// The files of a WM_DROPFILES message, as our paths; the drop's memory is given back.
std::vector<std::string> DroppedFiles(HDROP Drop);
// The colours a control draws with on the form (WM_CTLCOLOR…): its font colour and the form's
// background.
LRESULT ControlColours(TForm& Form, HDC Dc, HWND ControlWindow);
