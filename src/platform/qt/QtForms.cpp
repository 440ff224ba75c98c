// The form over Qt Widgets: a top-level widget per form, its controls as child widgets.
#include "Forms.h"

#include "Controls.h"
#include "Dialogs.h"
#include "Exceptions.h"
#include "FormsBackend.h"
#include "QtConvert.h"
#include "QtSupport.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QElapsedTimer>
#include <QFont>
#include <QKeyEvent>
#include <QPalette>
#include <QTimer>
#include <QWidget>

namespace {
// Keeps only local-file URLs and drops the rest; null data, or data without URLs, gives an empty
// list.
std::vector<std::string> LocalFiles(const QMimeData* Data) {
  std::vector<std::string> Paths;
  if (!Data || !Data->hasUrls()) return Paths;
  for (const QUrl& Url : Data->urls())
    if (Url.isLocalFile()) Paths.push_back(Url.toLocalFile().toStdString());
  return Paths;
}
}  // namespace

class TFormWidget : public QWidget {
public:
  explicit TFormWidget(TForm* Form) : FForm(Form) {}

protected:
  // Reached both for the user's close and for TForm::Close; OnClose runs before the base handler
  // accepts the event.
  void closeEvent(QCloseEvent* Event) override {
    FForm->DoClose();
    QWidget::closeEvent(Event);
  }
  // Files from the desktop: a drag of local files is taken, anything else refused.
  void dragEnterEvent(QDragEnterEvent* Event) override {
    // A drag that is not accepted here is refused by Qt, and the cursor shows that.
    if (!LocalFiles(Event->mimeData()).empty()) Event->acceptProposedAction();
  }
  void dropEvent(QDropEvent* Event) override {
    const std::vector<std::string> Paths = LocalFiles(Event->mimeData());
    // Checked again at drop time; without local files nothing is accepted or reported to the form.
    if (Paths.empty()) return;
    Event->acceptProposedAction();
    FForm->DoDropFiles(Paths);
  }
  // Qt paints the controls in the same pass, after the window itself: the first paint is told
  // once that pass is over.
  void paintEvent(QPaintEvent* Event) override {
    QWidget::paintEvent(Event);
    if (!FPaintSeen) {
      FPaintSeen = true;
      // A zero-delay timer runs once the event loop regains control, which is after the whole
      // paint pass; with this widget as context, the call is dropped if the widget is destroyed
      // first.
      QTimer::singleShot(0, this, [this] { FForm->DoFirstPaint(); });
    }
  }

private:
  TForm* FForm;
  bool FPaintSeen = false;
};

struct TForm::TImpl {
  std::unique_ptr<TFormWidget> Widget;
};

QWidget* QtWindow(const TForm& Form) { return Form.Impl()->Widget.get(); }

TForm::TForm() : TComponent(nullptr), FImpl(std::make_unique<TImpl>()) {
  // Qt cannot fail to make a widget; the test seam stands for a system that could not.
  if (const Seam::Hooks* Hooks = Seam::Current(); Hooks && Hooks->WindowCreationError)
    throw Exception("Cannot create the window. " + SysErrorMessage(Hooks->WindowCreationError));
  FImpl->Widget = std::make_unique<TFormWidget>(this);
  // Qt must not delete the widget on close, because the unique_ptr owns it.
  FImpl->Widget->setAttribute(Qt::WA_DeleteOnClose, false);
}

TForm::~TForm() {
  // Hidden first, so that no control is sent an event (the mouse entering another) while the
  // controls take their widgets out of it.
  FImpl->Widget->hide();
  DestroyComponents();
  FImpl->Widget.reset();
}

// The handle is the widget's address; BackendMessageBox casts it back to a QWidget for the box's
// parent.
TWindowHandle TForm::Handle() const { return reinterpret_cast<TWindowHandle>(FImpl->Widget.get()); }

void TForm::SetCaption(const std::string& Caption) { FImpl->Widget->setWindowTitle(QString::fromStdString(Caption)); }
std::string TForm::Caption() const { return FImpl->Widget->windowTitle().toStdString(); }

void TForm::SetBounds(int Left, int Top, int Width, int Height) {
  FImpl->Widget->resize(Width - kWindowFrameWidth, Height - kWindowFrameHeight);
  FImpl->Widget->move(Left, Top);
}
int TForm::Left() const { return FImpl->Widget->x(); }
int TForm::Top() const { return FImpl->Widget->y(); }
// Width adds the frame back, so SetBounds with 400×300 reads back 400 and 300.
int TForm::Width() const { return FImpl->Widget->width() + kWindowFrameWidth; }
int TForm::Height() const { return FImpl->Widget->height() + kWindowFrameHeight; }

void TForm::SetBorderIcons(unsigned Icons) {
  Qt::WindowFlags Flags = Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
  if (Icons & biSystemMenu) Flags |= Qt::WindowSystemMenuHint;
  if (Icons & biMinimize) Flags |= Qt::WindowMinimizeButtonHint;
  if (Icons & biMaximize) Flags |= Qt::WindowMaximizeButtonHint;
  Flags |= Qt::CustomizeWindowHint;
  FImpl->Widget->setWindowFlags(Flags);
}

