// Labels: QLabels that report clicks and the mouse entering and leaving them.
#include "Controls.h"

#include "QtConvert.h"
#include "QtSupport.h"

#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>

namespace {
// A label that reports clicks and the mouse entering and leaving it.
class LinkLabel : public QLabel {
public:
  // The widget keeps a plain pointer to the TLabel whose constructor made it, and uses it to
  // report mouse events.
  explicit LinkLabel(QWidget* Parent, TLabel* Owner) : QLabel(Parent), FOwner(Owner) {}

protected:
  // Enter and leave are reported to the owner first, and then Qt's own handling still runs.
  void enterEvent(QEnterEvent* E) override {
    FOwner->DoMouseEnter();
    QLabel::enterEvent(E);
  }
  void leaveEvent(QEvent* E) override {
    FOwner->DoMouseLeave();
    QLabel::leaveEvent(E);
  }
  void mouseReleaseEvent(QMouseEvent* E) override {
    // A click counts only for a left-button release that ends inside the label, so pressing on it
    // and dragging off before releasing reports nothing; the base handler runs in every case.
    if (E->button() == Qt::LeftButton && rect().contains(E->position().toPoint())) FOwner->DoClick();
    QLabel::mouseReleaseEvent(E);
  }

private:
  TLabel* FOwner;
};

}  // namespace

// The default of left and top matches SetAlignment's left case, which always keeps AlignTop.
TLabel::TLabel(TForm* Owner) : TControl(Owner, std::make_unique<TImpl>(new LinkLabel(QtWindow(*Owner), this))) {
  static_cast<QLabel*>(QtWidget(*this))->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

// FCaption keeps the text as given, while the QLabel gets QtText's form with line breaks turned
// into '\n'. ShownCaption reads the widget, so for text with "\r\n" the two differ.
void TLabel::SetCaption(const std::string& Text) {
  FCaption = Text;
  static_cast<QLabel*>(QtWidget(*this))->setText(QtText(Text));
}

std::string TLabel::ShownCaption() const { return static_cast<QLabel*>(QtWidget(*this))->text().toStdString(); }

void TLabel::SetWordWrap(bool Wrap) { static_cast<QLabel*>(QtWidget(*this))->setWordWrap(Wrap); }
bool TLabel::ShownWordWrap() const { return static_cast<QLabel*>(QtWidget(*this))->wordWrap(); }

// Only the horizontal position is chosen here, and the vertical one is always top. Any value other
// than centre or right justify gives left.
void TLabel::SetAlignment(TAlignment Alignment) {
  const Qt::Alignment H = Alignment == taCenter         ? Qt::AlignHCenter
                          : Alignment == taRightJustify ? Qt::AlignRight
                                                        : Qt::AlignLeft;
  static_cast<QLabel*>(QtWidget(*this))->setAlignment(H | Qt::AlignTop);
}

TAlignment TLabel::ShownAlignment() const {
  const Qt::Alignment A = static_cast<QLabel*>(QtWidget(*this))->alignment();
  // This decodes what SetAlignment stores: taRightJustify is stored as AlignRight|AlignTop, so the
  // AlignHCenter test is zero and the AlignRight test gives taRightJustify.
  return A & Qt::AlignHCenter ? taCenter : A & Qt::AlignRight ? taRightJustify : taLeftJustify;
}
