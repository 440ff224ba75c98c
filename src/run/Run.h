#pragma once
// One generation run without a window: from the picked file to the published update package.
// The window (src/app/) and u830pack (src/cli/) call GeneratePackage; what differs between
// them goes through TRunHost (how a message is told, the preview) and the arguments (the
// capacity buttons, the paths, the picture objects).
#include "Dither.h"
#include "Fit.h"
#include "Graphics.h"
#include "Jpeg.h"
#include "PictureIntake.h"
#include "Rgb565.h"
#include "RunPaths.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

// What the run tells the user; Text is the window's box text, the rest lets a caller say it
// in another language.
struct TRunNote {
  enum TKind { WrongFormat, WrongSize, TooLarge, Busy };
  TKind Kind;
  std::string Text;
  std::int64_t PayloadLimit = 0;    // TooLarge: the largest allowed capacity's limit
  std::int64_t CompressedSize = 0;  // TooLarge: the compressed frame's size
};

class TRunHost {
public:
  virtual ~TRunHost() = default;
  // A refusal (the run ends after it) or the size warning (the run goes on).
  virtual void Tell(const TRunNote& Note) = 0;
  // The picture object for the picture's kind is chosen, before it reads the picture.
  virtual void PictureKindChosen(TPictureKind) {}
  // The picture object has read the picture.
  virtual void PictureRead(TPictureKind, const TGraphic&) {}
  // The output name is known (UTF-8, no directory): false refuses the run before the package
  // is assembled (no message is told; the host tells its own). The window takes every name.
  virtual bool ClaimOutputName(const std::string&) { return true; }
};

// The checked states of the capacity radio buttons that the choice reads (rb128 never is).
struct TCapacityButtons {
  bool Auto = true;
  bool Rb256 = false;
  bool Rb160 = false;
};

// The picture objects a run draws with; the window keeps them from run to run.
struct TRunPictures {
  TBitmap& SourceBitmap;
  TJPEGImage& Jpeg;
  TBitmap& WorkBitmap;
  TRowBuffer& RowBuffer;
  std::uint8_t*& ScanPtr;
  std::uint16_t*& RowPtr;
};

// The picture objects of their own, for a caller without a window.
class TOwnRunPictures {
public:
  TRunPictures Pictures() { return {FSource, FJpeg, FWork, FRowBuffer, FScanPtr, FRowPtr}; }

private:
  TBitmap FSource;
  TJPEGImage FJpeg;
  TBitmap FWork;
  TRowBuffer FRowBuffer{};
  std::uint8_t* FScanPtr = nullptr;
  std::uint16_t* FRowPtr = nullptr;
};

// How the picture becomes the frame. Every default is the design's run, byte for byte: the
// picture as it is (the extension test, the size warning), no dither and no reduction.
struct TFrameOptions {
  TFitOptions Fit;
  TDither Dither = TDither::None;
  // A compressed frame too large for the largest capacity the buttons allow loses just enough
  // detail to fit it (ReduceToFit); one that cannot fit even then is refused as too large.
  bool MakeItFit = false;
};

struct TRunResult {
  bool Made = false;                // false: refused (told through the host, or a name not claimed)
  std::string OutputName;           // UTF-8, no directory; empty before the capacity is known
  std::string CapacityLabel;        // "128K", "160K" or "256K"; empty before the capacity is known
  std::string UpdatePackage;        // the package's path when Made
  std::int64_t CompressedSize = 0;  // the real gzip's size of the frame packaged
  int ReduceStrength = 0;           // 0: the frame as made; more: "make it fit" reduced it
  double Psnr = std::numeric_limits<double>::infinity();  // of the reduced frame against the unreduced
};

// The run from the working directory on: makes it if missing, takes its lock (Busy when
// another run holds it), copies PickedFile in, reads and draws the picture, writes the raw
// frame, runs gzip, chooses the capacity (TooLarge refuses), writes the version description,
// the readme and the logo image, runs zip, publishes the checked package at
// Paths.UpdatePackage and deletes the working files. Refusals come back as Made false, after
// the host has told them; the platform's exceptions end the run and pass out, leaving the
// working files that exist (the lock and the streams are released on every path).
//
// Options other than the defaults: outside the as-is mode the picture may also be a PNG or
// named ".jpeg" or ".jpe", is fitted to the screen (no size warning), and the frame is made
// with the dither asked for; MakeItFit reduces it as TFrameOptions says.
TRunResult GeneratePackage(const RunPaths& Paths, const std::string& PickedFile, const TCapacityButtons& Buttons,
                           const TRunPictures& Pictures, TRunHost& Host, const TFrameOptions& Options = {});

// What the phone will show for a picture, before any package exists.
struct TPreview {
  bool Made = false;                // false: refused, told through the host
  std::unique_ptr<TBitmap> Phone;   // the frame's words widened to 24 bits, at 1:1
  std::int64_t CompressedSize = 0;  // the real gzip's size: the size the run gets
  bool Fits = false;                // a capacity the buttons allow takes it
  std::string CapacityLabel;        // Fits: the capacity the run will choose
  std::int64_t PayloadLimit = 0;    // Fits: that capacity's limit; else the limit it misses
  int ReduceStrength = 0;           // as in TRunResult
  double Psnr = std::numeric_limits<double>::infinity();
};

// The run's steps up to the capacity choice, with the same files, the same gzip and the same
// lock, and nothing published: the working files it made are deleted again. Refusals other
// than too large (which the preview reports in Fits) are told through the host; the
// platform's exceptions pass out.
TPreview PreviewPicture(const RunPaths& Paths, const std::string& PickedFile, const TCapacityButtons& Buttons,
                        const TRunPictures& Pictures, TRunHost& Host, const TFrameOptions& Options = {});