// Only the three optional icons are reported; the title and close hints that SetBorderIcons always
// sets are not.
unsigned TForm::BorderIcons() const {
  const Qt::WindowFlags Flags = FImpl->Widget->windowFlags();
  return (Flags & Qt::WindowSystemMenuHint ? biSystemMenu : 0u) |
         (Flags & Qt::WindowMinimizeButtonHint ? biMinimize : 0u) |
         (Flags & Qt::WindowMaximizeButtonHint ? biMaximize : 0u);
}

void TForm::SetColor(TColor Color) {
  QPalette P = FImpl->Widget->palette();
  P.setColor(QPalette::Window, ToQColor(Color));
  FImpl->Widget->setPalette(P);
  FImpl->Widget->setAutoFillBackground(true);
}
// Before SetColor this is the style's default window colour.
TColor TForm::Color() const { return FromQColor(FImpl->Widget->palette().color(QPalette::Window)); }

void TForm::SetFont(const std::string& Family, int PixelHeight) {
  QFont F(QString::fromStdString(Family));
  F.setPixelSize(PixelHeight);
  FImpl->Widget->setFont(F);
}
std::string TForm::FontName() const { return FImpl->Widget->font().family().toStdString(); }
// Qt's pixelSize gives -1 when the font's size was set in points and not in pixels.
int TForm::FontHeight() const { return FImpl->Widget->font().pixelSize(); }

// Dragged files reach dragEnterEvent and dropEvent only while this is on.
void TForm::SetAcceptDroppedFiles(bool Accept) { FImpl->Widget->setAcceptDrops(Accept); }
bool TForm::AcceptsDroppedFiles() const { return FImpl->Widget->acceptDrops(); }

void TForm::Show() { FImpl->Widget->show(); }
void TForm::Close() { FImpl->Widget->close(); }
bool TForm::Visible() const { return FImpl->Widget->isVisible(); }
// repaint paints at once, unlike update, which queues the paint.
void TForm::Repaint() { FImpl->Widget->repaint(); }

void BackendApplyTabOrder(TForm&, const std::vector<TControl*>& Order) {
  // Links neighbouring pairs: for A, B, C it calls setTabOrder(A, B) and then setTabOrder(B, C);
  // fewer than two controls change nothing.
  for (std::size_t I = 1; I < Order.size(); ++I) QWidget::setTabOrder(QtWidget(*Order[I - 1]), QtWidget(*Order[I]));
}

std::vector<TControl*> TForm::FocusChain() const {
  std::vector<TControl*> Chain;
  QWidget* Start = FImpl->Widget.get();
  // Walks Qt's focus chain once round, from the window back to it, keeping the widgets ControlOf
  // maps to a control and whose policy is not NoFocus.
  for (QWidget* W = Start->nextInFocusChain(); W && W != Start; W = W->nextInFocusChain())
    if (TControl* C = ControlOf(W); C && W->focusPolicy() != Qt::NoFocus) Chain.push_back(C);
  return Chain;
}

TControl* TForm::ControlAtPos(int X, int Y) const {
  // childAt gives the deepest widget under the point; walking up its parents finds the first one
  // that belongs to a control, and an empty spot gives null.
  for (QWidget* W = FImpl->Widget->childAt(X, Y); W; W = W->parentWidget())
    if (TControl* C = ControlOf(W)) return C;
  return nullptr;
}

bool TForm::Activate() {
  QWidget* W = FImpl->Widget.get();
  W->activateWindow();
  QElapsedTimer Timer;
  Timer.start();
  while (!W->isActiveWindow() && Timer.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 50);
  return W->isActiveWindow();
}

// Taken from the application-wide focus widget, which may lie in another window.
TControl* TForm::ActiveControl() const { return ControlOf(QApplication::focusWidget()); }

void TForm::PressKey(TKey Key, bool Shift) {
  QWidget* Target = QApplication::focusWidget();
  // With no focused widget, the key goes to the window itself.
  if (!Target) Target = FImpl->Widget.get();
  // Shift with Tab becomes Key_Backtab, the key Qt's focus handling moves backwards on.
  const int QtKey = Key == vkTab      ? (Shift ? Qt::Key_Backtab : Qt::Key_Tab)
                    : Key == vkReturn ? Qt::Key_Return
                    : Key == vkSpace  ? Qt::Key_Space
                    : Key == vkLeft   ? Qt::Key_Left
                    : Key == vkUp     ? Qt::Key_Up
                    : Key == vkRight  ? Qt::Key_Right
                                      : Qt::Key_Down;
  const Qt::KeyboardModifiers Modifiers = Shift ? Qt::ShiftModifier : Qt::NoModifier;
  // Only Space carries text, for widgets that act on the typed character; the other keys carry
  // none.
  const QString Text = Key == vkSpace ? QStringLiteral(" ") : QString();
  QKeyEvent Press(QEvent::KeyPress, QtKey, Modifiers, Text);
  // sendEvent delivers the event synchronously, so the target has handled the press before the
  // release is built.
  QApplication::sendEvent(Target, &Press);
  QKeyEvent Release(QEvent::KeyRelease, QtKey, Modifiers, Text);
  QApplication::sendEvent(Target, &Release);
}
