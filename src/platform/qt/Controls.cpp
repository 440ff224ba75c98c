/*
 * The Qt face of the VCL-style controls. Each TControl keeps in its TImpl a Qt widget parented to
 * its form's window, and the getters read back from that widget, so they report what Qt shows.
 * Small widget subclasses forward a label's mouse events to its TLabel, paint a picture straight
 * from its QImage, and give radio buttons the VCL's single group tab stop and arrow keys. Click,
 * MouseEnter and MouseLeave send synthetic Qt events, so the same handlers run as for the user.
 */
#include "Controls.h"

#include "Classes.h"
#include "Exceptions.h"
#include "FormsBackend.h"
#include "Graphics.h"
#include "QtSupport.h"

#include <QApplication>
#include <QBitmap>
#include <QFile>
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
    FOwner->DoMouseEnter();
    QLabel::enterEvent(E);
  }
  void leaveEvent(QEvent* E) override {
    FOwner->DoMouseLeave();
    QLabel::leaveEvent(E);
  }
  void mouseReleaseEvent(QMouseEvent* E) override {
    // A release counts as a click only for the left button and only while the pointer is still
    // over the label, so dragging off the label cancels it.
    if (E->button() == Qt::LeftButton && rect().contains(E->position().toPoint())) FOwner->DoClick();
    QLabel::mouseReleaseEvent(E);
  }

private:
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
    // Only the part of the repaint area that the image covers is drawn; an empty image paints
    // nothing.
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
    // Checking or unchecking any button moves the group's tab stop to the checked one.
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
    // With any modifier but the keypad one, for example Shift+Down, the key is left to Qt.
    if ((!Forward && !Backward) || (E->modifiers() & ~Qt::KeypadModifier)) {
      QRadioButton::keyPressEvent(E);
      return;
    }
    const std::vector<GroupRadioButton*> Group = GroupFromHere();
    if (Group.size() > 1) {
      // Group starts with this button and follows the tab order, so Group[1] is the next button
      // and back() the previous one, wrapping round. Example: with A, B, C in tab order and focus
      // on C, Group is C, A, B; Down picks A and Up picks B.
      GroupRadioButton* Next = Forward ? Group[1] : Group.back();
      // click() rather than setChecked emits clicked, as the user's own choice would.
      if (!Next->isChecked()) Next->click();
      Next->setFocus(Forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    }
    // The arrow is taken even when the group has only this button, so Qt's own arrow handling
    // never runs.
    E->accept();
  }

private:
  // This button and the others of its group that can take focus, in the tab order from here.
  std::vector<GroupRadioButton*> GroupFromHere() {
    std::vector<GroupRadioButton*> Group{this};
    // The focus chain is circular; the walk ends on returning to this button or at a null.
    for (QWidget* W = nextInFocusChain(); W && W != this; W = W->nextInFocusChain()) {
      auto* B = dynamic_cast<GroupRadioButton*>(W);
      if (B && B->parentWidget() == parentWidget() && B->isVisibleTo(window()) && B->isEnabled()) Group.push_back(B);
    }
    return Group;
  }

  void FixTabStops() {
    // Each radio button of the same parent becomes a Tab stop (StrongFocus) only while checked,
    // and the rest take focus only by click. With none checked, none is a tab stop.
    for (QWidget* W = this; W;) {
      if (auto* B = dynamic_cast<GroupRadioButton*>(W); B && B->parentWidget() == parentWidget())
        B->setFocusPolicy(B->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
      W = W->nextInFocusChain();
      if (W == this) break;
    }
  }
};
}  // namespace

QWidget* QtWidget(const TControl& Control) { return Control.Impl()->Widget; }

