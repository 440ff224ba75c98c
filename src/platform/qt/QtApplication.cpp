// The application object over Qt: the QApplication and its event loop.
#include "Forms.h"

#include "FormsBackend.h"
#include "QtSupport.h"
#include "SysUtils.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>

namespace {
int ArgC = 1;
char ArgV0[] = "u830logo";
char* ArgV[] = {ArgV0, nullptr};
}  // namespace

TApplication::TApplication() : FImpl(std::make_unique<TImpl>()) {
  ExeName = ApplicationExeName();
  Title = DefaultApplicationTitle(ExeName);
  Application = this;
}

TApplication::~TApplication() {
  while (!FForms.empty()) FForms.pop_back();  // the main window last
  FImpl->Translator.reset();
  FImpl->App.reset();
  if (Application == this) Application = nullptr;
}

void TApplication::Initialize() {
  if (!QApplication::instance()) {
    FImpl->App = std::make_unique<QApplication>(ArgC, ArgV);
    // Qt's own words (the dialogs' buttons and labels) in the window's language, whatever the
    // system's locale; without the translations (Debian's qt6-translations-l10n) they stay
    // English.
    FImpl->Translator = std::make_unique<QTranslator>();
    if (FImpl->Translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
      QApplication::installTranslator(FImpl->Translator.get());
  }
  // The window's fonts name the Windows Song face; any installed Song or Ming face stands in.
  QFont::insertSubstitutions(QStringLiteral("宋体"),
                             {QStringLiteral("AR PL UMing CN"), QStringLiteral("AR PL SungtiL GB"),
                              QStringLiteral("Noto Serif CJK SC"), QStringLiteral("WenQuanYi Zen Hei")});
  QApplication::setApplicationName(QString::fromStdString(Title));
}

int TApplication::Run() {
  if (FForms.empty()) return 0;
  FForms.front()->Show();
  QApplication::exec();
  return 0;
}

void TApplication::ProcessMessages() { QApplication::processEvents(); }
