#include "Controls.h"

#include "Exceptions.h"
#include "FileNames.h"
#include "Graphics.h"
#include "QtSupport.h"

#include <QBitmap>
#include <QEnterEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {
// A label that reports clicks and the mouse entering and leaving it.
class LinkLabel : public QLabel {
public:
  explicit LinkLabel(QWidget* Parent, TLabel* Owner) : QLabel(Parent), FOwner(Owner) {}

protected:
  void enterEvent(QEnterEvent* E) override {
    Fire(FOwner->OnMouseEnter);
    QLabel::enterEvent(E);
  }
  void leaveEvent(QEvent* E) override {
    Fire(FOwner->OnMouseLeave);
    QLabel::leaveEvent(E);
  }
  void mouseReleaseEvent(QMouseEvent* E) override {
    if (E->button() == Qt::LeftButton && rect().contains(E->position().toPoint())) Fire(FOwner->OnClick);
    QLabel::mouseReleaseEvent(E);
  }

private:
  void Fire(const TNotifyEvent& Event) {
    if (Event) Application->Guard([&] { Event(FOwner); });
  }
  TLabel* FOwner;
};

// An image control's face. It paints the part to be repainted straight from the picture's
// pixels; a QPixmap (a QLabel's picture) would be a converted copy of the whole picture, as
// large again as the decoded picture itself.
class PictureView : public QWidget {
public:
  explicit PictureView(QWidget* Parent) : QWidget(Parent) {}
  const QImage& Image() const { return FImage; }
  void SetImage(const QImage& Image) {
    FImage = Image;
    update();
  }

protected:
  void paintEvent(QPaintEvent* E) override {
    const QRect Part = E->rect() & FImage.rect();
    if (Part.isEmpty()) return;
    QPainter Painter(this);
    Painter.drawImage(Part.topLeft(), FImage, Part);
  }

private:
  QImage FImage;
};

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

TControl::TControl(TForm* Owner, QWidget* Widget) : TComponent(Owner), FWidget(Widget), FOwnedWidget(Widget) {
  FWidget->setFocusPolicy(Qt::NoFocus);
}

TControl::~TControl() = default;

void TControl::SetBounds(int Left, int Top, int Width, int Height) { FWidget->setGeometry(Left, Top, Width, Height); }
int TControl::Left() const { return FWidget->x(); }
int TControl::Top() const { return FWidget->y(); }
int TControl::Width() const { return FWidget->width(); }
int TControl::Height() const { return FWidget->height(); }
bool TControl::Visible() const { return !FWidget->isHidden(); }
void TControl::SetVisible(bool Visible) { FWidget->setVisible(Visible); }

void TControl::SetFont(const TFontSpec& Font) {
  QFont F(QString::fromStdString(Font.Name));
  F.setPixelSize(-Font.Height);
  F.setBold(Font.Style & fsBold);
  FWidget->setFont(F);
  SetFontColor(Font.Color);
}

void TControl::SetFontColor(TColor Color) {
  FFontColor = Color;
  QPalette P = FWidget->palette();
  P.setColor(QPalette::WindowText, ToQColor(Color));
  P.setColor(QPalette::ButtonText, ToQColor(Color));
  P.setColor(QPalette::Text, ToQColor(Color));
  FWidget->setPalette(P);
}

