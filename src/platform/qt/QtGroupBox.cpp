// Group boxes over QGroupBox: a frame with a caption whose child widgets are the controls made
// with it as their parent.
#include "Controls.h"

#include "QtConvert.h"
#include "QtSupport.h"

#include <QGroupBox>

TGroupBox::TGroupBox(TForm* Owner) : TControl(Owner, std::make_unique<TImpl>(new QGroupBox(QtWindow(*Owner)))) {}

void TGroupBox::SetCaption(const std::string& Text) {
  static_cast<QGroupBox*>(QtWidget(*this))->setTitle(QtText(Text));
}
std::string TGroupBox::Caption() const { return static_cast<QGroupBox*>(QtWidget(*this))->title().toStdString(); }

QWidget* QtParent(const TForm& Owner, const TGroupBox* Parent) { return Parent ? QtWidget(*Parent) : QtWindow(Owner); }