TControl::TControl(TForm* Owner, std::unique_ptr<TImpl> Impl)
    : TComponent(Owner), FForm(Owner), FImpl(std::move(Impl)) {
  // Controls start with no focus; the memo, bit button and radio button set their own policy
  // afterwards.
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
bool TControl::Visible() const { return !FImpl->Widget->isHidden(); }
void TControl::SetVisible(bool Visible) { FImpl->Widget->setVisible(Visible); }
void* TControl::Native() const { return FImpl->Widget; }

void TControl::SetFont(const TFontSpec& Font) {
  QFont F(QString::fromStdString(Font.Name));
  // Height is taken as negated pixels, and ShownFont negates it back: -12 gives 12 px.
  F.setPixelSize(-Font.Height);
  F.setBold(Font.Style & fsBold);
  FImpl->Widget->setFont(F);
  SetFontColor(Font.Color);
}

TFontSpec TControl::ShownFont() const {
  const QFont F = FImpl->Widget->font();
  return {F.family().toStdString(), -F.pixelSize(), ShownFontColor(), F.bold() ? unsigned(fsBold) : 0u};
}

// One colour goes to the window, button and edit text roles, so every kind of widget shows it;
// ShownFontColor reads back only WindowText.
void BackendApplyFontColor(TControl& Control) {
  QWidget* W = QtWidget(Control);
  const QColor C = ToQColor(Control.FontColor());
  QPalette P = W->palette();
  P.setColor(QPalette::WindowText, C);
  P.setColor(QPalette::ButtonText, C);
  P.setColor(QPalette::Text, C);
  W->setPalette(P);
}

TColor TControl::ShownFontColor() const { return FromQColor(FImpl->Widget->palette().color(QPalette::WindowText)); }

void TControl::SetCursor(TCursor Cursor) {
  // Only crHandPoint is mapped; any other cursor becomes the arrow and reads back as crDefault.
  FImpl->Widget->setCursor(Cursor == crHandPoint ? Qt::PointingHandCursor : Qt::ArrowCursor);
}
TCursor TControl::ShownCursor() const {
  return FImpl->Widget->cursor().shape() == Qt::PointingHandCursor ? crHandPoint : crDefault;
}

bool TControl::CanFocus() const { return FImpl->Widget->focusPolicy() != Qt::NoFocus; }
// StrongFocus includes Tab focus but ClickFocus does not, which is how an unchecked radio button
// reports false.
bool TControl::TabStop() const { return FImpl->Widget->focusPolicy() & Qt::TabFocus; }
bool TControl::Focused() const { return FImpl->Widget->hasFocus(); }
void TControl::SetFocus() { FImpl->Widget->setFocus(Qt::OtherFocusReason); }

void TControl::Click() {
  QWidget* W = FImpl->Widget;
  // Buttons are clicked through Qt, which emits clicked. Other widgets get a left press and
  // release at (2,2), which LinkLabel takes as a click when the label is larger than 2 by 2
  // pixels.
  if (auto* B = qobject_cast<QAbstractButton*>(W)) {
    B->click();
    return;
  }
  const QPointF At(2, 2);
  QMouseEvent Press(QEvent::MouseButtonPress, At, W->mapToGlobal(At), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(W, &Press);
  QMouseEvent Release(QEvent::MouseButtonRelease, At, W->mapToGlobal(At), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(W, &Release);
}

void TControl::MouseEnter() {
  // The event goes to the widget directly, so LinkLabel calls DoMouseEnter wherever the pointer
  // really is.
  QEnterEvent E(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QApplication::sendEvent(FImpl->Widget, &E);
}

void TControl::MouseLeave() {
  QEvent E(QEvent::Leave);
  QApplication::sendEvent(FImpl->Widget, &E);
}

TLabel::TLabel(TForm* Owner) : TControl(Owner, std::make_unique<TImpl>(new LinkLabel(QtWindow(*Owner), this))) {
  // SetAlignment also keeps AlignTop and changes only the horizontal part.
  static_cast<QLabel*>(QtWidget(*this))->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TLabel::SetCaption(const std::string& Text) {
  FCaption = Text;
  static_cast<QLabel*>(QtWidget(*this))->setText(QtText(Text));
}

std::string TLabel::ShownCaption() const { return static_cast<QLabel*>(QtWidget(*this))->text().toStdString(); }

void TLabel::SetWordWrap(bool Wrap) { static_cast<QLabel*>(QtWidget(*this))->setWordWrap(Wrap); }
bool TLabel::ShownWordWrap() const { return static_cast<QLabel*>(QtWidget(*this))->wordWrap(); }

void TLabel::SetAlignment(TAlignment Alignment) {
  const Qt::Alignment H = Alignment == taCenter         ? Qt::AlignHCenter
                          : Alignment == taRightJustify ? Qt::AlignRight
                                                        : Qt::AlignLeft;
  static_cast<QLabel*>(QtWidget(*this))->setAlignment(H | Qt::AlignTop);
}

TAlignment TLabel::ShownAlignment() const {
  const Qt::Alignment A = static_cast<QLabel*>(QtWidget(*this))->alignment();
  // AlignHCenter is tested before AlignRight; anything else reads as taLeftJustify.
  return A & Qt::AlignHCenter ? taCenter : A & Qt::AlignRight ? taRightJustify : taLeftJustify;
}

TImage::TImage(TForm* Owner) : TControl(Owner, std::make_unique<TImpl>(new PictureView(QtWindow(*Owner)))) {
  FPicture.OnChange = [this] { PictureChanged(); };
}

TImage::~TImage() = default;

void TImage::PictureChanged() {
  auto* View = static_cast<PictureView*>(QtWidget(*this));
  View->SetImage(FPicture.Graphic() ? QImageOf(*FPicture.Graphic()) : QImage());
  // With AutoSize the view takes the picture's size; an empty picture leaves the size as it was.
  if (FAutoSize && !View->Image().isNull()) View->resize(View->Image().size());
}

QImage QtShownImage(const TImage& Image) { return static_cast<const PictureView*>(QtWidget(Image))->Image(); }

const TGraphic* TImage::Shown() const {
  // The graphic is reported only while the view holds a non-null image, so a graphic that QImageOf
  // turned into a null image reads as nothing shown.
  return static_cast<const PictureView*>(QtWidget(*this))->Image().isNull() ? nullptr : FPicture.Graphic();
}

TMemo::TMemo(TForm* Owner) : TControl(Owner, std::make_unique<TImpl>(new QPlainTextEdit(QtWindow(*Owner)))) {
  auto* Edit = static_cast<QPlainTextEdit*>(QtWidget(*this));
  // With no scroll bars and wrapping at the widget's width, lines never run off to the right.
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
  // Lines splits on '\n' again, so an empty memo reads back as one empty line.
  static_cast<QPlainTextEdit*>(QtWidget(*this))->setPlainText(L.join(QChar('\n')));
}

std::vector<std::string> TMemo::Lines() const {
  std::vector<std::string> R;
  for (const QString& S : static_cast<QPlainTextEdit*>(QtWidget(*this))->toPlainText().split(QChar('\n')))
    R.push_back(S.toStdString());
  return R;
}

void TMemo::SetReadOnly(bool ReadOnly) { static_cast<QPlainTextEdit*>(QtWidget(*this))->setReadOnly(ReadOnly); }
bool TMemo::ReadOnly() const { return static_cast<QPlainTextEdit*>(QtWidget(*this))->isReadOnly(); }

TBitBtn::TBitBtn(TForm* Owner) : TControl(Owner, std::make_unique<TImpl>(new QPushButton(QtWindow(*Owner)))) {
  QtWidget(*this)->setFocusPolicy(Qt::StrongFocus);
  QObject::connect(static_cast<QPushButton*>(QtWidget(*this)), &QPushButton::clicked, [this] { DoClick(); });
}

void TBitBtn::SetCaption(const std::string& Text) { static_cast<QPushButton*>(QtWidget(*this))->setText(QtText(Text)); }
std::string TBitBtn::Caption() const { return static_cast<QPushButton*>(QtWidget(*this))->text().toStdString(); }

void TBitBtn::SetGlyph(const TBitmap& Bitmap, int NumGlyphs) {
  const QImage Glyph = QImageOf(Bitmap);
  if (Glyph.isNull() || NumGlyphs < 1) return;
  // The bitmap holds NumGlyphs pictures side by side. A 32x16 bitmap with 2 glyphs gives two 16x16
  // parts: the first for the normal state, the second for disabled. Any further parts are ignored.
  const int W = Glyph.width() / NumGlyphs;
  // The bottom-left pixel names the transparent colour, which the mask cuts out of each part.
  const QColor Transparent = Glyph.pixelColor(0, Glyph.height() - 1);
  auto Part = [&](int I) {
    QPixmap P = QPixmap::fromImage(Glyph.copy(I * W, 0, W, Glyph.height()));
    P.setMask(P.createMaskFromColor(Transparent, Qt::MaskInColor));
    return P;
  };
  QIcon Icon;
  Icon.addPixmap(Part(0), QIcon::Normal);
  if (NumGlyphs > 1) Icon.addPixmap(Part(1), QIcon::Disabled);
  auto* Button = static_cast<QPushButton*>(QtWidget(*this));
  Button->setIcon(Icon);
  Button->setIconSize(QSize(W, Glyph.height()));
}

TRadioButton::TRadioButton(TForm* Owner)
    : TControl(Owner, std::make_unique<TImpl>(new GroupRadioButton(QtWindow(*Owner)))) {
  QtWidget(*this)->setFocusPolicy(Qt::ClickFocus);  // a tab stop once checked
}

void TRadioButton::SetCaption(const std::string& Text) {
  static_cast<QRadioButton*>(QtWidget(*this))->setText(QtText(Text));
}
std::string TRadioButton::Caption() const { return static_cast<QRadioButton*>(QtWidget(*this))->text().toStdString(); }
bool TRadioButton::Checked() const { return static_cast<QRadioButton*>(QtWidget(*this))->isChecked(); }
void TRadioButton::SetChecked(bool Checked) { static_cast<QRadioButton*>(QtWidget(*this))->setChecked(Checked); }

std::unique_ptr<TBitmap> LoadToolkitBitmap(const std::string& Name) {
  // The toolkit's pictures lie in Qt's resources under ":/glyph/", named in lower case.
  QFile File(QStringLiteral(":/glyph/") + QString::fromStdString(Name).toLower() + QStringLiteral(".bmp"));
  // A missing glyph raises EResNotFound with the name as given; otherwise the bytes are loaded
  // through TBitmap's LoadFromStream.
  if (!File.open(QIODevice::ReadOnly)) throw EResNotFound(Name);
  const QByteArray Bytes = File.readAll();
  TBytesStream Stream(std::vector<std::uint8_t>(Bytes.begin(), Bytes.end()));
  auto Bitmap = std::make_unique<TBitmap>();
  Bitmap->LoadFromStream(Stream);
  return Bitmap;
}