void TControl::SetCursor(TCursor Cursor) {
  FWidget->setCursor(Cursor == crHandPoint ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

TLabel::TLabel(TForm* Owner) : TControl(Owner, new LinkLabel(Owner->Handle(), this)) {
  static_cast<QLabel*>(FWidget)->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TLabel::SetCaption(const std::string& Text) {
  FCaption = Text;
  static_cast<QLabel*>(FWidget)->setText(QtText(Text));
}

void TLabel::SetWordWrap(bool Wrap) { static_cast<QLabel*>(FWidget)->setWordWrap(Wrap); }

void TLabel::SetAlignment(TAlignment Alignment) {
  const Qt::Alignment H = Alignment == taCenter         ? Qt::AlignHCenter
                          : Alignment == taRightJustify ? Qt::AlignRight
                                                        : Qt::AlignLeft;
  static_cast<QLabel*>(FWidget)->setAlignment(H | Qt::AlignTop);
}

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::LoadFromFile(const std::string& FileName) {
  std::unique_ptr<TGraphic> Graphic = GraphicForFile(FileName);
  if (!Graphic) throw EInvalidGraphic("Unknown picture file extension (" + ExtractFileExt(FileName) + ")");
  Graphic->LoadFromFile(FileName);
  FGraphic = std::move(Graphic);
  if (OnChange) OnChange();
}

void TPicture::Assign(const TGraphic& Source) {
  FGraphic = Source.Clone();
  if (OnChange) OnChange();
}

TImage::TImage(TForm* Owner) : TControl(Owner, new PictureView(Owner->Handle())) {
  FPicture.OnChange = [this] { PictureChanged(); };
}

TImage::~TImage() = default;

void TImage::PictureChanged() {
  auto* View = static_cast<PictureView*>(FWidget);
  View->SetImage(FPicture.Graphic() ? QImageOf(*FPicture.Graphic()) : QImage());
  if (FAutoSize && !View->Image().isNull()) View->resize(View->Image().size());
}

QImage TImage::Shown() const { return static_cast<const PictureView*>(FWidget)->Image(); }

TMemo::TMemo(TForm* Owner) : TControl(Owner, new QPlainTextEdit(Owner->Handle())) {
  auto* Edit = static_cast<QPlainTextEdit*>(FWidget);
  Edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Edit->setFrameShape(QFrame::StyledPanel);
  Edit->setFrameShadow(QFrame::Sunken);
  Edit->setFocusPolicy(Qt::StrongFocus);
  Edit->setTabChangesFocus(true);  // the VCL memo's WantTabs is off
}

void TMemo::SetLines(const std::vector<std::string>& Lines) {
  QStringList L;
  for (const std::string& S : Lines) L << QString::fromStdString(S);
  static_cast<QPlainTextEdit*>(FWidget)->setPlainText(L.join(QChar('\n')));
}

std::vector<std::string> TMemo::Lines() const {
  std::vector<std::string> R;
  for (const QString& S : static_cast<QPlainTextEdit*>(FWidget)->toPlainText().split(QChar('\n')))
    R.push_back(S.toStdString());
  return R;
}

void TMemo::SetReadOnly(bool ReadOnly) { static_cast<QPlainTextEdit*>(FWidget)->setReadOnly(ReadOnly); }
bool TMemo::ReadOnly() const { return static_cast<QPlainTextEdit*>(FWidget)->isReadOnly(); }

TBitBtn::TBitBtn(TForm* Owner) : TControl(Owner, new QPushButton(Owner->Handle())) {
  FWidget->setFocusPolicy(Qt::StrongFocus);
  QObject::connect(static_cast<QPushButton*>(FWidget), &QPushButton::clicked, [this] {
    if (OnClick) Application->Guard([this] { OnClick(this); });
  });
}

void TBitBtn::SetCaption(const std::string& Text) { static_cast<QPushButton*>(FWidget)->setText(QtText(Text)); }
std::string TBitBtn::Caption() const { return static_cast<QPushButton*>(FWidget)->text().toStdString(); }

void TBitBtn::SetGlyph(const QImage& Glyph, int NumGlyphs) {
  if (Glyph.isNull() || NumGlyphs < 1) return;
  const int W = Glyph.width() / NumGlyphs;
  const QColor Transparent = Glyph.pixelColor(0, Glyph.height() - 1);
  auto Part = [&](int I) {
    QPixmap P = QPixmap::fromImage(Glyph.copy(I * W, 0, W, Glyph.height()));
    P.setMask(P.createMaskFromColor(Transparent, Qt::MaskInColor));
    return P;
  };
  QIcon Icon;
  Icon.addPixmap(Part(0), QIcon::Normal);
  if (NumGlyphs > 1) Icon.addPixmap(Part(1), QIcon::Disabled);
  auto* Button = static_cast<QPushButton*>(FWidget);
  Button->setIcon(Icon);
  Button->setIconSize(QSize(W, Glyph.height()));
}

TRadioButton::TRadioButton(TForm* Owner) : TControl(Owner, new GroupRadioButton(Owner->Handle())) {
  FWidget->setFocusPolicy(Qt::ClickFocus);  // a tab stop once checked
}

void TRadioButton::SetCaption(const std::string& Text) { static_cast<QRadioButton*>(FWidget)->setText(QtText(Text)); }
std::string TRadioButton::Caption() const { return static_cast<QRadioButton*>(FWidget)->text().toStdString(); }
bool TRadioButton::Checked() const { return static_cast<QRadioButton*>(FWidget)->isChecked(); }
void TRadioButton::SetChecked(bool Checked) { static_cast<QRadioButton*>(FWidget)->setChecked(Checked); }

void SetTabOrder(const std::vector<TControl*>& Controls) {
  for (std::size_t I = 1; I < Controls.size(); ++I)
    QWidget::setTabOrder(Controls[I - 1]->Widget(), Controls[I]->Widget());
}
