// The colour dialog over ChooseColorW.
#include "Win32Toolkit.h"

#include "DialogsBackend.h"

#include <commdlg.h>

namespace {
// The dialog's sixteen custom colours, kept for the program's run as the system expects.
COLORREF CustomColours[16] = {};
}  // namespace

bool BackendColorDialog(TColorDialog& Dialog, TForm* Owner) {
  CHOOSECOLORW Choose{};
  Choose.lStructSize = sizeof Choose;
  Choose.hwndOwner = Owner ? Owner->Impl()->Window.Get() : MainWindow();
  Choose.rgbResult = Dialog.Color;
  Choose.lpCustColors = CustomColours;
  Choose.Flags = CC_RGBINIT | CC_FULLOPEN;
  if (!ChooseColorW(&Choose)) return false;
  Dialog.Color = Choose.rgbResult;
  return true;
}
