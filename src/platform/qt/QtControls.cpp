// What every control over Qt Widgets shares: its widget in the form's window; place, font,
// colour, cursor, focus, and the mouse's clicks, entering and leaving sent as Qt's events.
#include "Controls.h"

#include "ControlsBackend.h"
#include "QtConvert.h"
#include "QtSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>

QWidget* QtWidget(const TControl& Control) { return Control.Impl()->Widget; }

// Each control starts unfocusable; a subclass that takes focus raises the policy in its
// constructor body, which runs after this one.
TControl::TControl(TForm* Owner, std::unique_ptr<TImpl> Impl)
    : TComponent(Owner), FForm(Owner), FImpl(std::move(Impl)) {
  FImpl->Widget->setFocusPolicy(Qt::NoFocus);
}

TControl::~TControl() = default;

void TControl::SetBounds(int Left, int Top, int Width, int Height) {
  FImpl->Widget->setGeometry(Left, Top, Width, Height);
}
int TControl::Left() const { return FImpl->Widget->x(); }
int TControl::Top() const { return FImpl->Widget->y(); }
int TControl::Width() const { return FImpl->Widget->width(); }
int TControl::Height() const { return FImpl->Widget->height(); }
// isHidden is used rather than isVisible, so a control not hidden itself counts as visible even
// before its form is shown.
bool TControl::Visible() const { return !FImpl->Widget->isHidden(); }
void TControl::SetVisible(bool Visible) { FImpl->Widget->setVisible(Visible); }
void TControl::SetEnabled(bool Enabled) { FImpl->Widget->setEnabled(Enabled); }
bool TControl::Enabled() const { return FImpl->Widget->isEnabled(); }
void* TControl::Native() const { return FImpl->Widget; }

void TControl::SetFont(const TFontSpec& Font) {
  QFont F(QString::fromStdString(Font.Name));
  // The spec's height is negative: -12 becomes a 12-pixel font.
  F.setPixelSize(-Font.Height);
  F.setBold(Font.Style & fsBold);
  FImpl->Widget->setFont(F);
  SetFontColor(Font.Color);
}

TFontSpec TControl::ShownFont() const {
  const QFont F = FImpl->Widget->font();
  // The reverse of SetFont: a 12-pixel font reads back with Height -12.
  return {F.family().toStdString(), -F.pixelSize(), ShownFontColor(), F.bold() ? unsigned(fsBold) : 0u};
}

void BackendApplyFontColor(TControl& Control) {
  QWidget* W = QtWidget(Control);
  const QColor C = ToQColor(Control.FontColor());
  QPalette P = W->palette();
  // Three roles are set because labels paint with WindowText, buttons with ButtonText and edits
  // with Text, so one colour shows whatever the widget's kind.
  P.setColor(QPalette::WindowText, C);
  P.setColor(QPalette::ButtonText, C);
  P.setColor(QPalette::Text, C);
  W->setPalette(P);
}

// Reads only WindowText, one of the three roles BackendApplyFontColor sets alike.
TColor TControl::ShownFontColor() const { return FromQColor(FImpl->Widget->palette().color(QPalette::WindowText)); }

void TControl::SetCursor(TCursor Cursor) {
  // Any cursor other than crHandPoint maps to the arrow.
  FImpl->Widget->setCursor(Cursor == crHandPoint ? Qt::PointingHandCursor : Qt::ArrowCursor);
}
TCursor TControl::ShownCursor() const {
  return FImpl->Widget->cursor().shape() == Qt::PointingHandCursor ? crHandPoint : crDefault;
}

bool TControl::CanFocus() const { return FImpl->Widget->focusPolicy() != Qt::NoFocus; }
// True for TabFocus, StrongFocus and WheelFocus; ClickFocus alone gives false.
bool TControl::TabStop() const { return FImpl->Widget->focusPolicy() & Qt::TabFocus; }
bool TControl::Focused() const { return FImpl->Widget->hasFocus(); }
void TControl::SetFocus() { FImpl->Widget->setFocus(Qt::OtherFocusReason); }

void TControl::Click() {
  QWidget* W = FImpl->Widget;
  // Buttons are clicked through click(), which emits clicked and so reaches their OnClick
  // connections.
  if (auto* B = qobject_cast<QAbstractButton*>(W)) {
    B->click();
    return;
  }
  // Other widgets get a left press and release at local point (2,2), delivered synchronously.
  const QPointF At(2, 2);
  QMouseEvent Press(QEvent::MouseButtonPress, At, W->mapToGlobal(At), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(W, &Press);
  // The button-state argument is NoButton, since the left button is up once it is released.
  QMouseEvent Release(QEvent::MouseButtonRelease, At, W->mapToGlobal(At), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(W, &Release);
}

void TControl::MouseEnter() {
  // Local, scene and global positions are all (1,1).
  QEnterEvent E(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QApplication::sendEvent(FImpl->Widget, &E);
}

void TControl::MouseLeave() {
  QEvent E(QEvent::Leave);
  QApplication::sendEvent(FImpl->Widget, &E);
}
