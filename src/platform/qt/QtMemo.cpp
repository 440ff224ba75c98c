// The memo: a plain-text edit whose Tab moves the focus on.
#include "Controls.h"

#include "QtSupport.h"

#include <QPlainTextEdit>
#include <QStringList>

// Both scroll bars are off and lines wrap at the widget's width, so a long line wraps instead of
// scrolling sideways.
TMemo::TMemo(TForm* Owner) : TControl(Owner, std::make_unique<TImpl>(new QPlainTextEdit(QtWindow(*Owner)))) {
  auto* Edit = static_cast<QPlainTextEdit*>(QtWidget(*this));
  Edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Edit->setFrameShape(QFrame::StyledPanel);
  Edit->setFrameShadow(QFrame::Sunken);
  Edit->setFocusPolicy(Qt::StrongFocus);
  // Tab moves the focus on instead of typing a tab character.
  Edit->setTabChangesFocus(true);  // the VCL memo's WantTabs is off
}

// The lines are joined with '\n', so an empty vector gives empty text.
void TMemo::SetLines(const std::vector<std::string>& Lines) {
  QStringList L;
  for (const std::string& S : Lines) L << QString::fromStdString(S);
  static_cast<QPlainTextEdit*>(QtWidget(*this))->setPlainText(L.join(QChar('\n')));
}

// Splitting keeps empty pieces, so text ending in '\n' gives a last empty line, and empty text
// gives one empty line: SetLines({}) followed by Lines() gives {""}.
std::vector<std::string> TMemo::Lines() const {
  std::vector<std::string> R;
  for (const QString& S : static_cast<QPlainTextEdit*>(QtWidget(*this))->toPlainText().split(QChar('\n')))
    R.push_back(S.toStdString());
  return R;
}

void TMemo::SetReadOnly(bool ReadOnly) { static_cast<QPlainTextEdit*>(QtWidget(*this))->setReadOnly(ReadOnly); }
bool TMemo::ReadOnly() const { return static_cast<QPlainTextEdit*>(QtWidget(*this))->isReadOnly(); }
