#include "Graphics.h"

#include "BmpReader.h"
#include "Classes.h"
#include "Exceptions.h"
#include "SysUtils.h"


#include <algorithm>
#include <cstring>
#include <vector>

namespace {
QImage::Format FormatOf(TPixelFormat Format) {
  return Format == pf24bit ? QImage::Format_BGR888 : QImage::Format_RGB32;
}

// Fills Row (Count pixels, B, G, R) from line Line of Source, whose format is one of those
// handled below.
void RowToBgr(const QImage& Source, int Line, int First, int Count, std::uint8_t* Row) {
  const std::uint8_t* In = Source.constScanLine(Line);
  switch (Source.format()) {
    case QImage::Format_BGR888:
      std::memcpy(Row, In + First * 3, static_cast<std::size_t>(Count) * 3);
      break;
    case QImage::Format_RGB888:
      for (const std::uint8_t* P = In + First * 3; Count-- > 0; P += 3, Row += 3) {
        Row[0] = P[2];
        Row[1] = P[1];
        Row[2] = P[0];
      }
      break;
    case QImage::Format_Grayscale8:
      for (const std::uint8_t* P = In + First; Count-- > 0; ++P, Row += 3) Row[0] = Row[1] = Row[2] = *P;
      break;
    default: {  // Format_RGB32 or Format_ARGB32: 0xAARRGGBB words
      const auto* P = reinterpret_cast<const QRgb*>(In) + First;
      for (; Count-- > 0; ++P, Row += 3) {
        Row[0] = static_cast<std::uint8_t>(qBlue(*P));
        Row[1] = static_cast<std::uint8_t>(qGreen(*P));
        Row[2] = static_cast<std::uint8_t>(qRed(*P));
      }
    }
  }
}

// The picture in a format RowToBgr reads directly, converting only where needed.
QImage Readable(const QImage& Source) {
  switch (Source.format()) {
    case QImage::Format_BGR888:
    case QImage::Format_RGB888:
    case QImage::Format_Grayscale8:
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
      return Source;
    default:
      // Non-premultiplied, so that the colour bytes are the stored ones and alpha is dropped.
      return Source.convertToFormat(Source.hasAlphaChannel() ? QImage::Format_ARGB32
                                                             : QImage::Format_RGB32);
  }
}
}  // namespace

void CheckPictureSize(long long Width, long long Height) {
  if (Width > kMaxPictureSide || Height > kMaxPictureSide)
    throw EInvalidGraphic("图片尺寸太大（宽 " + std::to_string(Width) + "，高 " + std::to_string(Height) +
                          "），最大为 8196 × 8196");
}

void TCanvas::Draw(int X, int Y, const TGraphic& Graphic) {
  TBitmap& Target = FOwner;
  if (Graphic.Empty() || Target.FImage.isNull()) return;
  const QImage Source = Readable(Graphic.Image());
  // The part of the source that lands inside the target.
  const int Left = std::max(0, -X), Top = std::max(0, -Y);
  const int Right = std::min(Source.width(), Target.FImage.width() - X);
  const int Bottom = std::min(Source.height(), Target.FImage.height() - Y);
  if (Left >= Right || Top >= Bottom) return;

  if (Target.FImage.format() != QImage::Format_BGR888 && Target.FImage.format() != QImage::Format_RGB32)
    Target.FImage = Target.FImage.convertToFormat(QImage::Format_RGB32);
  if (Target.FImage.format() == QImage::Format_BGR888) {
    for (int Line = Top; Line < Bottom; ++Line)
      RowToBgr(Source, Line, Left, Right - Left, Target.FImage.scanLine(Y + Line) + (X + Left) * 3);
    return;
  }
  std::vector<std::uint8_t> Row(static_cast<std::size_t>(Right - Left) * 3);
  for (int Line = Top; Line < Bottom; ++Line) {
    RowToBgr(Source, Line, Left, Right - Left, Row.data());
    auto* Out = reinterpret_cast<QRgb*>(Target.FImage.scanLine(Y + Line)) + X + Left;
    for (std::size_t I = 0; I < Row.size(); I += 3) *Out++ = qRgb(Row[I + 2], Row[I + 1], Row[I]);
  }
}

TBitmap::TBitmap() : FCanvas(*this) {}

TBitmap::~TBitmap() = default;

void TGraphic::LoadFromFile(const std::string& FileName) {
  TFileStream File(FileName, fmOpenRead | fmShareDenyNone);
  LoadFromStream(File);
}

