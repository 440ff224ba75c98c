// Check boxes over QCheckBox.
#include "Controls.h"

#include "QtConvert.h"
#include "QtSupport.h"

#include <QCheckBox>

// Built as a child of the widget QtParent gives for the form and group box.
TCheckBox::TCheckBox(TForm* Owner, TGroupBox* Parent)
    : TControl(Owner, std::make_unique<TImpl>(new QCheckBox(QtParent(*Owner, Parent)))) {
  // Replaces the NoFocus set by TControl's constructor, so Tab reaches the box.
  QtWidget(*this)->setFocusPolicy(Qt::StrongFocus);
  // clicked: the user's change only, not SetChecked's.
  QObject::connect(static_cast<QCheckBox*>(QtWidget(*this)), &QCheckBox::clicked, [this] { Fire(OnClick); });
}

void TCheckBox::SetCaption(const std::string& Text) { static_cast<QCheckBox*>(QtWidget(*this))->setText(QtText(Text)); }
std::string TCheckBox::Caption() const { return static_cast<QCheckBox*>(QtWidget(*this))->text().toStdString(); }
// Reads the widget's state directly; the control keeps no copy of it.
bool TCheckBox::Checked() const { return static_cast<QCheckBox*>(QtWidget(*this))->isChecked(); }
void TCheckBox::SetChecked(bool Checked) { static_cast<QCheckBox*>(QtWidget(*this))->setChecked(Checked); }
