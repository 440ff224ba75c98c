// The boxes and the desktop's opener over QMessageBox and QDesktopServices.
#include "Dialogs.h"

#include "DialogsBackend.h"
#include "QtConvert.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

namespace {
QMessageBox::Icon IconOf(unsigned Type) {
  switch (Type & 0xF0) {
    case MB_ICONSTOP: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}
}  // namespace

int BackendMessageBox(TWindowHandle Owner, const std::string& Text, const std::string& Caption, unsigned Type) {
  QMessageBox Box(IconOf(Type), QString::fromStdString(Caption), QtText(Text), QMessageBox::Ok,
                  reinterpret_cast<QWidget*>(Owner));
  Box.setWindowModality(Qt::ApplicationModal);
  Box.exec();
  return IDOK;
}

int BackendShellExecute(TWindowHandle, const char* Operation, const std::string& File, const char*, const char*, int) {
  if (Operation != nullptr) return 0;  // only the default action is served
  // A web address, or a local folder or file, which the desktop's own program opens
  // (xdg-open: the file manager for a folder).
  const QString Name = QString::fromStdString(File);
  const QUrl Url = Name.startsWith(QLatin1Char('/')) ? QUrl::fromLocalFile(Name) : QUrl(Name);
  return QDesktopServices::openUrl(Url) ? 33 : 0;
}