namespace {
// Up to Count bytes from the stream; fewer where it ends (or fails: the decoder then finds
// the picture cut short).
std::vector<std::uint8_t> ReadUpTo(TStream& Stream, std::size_t Count) {
  std::vector<std::uint8_t> Bytes(Count);
  std::size_t Got = 0;
  while (Got < Count) {
    const std::int64_t N = Stream.Read(Bytes.data() + Got, static_cast<std::int64_t>(Count - Got));
    if (N <= 0) break;
    Got += static_cast<std::size_t>(N);
  }
  Bytes.resize(Got);
  return Bytes;
}
}  // namespace

void TBitmap::LoadFromStream(TStream& Stream) {
  const std::int64_t Left = Stream.Size() - Stream.Position();
  if (Left < 0 || static_cast<std::uint64_t>(Left) > kMaxBmpFileSize) {
    // Only the headers: an oversize picture is refused with its size, anything else as invalid.
    const std::vector<std::uint8_t> Head = ReadUpTo(Stream, kBmpHeadersSize);
    DecodeBmp(Head.data(), Head.size(), [](int, int, std::size_t&) -> std::uint8_t* {
      throw EInvalidGraphic("Bitmap image is not valid");
    });
    throw EInvalidGraphic("Bitmap image is not valid");
  }
  const std::vector<std::uint8_t> File = ReadUpTo(Stream, static_cast<std::size_t>(Left));
  QImage Picture;
  DecodeBmp(File.data(), File.size(), [&Picture](int Width, int Height, std::size_t& Stride) {
    Picture = QImage(Width, Height, QImage::Format_BGR888);
    if (Picture.isNull())
      throw EInvalidGraphic("内存不足，无法建立 " + std::to_string(Width) + " × " + std::to_string(Height) + " 的位图");
    Stride = static_cast<std::size_t>(Picture.bytesPerLine());
    return Picture.bits();
  });
  FImage = std::move(Picture);
  FWidth = FImage.width();
  FHeight = FImage.height();
  FPixelFormat = pf24bit;
}

std::unique_ptr<TGraphic> TBitmap::Clone() const {
  auto Copy = std::make_unique<TBitmap>();
  Copy->FImage = FImage;
  Copy->FWidth = FWidth;
  Copy->FHeight = FHeight;
  Copy->FPixelFormat = FPixelFormat;
  return Copy;
}

void TBitmap::SetWidth(int Value) { Resize(Value, FHeight); }

void TBitmap::SetHeight(int Value) { Resize(FWidth, Value); }

void TBitmap::SetPixelFormat(TPixelFormat Value) {
  FPixelFormat = Value;
  if (!FImage.isNull() && FImage.format() != FormatOf(Value)) FImage = FImage.convertToFormat(FormatOf(Value));
}

void TBitmap::Resize(int NewWidth, int NewHeight) {
  if (NewWidth < 0 || NewHeight < 0 || NewWidth > kMaxPictureSide || NewHeight > kMaxPictureSide)
    throw EInvalidGraphic("位图尺寸无效（宽 " + std::to_string(NewWidth) + "，高 " + std::to_string(NewHeight) +
                          "）");
  if (NewWidth == FImage.width() && NewHeight == FImage.height() && !FImage.isNull()) {
    FWidth = NewWidth;
    FHeight = NewHeight;
    return;
  }
  QImage Resized;
  if (NewWidth > 0 && NewHeight > 0) {
    // Only the two drawing formats are kept; anything else (a loaded palette picture) turns
    // into the format its pixel format names.
    QImage Old = FImage;
    if (!Old.isNull() && Old.format() != QImage::Format_BGR888 && Old.format() != QImage::Format_RGB32)
      Old = Old.convertToFormat(FormatOf(FPixelFormat));
    Resized = QImage(NewWidth, NewHeight, Old.isNull() ? FormatOf(FPixelFormat) : Old.format());
    if (Resized.isNull())
      throw EInvalidGraphic("内存不足，无法建立 " + std::to_string(NewWidth) + " × " + std::to_string(NewHeight) +
                            " 的位图");
    Resized.fill(0);
    const int KeptRows = std::min(NewHeight, Old.height());
    const auto KeptBytes = static_cast<std::size_t>(std::min(NewWidth, Old.width()) * (Old.depth() / 8));
    for (int Line = 0; Line < KeptRows; ++Line) std::memcpy(Resized.scanLine(Line), Old.constScanLine(Line), KeptBytes);
  }
  FImage = std::move(Resized);
  FWidth = NewWidth;
  FHeight = NewHeight;
}

std::uint8_t* TBitmap::ScanLine(int Y) {
  if (FImage.isNull() || Y < 0 || Y >= FImage.height()) throw EInvalidGraphic("Scan line index out of range");
  return FImage.scanLine(Y);
}
