/*
 * Implements the application object, the owner-and-component tree, and the form as one top-level
 * Qt widget. The application creates the QApplication in Initialize. It adopts each form, running
 * its OnCreate under Guard, then shows the first form and runs Qt's loop. On destruction it frees
 * the forms, newest first, and then the QApplication. A component registers with its owner when
 * constructed and leaves the owner's list when destroyed; an owner frees its children newest
 * first. The form's widget passes its close event to DoClose, which runs OnClose under Guard.
 */
#include "Forms.h"

#include "Dialogs.h"  // the MB_ flags
#include "Exceptions.h"
#include "QtSupport.h"
#include "SysUtils.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QPalette>
#include <QWidget>

#include <algorithm>

// Points at the most recently constructed TApplication; only that object's destructor clears it.
TApplication* Application = nullptr;

// The form's top-level widget: it keeps a pointer to its form without owning it, and only routes
// the window's close to it.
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

private:
  TForm* FForm;
};

namespace {
// QApplication keeps references to argc and argv for its whole lifetime, so they live at namespace
// scope and not on Initialize's stack.
int ArgC = 1;
char ArgV0[] = "u830logo";
char* ArgV[] = {ArgV0, nullptr};
}  // namespace

TApplication::TApplication() {
  ExeName = ApplicationExeName();
  const std::string Name = ExtractFileName(ExeName);
  // For "u830logo.exe" the title is "u830logo"; a name with no dot is kept whole, because find
  // returns npos and substr then runs to the end.
  Title = Name.substr(0, Name.find('.'));
  Application = this;
}

TApplication::~TApplication() {
  while (!FForms.empty()) FForms.pop_back();  // the main window last
  // Reset after the forms, so that every form's widget is gone before the QApplication is
  // destroyed.
  FQtApp.reset();
  if (Application == this) Application = nullptr;
}

void TApplication::Initialize() {
  // An existing QApplication is reused and left unowned, so the destructor does not delete it.
  if (!QApplication::instance()) FQtApp = std::make_unique<QApplication>(ArgC, ArgV);
  // The window's fonts name the Windows Song face; any installed Song or Ming face stands in.
  QFont::insertSubstitutions(QStringLiteral("宋体"),
                             {QStringLiteral("AR PL UMing CN"), QStringLiteral("AR PL SungtiL GB"),
                              QStringLiteral("Noto Serif CJK SC"), QStringLiteral("WenQuanYi Zen Hei")});
  QApplication::setApplicationName(QString::fromStdString(Title));
}

void TApplication::Adopt(std::unique_ptr<TForm> Form) {
  TForm* Created = Form.get();
  FForms.push_back(std::move(Form));
  // The form is stored before OnCreate runs, so a throwing OnCreate is reported while the form
  // stays owned, and the first form still becomes the main window.
  Guard([Created] { Created->DoCreate(); });
}

int TApplication::Run() {
  // With no form there is nothing to show, and the loop is not entered.
  if (FForms.empty()) return 0;
  FForms.front()->Show();
  QApplication::exec();
  return 0;
}

void TApplication::ShowException(const std::exception& E) {
  QtMessageBox(nullptr, E.what(), Title, MB_OK | MB_ICONSTOP);
}

// A std::exception is shown with its what() text; anything else is shown as "Unknown exception".
void TApplication::Guard(const std::function<void()>& Handler) {
  try {
    Handler();
  } catch (const std::exception& E) {
    ShowException(E);
  } catch (...) {
    ShowException(Exception("Unknown exception"));
  }
}

TComponent::TComponent(TComponent* Owner) : FOwner(Owner) {
  // Registration happens before the derived constructor's body runs; if that body throws, this
  // base destructor still runs and removes the entry.
  if (FOwner) FOwner->FComponents.emplace_back(this);
}

TComponent::~TComponent() {
  DestroyComponents();
  if (!FOwner) return;
  auto& List = FOwner->FComponents;
  // When the owner frees this component through DestroyComponents, the entry has already been
  // moved out, so nothing is found and nothing is deleted twice.
  const auto Mine = std::find_if(List.begin(), List.end(), [this](const auto& C) { return C.get() == this; });
  if (Mine != List.end()) {
    (void)Mine->release();  // being destroyed already
    List.erase(Mine);
  }
}

void TComponent::DestroyComponents() {
  while (!FComponents.empty()) {
    // The entry is moved out and popped before it dies, so the child's own destructor no longer
    // finds itself in the list.
    const std::unique_ptr<TComponent> Last = std::move(FComponents.back());
    FComponents.pop_back();
  }
}

TForm::TForm() : TComponent(nullptr), FWidget(std::make_unique<TFormWidget>(this)) {
  // Qt must not delete the widget on close, because the unique_ptr owns it.
  FWidget->setAttribute(Qt::WA_DeleteOnClose, false);
}

TForm::~TForm() {
  // Hidden first, so that no control is sent an event (the mouse entering another) while the
  // controls take their widgets out of it.
  FWidget->hide();
  // Controls are freed while the window still exists, and only then is the window widget reset.
  DestroyComponents();
  FWidget.reset();
}

QWidget* TForm::Handle() const { return FWidget.get(); }

void TForm::SetCaption(const std::string& Caption) { FWidget->setWindowTitle(QString::fromStdString(Caption)); }

void TForm::SetBounds(int Left, int Top, int Width, int Height) {
  // A form file's 400×300 becomes a 384×262 client area.
  FWidget->resize(Width - kWindowFrameWidth, Height - kWindowFrameHeight);
  FWidget->move(Left, Top);
}

void TForm::SetBorderIcons(unsigned Icons) {
  Qt::WindowFlags Flags = Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
  if (Icons & biSystemMenu) Flags |= Qt::WindowSystemMenuHint;
  if (Icons & biMinimize) Flags |= Qt::WindowMinimizeButtonHint;
  if (Icons & biMaximize) Flags |= Qt::WindowMaximizeButtonHint;
  // CustomizeWindowHint makes the window manager use only the listed hints; the title and close
  // button are included whatever Icons holds.
  Flags |= Qt::CustomizeWindowHint;
  FWidget->setWindowFlags(Flags);
}

void TForm::SetColor(TColor Color) {
  QPalette P = FWidget->palette();
  P.setColor(QPalette::Window, ToQColor(Color));
  FWidget->setPalette(P);
  // Without auto-fill, the palette's Window colour would not be painted behind the controls.
  FWidget->setAutoFillBackground(true);
}

void TForm::SetFont(const std::string& Family, int PixelHeight) {
  QFont F(QString::fromStdString(Family));
  F.setPixelSize(PixelHeight);
  FWidget->setFont(F);
}

void TForm::Show() { FWidget->show(); }
void TForm::Close() { FWidget->close(); }

void TForm::DoCreate() {
  if (OnCreate) OnCreate(this);
}

void TForm::DoClose() {
  // The handler may change Action; it starts as caFree.
  TCloseAction Action = caFree;
  if (OnClose) Application->Guard([&] { OnClose(this, Action); });
}
