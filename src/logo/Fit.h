#pragma once
// Fitting a picture of any size to the phone's screen (kFrameWidth × kFrameHeight): kept as it
// is (the default, with the size warning), contained, covered or stretched, and turned or
// mirrored as asked or as the picture's EXIF data says.
#include "GraphicFormats.h"
#include "Graphics.h"

#include <cstdint>
#include <string>
#include <string_view>

enum class TFitMode {
  AsIs,     // the picture at its own size, drawn as DrawIntoWorkBitmap draws it
  Contain,  // the whole picture, as large as fits, proportions kept, centred on Background
  Cover,    // the screen filled, proportions kept, the overflow cut (Crop says where)
  Stretch,  // the whole picture on the whole screen, proportions not kept
};

// Which part of a covered picture stays: Top and Bottom where it overflows the screen
// vertically, Left and Right where it overflows horizontally; the centre otherwise.
enum class TCropAnchor { Centre, Top, Bottom, Left, Right };

// FromExif turns and mirrors as the picture's EXIF orientation asks (ExifOrientation in
// Exif.h); a picture without one stays as stored. The others ignore EXIF.
enum class TTurn { FromExif, None, Cw90, Ccw90, Half };

struct TFitOptions {
  TFitMode Mode = TFitMode::AsIs;
  TCropAnchor Crop = TCropAnchor::Centre;
  TTurn Turn = TTurn::FromExif;
  std::uint8_t Background[3] = {0, 0, 0};  // red, green, blue: Contain's bands
};

// The picture object for Path's extension in Mode: in AsIs the platform's registry
// (GraphicKindOfFile: ".bmp" and ".jpg" only); in every other mode also ".jpeg", ".jpe" and
// ".png" (AnyPictureKindOfFile). Letter case does not matter. None: refused.
TGraphicKind FitPictureKindOf(std::string_view Path, TFitMode Mode);

// The EXIF orientation (1 to 8) that a turn amounts to; FromExif gives ExifOrientation itself,
// or 1 where it is not 1 to 8.
int OrientationOfTurn(TTurn Turn, int ExifOrientation);

// Makes Work a 24-bit kFrameWidth × kFrameHeight frame of Source fitted as Options say (in
// AsIs it is DrawIntoWorkBitmap, unturned), turned to Orientation (EXIF's 1 to 8; any
// other value is taken as 1). Scaled with stb_image_resize in sRGB space: Mitchell's filter
// where the picture shrinks (smooth, without the ringing of sharper filters, and its support
// grows with the reduction, so every source pixel counts however large the picture is),
// Catmull-Rom where it grows or keeps its size (sharp, still smooth). A kept part that already
// has the size it gets is copied unfiltered. The result is the same byte for byte on every
// system. Besides Source and Work it needs one frame's worth of memory (the scaled picture
// before it is turned into place) and stb's working rows, which grow with the picture's width
// and the reduction, not with its area: no other copy of the picture is made.
// Raises EInvalidGraphic for an empty Source.
void FitIntoWorkBitmap(TBitmap& Work, const TGraphic& Source, const TFitOptions& Options, int Orientation);

// The run's step: in AsIs DrawIntoWorkBitmap, with no regard to the turn; otherwise
// FitIntoWorkBitmap with the turn Options ask for, reading PictureFile's EXIF orientation
// when that is FromExif. The size warning is then due only in AsIs (SizeWarningDue).
void PictureIntoWorkBitmap(TBitmap& Work, const TGraphic& Source, const std::string& PictureFile,
                           const TFitOptions& Options);
