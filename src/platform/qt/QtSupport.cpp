/*
 * Shared Qt helpers: a hook slot that tests fill through Seam::Scope, conversions of colours, text
 * and pictures into Qt's types, and a message box that asks the hook before showing a real
 * QMessageBox. A Scope installs its hooks when made and clears the slot when destroyed. A nested
 * scope therefore replaces the outer hooks, and its end leaves no hooks at all rather than
 * bringing the outer ones back. QImageOf wraps a picture's rows without copying them and keeps
 * their owner alive for as long as Qt uses the pixels.
 */
#include "QtSupport.h"

#include "Dialogs.h"
#include "Graphics.h"

#include <QMessageBox>

#include <memory>

namespace {
std::unique_ptr<Seam::Hooks> CurrentHooks;

QMessageBox::Icon IconOf(unsigned Type) {
  // Only the bits under mask 0xF0 choose the icon, so the other bits of Type are ignored here; any
  // other value gives no icon.
  switch (Type & 0xF0) {
    case MB_ICONSTOP: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}
}  // namespace

namespace Seam {
Scope::Scope(Hooks H) { CurrentHooks = std::make_unique<Hooks>(std::move(H)); }
Scope::~Scope() { CurrentHooks.reset(); }
const Hooks* Current() { return CurrentHooks.get(); }
}  // namespace Seam

// The low byte is red, the next green and the third blue, so 0x0000FF gives pure red and 0xFF0000
// pure blue.
QColor ToQColor(unsigned Color) { return QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF); }

QString QtText(const std::string& Text) {
  return QString::fromStdString(Text)
      .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
      .replace(QChar('\r'), QChar('\n'));
}

// A picture without pixels gives a null image. Otherwise the QImage points straight at the
// picture's rows, and the cleanup function deletes the heap copy of the keep-alive pointer once Qt
// frees the image data.
QImage QImageOf(const TGraphic& Graphic) {
  TPixelRows Rows = Graphic.Pixels();
  if (!Rows.Bits) return {};
  const QImage::Format Format = Rows.Layout == plBgr24   ? QImage::Format_BGR888
                                : Rows.Layout == plRgb24 ? QImage::Format_RGB888
                                                         : QImage::Format_RGB32;  // B, G, R, unused on little-endian
  // The image holds the rows' owner until Qt lets it go.
  auto Keep = std::make_unique<std::shared_ptr<const void>>(std::move(Rows.Keep));
  QImage Image(
      Rows.Bits, Rows.Width, Rows.Height, static_cast<qsizetype>(Rows.Stride), Format,
      [](void* Info) { std::unique_ptr<std::shared_ptr<const void>>(static_cast<std::shared_ptr<const void>*>(Info)); },
      Keep.get());
  (void)Keep.release();
  return Image;
}

int QtMessageBox(QWidget* Owner, const std::string& Text, const std::string& Caption, unsigned Type) {
  // With a test hook set, the message goes to the hook and no box is shown; the result is IDOK
  // either way.
  if (const Seam::Hooks* Hooks = Seam::Current(); Hooks && Hooks->MessageBox) {
    Hooks->MessageBox({Text, Caption, Type, Owner != nullptr});
    return IDOK;
  }
  QMessageBox Box(IconOf(Type), QString::fromStdString(Caption), QtText(Text), QMessageBox::Ok, Owner);
  Box.setWindowModality(Qt::ApplicationModal);
  Box.exec();
  return IDOK;
}
