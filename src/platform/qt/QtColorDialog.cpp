// The colour dialog over QColorDialog.
#include "Dialogs.h"

#include "DialogsBackend.h"
#include "QtConvert.h"
#include "QtSupport.h"

#include <QColorDialog>

// Starts from Dialog.Color and writes back only on acceptance with a valid colour; otherwise it
// returns false and Color stays as it was. With no Owner the dialog has no parent.
bool BackendColorDialog(TColorDialog& Dialog, TForm* Owner) {
  QColorDialog Chooser(ToQColor(Dialog.Color), Owner ? QtWindow(*Owner) : nullptr);
  Chooser.setOption(QColorDialog::DontUseNativeDialog);
  if (Chooser.exec() != QDialog::Accepted || !Chooser.selectedColor().isValid()) return false;
  Dialog.Color = FromQColor(Chooser.selectedColor());
  return true;
}
