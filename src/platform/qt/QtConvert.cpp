/*
 * Converts between the VCL's 0x00BBGGRR colours and QColor, turns a caption's carriage returns
 * into Qt line breaks, and wraps a picture's pixel rows as a QImage without copying them.
 */
#include "QtConvert.h"

#include "Graphics.h"

#include <memory>

// 0x0000FF (clRed) gives red 255, green 0, blue 0; bits above the low 24 are ignored.
QColor ToQColor(unsigned Color) { return QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF); }

TColor FromQColor(const QColor& Color) {
  return static_cast<TColor>(Color.red()) | static_cast<TColor>(Color.green()) << 8 |
         static_cast<TColor>(Color.blue()) << 16;
}

QString QtText(const std::string& Text) {
  // "\r\n" is replaced first, so it becomes one break and not two.
  return QString::fromStdString(Text)
      .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
      .replace(QChar('\r'), QChar('\n'));
}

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
