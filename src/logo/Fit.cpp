#include "Fit.h"

#include "Exceptions.h"
#include "Exif.h"
#include "PictureIntake.h"
#include "Resample.h"

#include <algorithm>
#include <new>
#include <vector>

namespace {
// An orientation as the way from a pixel of the turned picture (X, Y) to the stored one:
// with Transpose, X runs along the stored rows' direction of Y and back; then FlipX and FlipY
// count the stored column and row from the other end.
struct TOrientation {
  bool Transpose, FlipX, FlipY;
};

TOrientation OrientationOf(int Exif) {
  switch (Exif) {
    case 2: return {false, true, false};
    case 3: return {false, true, true};
    case 4: return {false, false, true};
    case 5: return {true, false, false};
    case 6: return {true, false, true};
    case 7: return {true, true, true};
    case 8: return {true, true, false};
    default: return {false, false, false};
  }
}

struct TRect {
  int X = 0, Y = 0, Width = 0, Height = 0;
};

// round(A / B) for positive values, in integers.
long long RoundedRatio(long long A, long long B) { return (2 * A + B) / (2 * B); }

int Clamped(long long V, int Low, int High) { return static_cast<int>(std::clamp<long long>(V, Low, High)); }

// Where the picture lands on the screen (Place) and which part of the turned picture (Width ×
// Height) goes there (Keep).
void Layout(const TFitOptions& O, int Width, int Height, TRect& Place, TRect& Keep) {
  const long long W = Width, H = Height;
  Place = {0, 0, kFrameWidth, kFrameHeight};
  Keep = {0, 0, Width, Height};
  // Compared as W / H against the screen's kFrameWidth / kFrameHeight.
  const long long Wide = W * kFrameHeight, Screen = H * kFrameWidth;
  if (O.Mode == TFitMode::Contain) {
    if (Wide >= Screen)
      Place.Height = Clamped(RoundedRatio(H * kFrameWidth, W), 1, kFrameHeight);
    else
      Place.Width = Clamped(RoundedRatio(W * kFrameHeight, H), 1, kFrameWidth);
    Place.X = (kFrameWidth - Place.Width) / 2;
    Place.Y = (kFrameHeight - Place.Height) / 2;
  } else if (O.Mode == TFitMode::Cover) {
    if (Wide > Screen) {
      Keep.Width = Clamped(RoundedRatio(H * kFrameWidth, kFrameHeight), 1, Width);
      const int Spare = Width - Keep.Width;
      Keep.X = O.Crop == TCropAnchor::Left ? 0 : O.Crop == TCropAnchor::Right ? Spare : Spare / 2;
    } else if (Wide < Screen) {
      Keep.Height = Clamped(RoundedRatio(W * kFrameHeight, kFrameWidth), 1, Height);
      const int Spare = Height - Keep.Height;
      Keep.Y = O.Crop == TCropAnchor::Top ? 0 : O.Crop == TCropAnchor::Bottom ? Spare : Spare / 2;
    }
  }
}
}  // namespace

TGraphicKind FitPictureKindOf(std::string_view Path, TFitMode Mode) {
  return Mode == TFitMode::AsIs ? GraphicKindOfFile(Path) : AnyPictureKindOfFile(Path);
}

int OrientationOfTurn(TTurn Turn, int ExifOrientation) {
  switch (Turn) {
    case TTurn::None: return 1;
    case TTurn::Cw90: return 6;
    case TTurn::Ccw90: return 8;
    case TTurn::Half: return 3;
    case TTurn::FromExif: break;
  }
  return ExifOrientation >= 1 && ExifOrientation <= 8 ? ExifOrientation : 1;
}

