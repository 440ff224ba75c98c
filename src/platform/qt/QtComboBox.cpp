// Drop-down lists over a QComboBox that cannot be edited.
#include "Controls.h"

#include "QtSupport.h"

#include <QComboBox>

namespace {
QComboBox* Combo(const TControl& Control) { return static_cast<QComboBox*>(QtWidget(Control)); }
}  // namespace

TComboBox::TComboBox(TForm* Owner, TGroupBox* Parent)
    : TControl(Owner, std::make_unique<TImpl>(new QComboBox(QtParent(*Owner, Parent)))) {
  Combo(*this)->setEditable(false);
  Combo(*this)->setFocusPolicy(Qt::StrongFocus);
  // activated: the user's choice only, not SetItemIndex's.
  QObject::connect(Combo(*this), &QComboBox::activated, [this] { Fire(OnChange); });
}

void TComboBox::SetItems(const std::vector<std::string>& Items) {
  QComboBox* C = Combo(*this);
  const QSignalBlocker Quiet(C);
  C->clear();
  for (const std::string& Item : Items) C->addItem(QString::fromStdString(Item));
  C->setCurrentIndex(-1);  // as the Win32 list: nothing chosen until one is set
}

std::vector<std::string> TComboBox::Items() const {
  std::vector<std::string> Result;
  for (int I = 0; I < Combo(*this)->count(); ++I) Result.push_back(Combo(*this)->itemText(I).toStdString());
  return Result;
}

int TComboBox::ItemIndex() const { return Combo(*this)->currentIndex(); }
void TComboBox::SetItemIndex(int Index) { Combo(*this)->setCurrentIndex(Index); }
std::string TComboBox::Text() const { return Combo(*this)->currentText().toStdString(); }
