#include "picture.h"

#include <vector>

#include "Classes.h"
#include "Exceptions.h"
#include "Fit.h"
#include "PictureIntake.h"
#include "Rgb565.h"
#include "fuzz_check.h"

void FuzzPictureIntake(TGraphic& Picture, const std::uint8_t* Data, std::size_t Size) {
  TBytesStream Stream(std::vector<std::uint8_t>(Data, Data + Size));
  try {
    Picture.LoadFromStream(Stream);
  } catch (const EInvalidGraphic&) {
    FUZZ_CHECK(Picture.Empty());  // a refused picture leaves the object as it was
    return;
  } catch (const EStreamError&) {
    FUZZ_CHECK(Picture.Empty());
    return;
  }
  const int Width = Picture.Width(), Height = Picture.Height();
  FUZZ_CHECK(Width > 0 && Height > 0 && Width <= kMaxPictureSide && Height <= kMaxPictureSide);

  TBitmap Work;
  DrawIntoWorkBitmap(Work, Picture);
  FUZZ_CHECK(Work.Width() == Width && Work.Height() == Height && Work.PixelFormat() == pf24bit);
  std::vector<std::uint16_t> Row(static_cast<std::size_t>(Width));
  unsigned Sum = 0;
  for (int Y = 0; Y < Height; ++Y) {
    const std::uint8_t* Scan = Work.ScanLine(Y);
    for (int X = 0; X < Width; ++X, Scan += 3) Row[static_cast<std::size_t>(X)] = Rgb565Word(Scan[0], Scan[1], Scan[2]);
    Sum += Row.front() + Row.back();  // keeps the conversion from being optimised away
  }
  (void)Sum;

  // Fitted to the screen, in a mode and turn the input picks: every size and turn must give
  // a whole frame.
  TFitOptions Options;
  Options.Mode = static_cast<TFitMode>(1 + Size % 3);
  Options.Crop = static_cast<TCropAnchor>(Size / 3 % 5);
  TBitmap Frame;
  FitIntoWorkBitmap(Frame, Picture, Options, static_cast<int>(Size / 15 % 9));
  FUZZ_CHECK(Frame.Width() == kFrameWidth && Frame.Height() == kFrameHeight && Frame.PixelFormat() == pf24bit);
}
