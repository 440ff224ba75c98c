// Radio buttons, kept as one group per parent as the VCL keeps them.
#include "Controls.h"

#include "QtConvert.h"
#include "QtSupport.h"

#include <QKeyEvent>
#include <QRadioButton>

#include <vector>

namespace {
// A radio button as the VCL keeps it. The radio buttons of one parent are one group and one
// tab stop: only the checked one takes focus by Tab. The arrow keys move to the previous or
// next button of the group in the tab order, round from the last to the first, and check it.
// Qt's own handling would make whichever button last had focus the group's only tab stop, and
// move the arrows by the buttons' positions.
class GroupRadioButton : public QRadioButton {
public:
  explicit GroupRadioButton(QWidget* Parent) : QRadioButton(Parent) {
    QObject::connect(this, &QAbstractButton::toggled, [this] { FixTabStops(); });
  }

protected:
  void focusInEvent(QFocusEvent* E) override {
    QRadioButton::focusInEvent(E);
    FixTabStops();
  }

  void keyPressEvent(QKeyEvent* E) override {
    const int Key = E->key();
    const bool Forward = Key == Qt::Key_Down || Key == Qt::Key_Right;
    const bool Backward = Key == Qt::Key_Up || Key == Qt::Key_Left;
    if ((!Forward && !Backward) || (E->modifiers() & ~Qt::KeypadModifier)) {
      QRadioButton::keyPressEvent(E);
      return;
    }
    const std::vector<GroupRadioButton*> Group = GroupFromHere();
    if (Group.size() > 1) {
      GroupRadioButton* Next = Forward ? Group[1] : Group.back();
      if (!Next->isChecked()) Next->click();
      Next->setFocus(Forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    }
    E->accept();
  }

private:
  // This button and the others of its group that can take focus, in the tab order from here.
  std::vector<GroupRadioButton*> GroupFromHere() {
    std::vector<GroupRadioButton*> Group{this};
    for (QWidget* W = nextInFocusChain(); W && W != this; W = W->nextInFocusChain()) {
      auto* B = dynamic_cast<GroupRadioButton*>(W);
      if (B && B->parentWidget() == parentWidget() && B->isVisibleTo(window()) && B->isEnabled()) Group.push_back(B);
    }
    return Group;
  }

  void FixTabStops() {
    for (QWidget* W = this; W;) {
      if (auto* B = dynamic_cast<GroupRadioButton*>(W); B && B->parentWidget() == parentWidget())
        B->setFocusPolicy(B->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
      W = W->nextInFocusChain();
      if (W == this) break;
    }
  }
};
}  // namespace

TRadioButton::TRadioButton(TForm* Owner, TGroupBox* Parent)
    : TControl(Owner, std::make_unique<TImpl>(new GroupRadioButton(QtParent(*Owner, Parent)))) {
  QtWidget(*this)->setFocusPolicy(Qt::ClickFocus);  // a tab stop once checked
  // clicked: the user's check only (the arrow keys click too), not SetChecked's.
  QObject::connect(static_cast<QRadioButton*>(QtWidget(*this)), &QRadioButton::clicked, [this] { Fire(OnClick); });
}

void TRadioButton::SetCaption(const std::string& Text) {
  static_cast<QRadioButton*>(QtWidget(*this))->setText(QtText(Text));
}
std::string TRadioButton::Caption() const { return static_cast<QRadioButton*>(QtWidget(*this))->text().toStdString(); }
bool TRadioButton::Checked() const { return static_cast<QRadioButton*>(QtWidget(*this))->isChecked(); }
void TRadioButton::SetChecked(bool Checked) { static_cast<QRadioButton*>(QtWidget(*this))->setChecked(Checked); }