void FitIntoWorkBitmap(TBitmap& Work, const TGraphic& Source, const TFitOptions& Options, int Orientation) {
  if (Options.Mode == TFitMode::AsIs) {
    DrawIntoWorkBitmap(Work, Source);
    return;
  }
  const TPixelRows In = Source.Pixels();
  if (!In.Bits || In.Width <= 0 || In.Height <= 0) throw EInvalidGraphic("图片是空的，无法适配屏幕");
  const TOrientation O = OrientationOf(Orientation);
  const int Bytes = In.Layout == plBgrx32 ? 4 : 3;
  const int Red = In.Layout == plRgb24 ? 0 : 2, Blue = 2 - Red;

  TRect Place, Keep;
  Layout(Options, O.Transpose ? In.Height : In.Width, O.Transpose ? In.Width : In.Height, Place, Keep);
  // The kept part in stored coordinates, and the scaled block's size before it is turned.
  const int U0 = O.Transpose ? Keep.Y : Keep.X, V0 = O.Transpose ? Keep.X : Keep.Y;
  const int KeepU = O.Transpose ? Keep.Height : Keep.Width, KeepV = O.Transpose ? Keep.Width : Keep.Height;
  const int StoredX = O.FlipX ? In.Width - U0 - KeepU : U0;
  const int StoredY = O.FlipY ? In.Height - V0 - KeepV : V0;
  const int ScaledW = O.Transpose ? Place.Height : Place.Width, ScaledH = O.Transpose ? Place.Width : Place.Height;

  std::vector<std::uint8_t> Scaled;
  try {
    Scaled.resize(static_cast<std::size_t>(ScaledW) * ScaledH * Bytes);
  } catch (const std::bad_alloc&) {
    throw EInvalidGraphic("内存不足，无法缩放图片");
  }
  const std::uint8_t* Kept = In.Bits + StoredY * In.Stride + static_cast<std::ptrdiff_t>(StoredX) * Bytes;
  if (KeepU == ScaledW && KeepV == ScaledH) {
    for (int Y = 0; Y < ScaledH; ++Y)
      std::copy_n(Kept + Y * In.Stride, static_cast<std::size_t>(ScaledW) * Bytes,
                  Scaled.begin() + static_cast<std::ptrdiff_t>(Y) * ScaledW * Bytes);
  } else {
    ResamplePixels(Kept, KeepU, KeepV, In.Stride, Bytes, Scaled.data(), ScaledW, ScaledH);
  }

  // Emptied first, as DrawIntoWorkBitmap does: sizing then allocates one black 24-bit frame.
  Work.SetHeight(0);
  Work.SetWidth(0);
  Work.SetPixelFormat(pf24bit);
  Work.SetHeight(kFrameHeight);
  Work.SetWidth(kFrameWidth);
  const std::uint8_t* Bg = Options.Background;
  const bool Bands = Place.Width < kFrameWidth || Place.Height < kFrameHeight;
  for (int Y = 0; Y < kFrameHeight; ++Y) {
    std::uint8_t* Row = Work.ScanLine(Y);
    if (Bands && (Bg[0] | Bg[1] | Bg[2]))
      for (int X = 0; X < kFrameWidth; ++X) {
        Row[X * 3] = Bg[2];
        Row[X * 3 + 1] = Bg[1];
        Row[X * 3 + 2] = Bg[0];
      }
    if (Y < Place.Y || Y >= Place.Y + Place.Height) continue;
    // Each screen pixel taken from the scaled block through the turn.
    const int PY = Y - Place.Y;
    for (int PX = 0; PX < Place.Width; ++PX) {
      const int U = O.Transpose ? PY : PX, V = O.Transpose ? PX : PY;
      const int SU = O.FlipX ? ScaledW - 1 - U : U, SV = O.FlipY ? ScaledH - 1 - V : V;
      const std::uint8_t* P = Scaled.data() + (static_cast<std::size_t>(SV) * ScaledW + SU) * Bytes;
      std::uint8_t* Out = Row + (Place.X + PX) * 3;
      Out[0] = P[Blue];
      Out[1] = P[1];
      Out[2] = P[Red];
    }
  }
}

void PictureIntoWorkBitmap(TBitmap& Work, const TGraphic& Source, const std::string& PictureFile,
                           const TFitOptions& Options) {
  if (Options.Mode == TFitMode::AsIs) {
    DrawIntoWorkBitmap(Work, Source);
    return;
  }
  // Read only when asked for: the as-is run and the named turns never open the file again.
  const int Exif = Options.Turn == TTurn::FromExif ? ExifOrientationOfFile(PictureFile) : 0;
  FitIntoWorkBitmap(Work, Source, Options, OrientationOfTurn(Options.Turn, Exif));
}
