// Plain push buttons over QPushButton.
#include "Controls.h"

#include "QtConvert.h"
#include "QtSupport.h"

#include <QPushButton>

// StrongFocus, set after TControl's constructor made the widget NoFocus, lets Tab and the mouse
// focus the button.
TButton::TButton(TForm* Owner, TGroupBox* Parent)
    : TControl(Owner, std::make_unique<TImpl>(new QPushButton(QtParent(*Owner, Parent)))) {
  QtWidget(*this)->setFocusPolicy(Qt::StrongFocus);
  // clicked is also emitted by keyboard activation and by TControl::Click.
  QObject::connect(static_cast<QPushButton*>(QtWidget(*this)), &QPushButton::clicked, [this] { Fire(OnClick); });
}

void TButton::SetCaption(const std::string& Text) { static_cast<QPushButton*>(QtWidget(*this))->setText(QtText(Text)); }
std::string TButton::Caption() const { return static_cast<QPushButton*>(QtWidget(*this))->text().toStdString(); }
