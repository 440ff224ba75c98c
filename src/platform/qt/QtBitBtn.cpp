// Glyph buttons: push buttons with the glyph as their icon, and the toolkit's own pictures.
#include "Controls.h"

#include "Classes.h"
#include "Exceptions.h"
#include "Graphics.h"
#include "QtConvert.h"
#include "QtSupport.h"

#include <QBitmap>
#include <QFile>
#include <QIcon>
#include <QPixmap>
#include <QPushButton>

TBitBtn::TBitBtn(TForm* Owner) : TControl(Owner, std::make_unique<TImpl>(new QPushButton(QtWindow(*Owner)))) {
  // StrongFocus replaces the NoFocus that TControl's constructor set, so the button takes focus
  // from both Tab and the mouse.
  QtWidget(*this)->setFocusPolicy(Qt::StrongFocus);
  // clicked is emitted for the mouse, the keyboard and QAbstractButton::click, so TControl::Click
  // reaches DoClick too.
  QObject::connect(static_cast<QPushButton*>(QtWidget(*this)), &QPushButton::clicked, [this] { DoClick(); });
}

void TBitBtn::SetCaption(const std::string& Text) { static_cast<QPushButton*>(QtWidget(*this))->setText(QtText(Text)); }
std::string TBitBtn::Caption() const { return static_cast<QPushButton*>(QtWidget(*this))->text().toStdString(); }

void TBitBtn::SetGlyph(const TBitmap& Bitmap, int NumGlyphs) {
  const QImage Glyph = QImageOf(Bitmap);
  if (Glyph.isNull() || NumGlyphs < 1) return;
  // A 32×16 glyph with NumGlyphs 2 gives W 16: the normal image is columns 0–15 and the disabled
  // one 16–31; integer division drops any leftover columns.
  const int W = Glyph.width() / NumGlyphs;
  const QColor Transparent = Glyph.pixelColor(0, Glyph.height() - 1);
  auto Part = [&](int I) {
    QPixmap P = QPixmap::fromImage(Glyph.copy(I * W, 0, W, Glyph.height()));
    // MaskInColor makes the pixels of exactly that colour transparent in each part.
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

std::unique_ptr<TBitmap> LoadToolkitBitmap(const std::string& Name) {
  // The toolkit's pictures lie in Qt's resources under ":/glyph/", named in lower case.
  QFile File(QStringLiteral(":/glyph/") + QString::fromStdString(Name).toLower() + QStringLiteral(".bmp"));
  // A resource that cannot be opened raises EResNotFound with the name as the caller gave it,
  // before lower-casing.
  if (!File.open(QIODevice::ReadOnly)) throw EResNotFound(Name);
  const QByteArray Bytes = File.readAll();
  // The bytes are copied into a stream, so the bitmap is decoded by TBitmap's own loader.
  TBytesStream Stream(std::vector<std::uint8_t>(Bytes.begin(), Bytes.end()));
  auto Bitmap = std::make_unique<TBitmap>();
  Bitmap->LoadFromStream(Stream);
  return Bitmap;
}
