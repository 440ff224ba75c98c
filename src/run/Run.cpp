#include "Run.h"

#include "Assembly.h"
#include "Capacity.h"
#include "Classes.h"
#include "Compress.h"
#include "LogoImage.h"
#include "OutputName.h"
#include "PhoneView.h"
#include "Reduce.h"
#include "SysUtils.h"
#include "Trace.h"

#include <exception>
#include <functional>
#include <optional>

namespace {

bool IsDesignFrame(const TFrameOptions& Options) { return Options.Dither == TDither::None && !Options.MakeItFit; }

TPictureKind KindOf(const std::string& PictureCopy, TFitMode Mode) {
  if (Mode == TFitMode::AsIs) return PictureKindOf(PictureCopy);
  switch (FitPictureKindOf(PictureCopy, Mode)) {
    case TGraphicKind::Bitmap: return TPictureKind::Bmp;
    case TGraphicKind::Jpeg: return TPictureKind::Jpeg;
    case TGraphicKind::Png: return TPictureKind::Png;
    case TGraphicKind::None: break;
  }
  return TPictureKind::Refused;
}

// The run up to the capacity choice: the picture read, drawn or fitted, its frame written and
// compressed by gzip, reduced where "make it fit" asks.
struct TFrameStep {
  std::unique_ptr<TFileStream> Compressed;  // held open, exclusive, from gzip's end on
  bool Checked = false;                     // Compressed has passed gzip's check
  std::int64_t L = 0;
  TCapacityChoice Choice{false, kCapacity128K};
  std::vector<std::uint16_t> Words;  // the frame written, where it was made as words
  int Width = 0, Height = 0;
  int Strength = 0;
  double Psnr = std::numeric_limits<double>::infinity();
};

// gzip on the raw frame, with Beside done meanwhile; gzip's failure comes first, as its step
// comes first in the run.
std::unique_ptr<TFileStream> GzipBeside(const RunPaths& Paths, const std::function<void()>& Beside) {
  const std::unique_ptr<TStartedProgram> Gzip = StartGzip(Paths.GzipProgram, Paths.RawFrame);
  std::exception_ptr BesideError;
  if (Beside) {
    try {
      Beside();
    } catch (...) {
      BesideError = std::current_exception();
    }
  }
  std::unique_ptr<TFileStream> Compressed = FinishGzip(*Gzip, Paths.RawFrame);
  if (BesideError) std::rethrow_exception(BesideError);
  return Compressed;
}

// Empty when the picture's kind is refused (told through the host). WhileGzipRuns, when set,
// is done while the first gzip runs, and gzip's check is then left to the caller (Checked
// false) unless the frame is reduced.
std::optional<TFrameStep> MakeFrame(const RunPaths& Paths, const TCapacityButtons& Buttons,
                                    const TRunPictures& Pictures, TRunHost& Host, const TFrameOptions& Options,
                                    bool WantWords, const std::function<void()>& WhileGzipRuns = {}) {
  // The extension alone picks the picture object; the content is read by it, once.
  const TPictureKind Kind = KindOf(Paths.PictureCopy, Options.Fit.Mode);
  if (Kind == TPictureKind::Refused) {
    Host.Tell({TRunNote::WrongFormat, std::string(kWrongFormatMessage)});
    return std::nullopt;
  }
  Host.PictureKindChosen(Kind);
  std::unique_ptr<TGraphic> OwnPicture;
  TGraphic* Source = nullptr;
  switch (Kind) {
    case TPictureKind::Bmp: Source = &Pictures.SourceBitmap; break;
    case TPictureKind::Jpeg: Source = &Pictures.Jpeg; break;
    default:
      OwnPicture = NewGraphic(TGraphicKind::Png);
      Source = OwnPicture.get();
      break;
  }
  Source->LoadFromFile(Paths.PictureCopy);
  TraceStep("picture read");
  Host.PictureRead(Kind, *Source);
  TBitmap& Work = Pictures.WorkBitmap;
  PictureIntoWorkBitmap(Work, *Source, Paths.PictureCopy, Options.Fit);
  if (Options.Fit.Mode == TFitMode::AsIs && SizeWarningDue(Work.Width(), Work.Height()))
    Host.Tell({TRunNote::WrongSize, std::string(kWrongSizeMessage)});

  TFrameStep Step;
  Step.Width = Work.Width();
  Step.Height = Work.Height();
  if (IsDesignFrame(Options) && !WantWords) {
    SaveRgb565(Work, Paths.RawFrame, Pictures.RowBuffer, Pictures.ScanPtr, Pictures.RowPtr);
  } else {
    Step.Words = MakeFrameWords(Work, Options.Dither);
    WriteFrameWords(Step.Words, Step.Width, Step.Height, Paths.RawFrame);
  }
  TraceStep("frame written");
  Step.Compressed = GzipBeside(Paths, WhileGzipRuns);
  Step.L = Step.Compressed->Size();

  // The largest capacity the buttons allow is the one a frame of any size is refused with.
  const std::int64_t Limit =
      ChooseCapacity(Buttons.Auto, Buttons.Rb256, Buttons.Rb160, std::numeric_limits<std::int64_t>::max())
          .Capacity.PayloadLimit;
  const bool Reducing = Options.MakeItFit && Step.L >= Limit;
  if (!WhileGzipRuns || Reducing) {
    CheckCompressedFrame(*Step.Compressed, Paths.CompressedFrame, Paths.RawFrame);
    Step.Checked = true;
  }
  if (Reducing) {
    const std::vector<std::uint16_t> Unreduced = Step.Words;
    const std::int64_t UnreducedL = Step.L;
    const std::string StoredName = ExtractFileName(Paths.RawFrame);
    int MinStrength = 0;
    for (;;) {
      // The real gzip's size steers the first round only; later rounds start past the last.
      TReduction R = ReduceToFit(Unreduced, Step.Width, Step.Height, Limit, StoredName, MinStrength,
                                 MinStrength == 0 ? UnreducedL : 0);
      // Past the strongest reduction the frame stays as made and is refused with its own size.
      if (!R.Fits) break;
      Step.Compressed.reset();
      WriteFrameWords(R.Words, Step.Width, Step.Height, Paths.RawFrame);
      Step.Compressed = CompressFrame(Paths.GzipProgram, Paths.RawFrame);
      Step.L = Step.Compressed->Size();
      Step.Words = std::move(R.Words);
      Step.Strength = R.Strength;
      Step.Psnr = R.Psnr;
      // The estimate is zlib's; gzip's own blocks may come out a little larger: one step more.
      if (Step.L < Limit || R.Strength >= kMaxReduceStrength) break;
      MinStrength = R.Strength + 1;
    }
    if (Step.L >= Limit && Step.Strength > 0) {
      // Not even the strongest reduction fits: the refusal names the frame as the picture gave
      // it, and leaves that raw frame behind; the compressed frame goes with the refusal.
      WriteFrameWords(Unreduced, Step.Width, Step.Height, Paths.RawFrame);
      Step.L = UnreducedL;
      Step.Words = Unreduced;
      Step.Strength = 0;
      Step.Psnr = std::numeric_limits<double>::infinity();
    }
  }
  Step.Choice = ChooseCapacity(Buttons.Auto, Buttons.Rb256, Buttons.Rb160, Step.L);
  return Step;
}

// The lock on the working directory, made first if missing; null (told) when another run has it.
std::unique_ptr<TFileStream> TakeWorkDir(const RunPaths& Paths, TRunHost& Host) {
  if (!DirectoryExists(Paths.WorkDir)) ForceDirectories(Paths.WorkDir);
  // Two runs in one folder would write into each other's working files.
  std::unique_ptr<TFileStream> Lock = LockRun(Paths);
  if (!Lock) Host.Tell({TRunNote::Busy, std::string(kRunBusyMessage)});
  return Lock;
}

}  // namespace

TRunResult GeneratePackage(const RunPaths& Paths, const std::string& PickedFile, const TCapacityButtons& Buttons,
                           const TRunPictures& Pictures, TRunHost& Host, const TFrameOptions& Options) {
  TRunResult Result;
  const std::unique_ptr<TFileStream> Lock = TakeWorkDir(Paths, Host);
  if (!Lock) return Result;
  TraceStep("run started");
  const std::string NameBase = OutputNameBase(ExtractFileName(PickedFile));
  CopyFileA(PickedFile, Paths.PictureCopy, false);
  TraceStep("picture copied");

  // The template package's working copy does not depend on the capacity: it is written while
  // gzip runs, and goes again wherever the run ends before zip, so that those ends leave what
  // they always left.
  bool TemplateWritten = false;
  const auto WriteTemplate = [&] {
    WriteTemplatePackage(Paths);
    TemplateWritten = true;
  };
  const auto DropTemplate = [&] {
    if (TemplateWritten) DeleteFile(Paths.WorkingPackage);
  };
  std::optional<TFrameStep> Step;
  try {
    Step = MakeFrame(Paths, Buttons, Pictures, Host, Options, false, WriteTemplate);
    // A refused frame is checked first: gzip's fault is the one to tell, not the size.
    if (Step && !Step->Choice.Accepted && !Step->Checked)
      CheckCompressedFrame(*Step->Compressed, Paths.CompressedFrame, Paths.RawFrame);
  } catch (...) {
    DropTemplate();
    throw;
  }
  if (!Step) return Result;
  const std::int64_t L = Step->L;
  const TCapacityChoice& Choice = Step->Choice;
  if (!Choice.Accepted) {
    Host.Tell({TRunNote::TooLarge, TooLargeMessage(Choice.Capacity.PayloadLimit, L), Choice.Capacity.PayloadLimit, L});
    Step->Compressed.reset();
    DeleteFile(Paths.PictureCopy);
    DeleteFile(Paths.CompressedFrame);
    DropTemplate();
    return Result;
  }
  Result.CompressedSize = L;
  Result.ReduceStrength = Step->Strength;
  Result.Psnr = Step->Psnr;
  Result.CapacityLabel = Choice.Capacity.Label;
  Result.OutputName = OutputName(NameBase, Result.CapacityLabel);
  if (!Host.ClaimOutputName(Result.OutputName)) {
    DropTemplate();
    return Result;
  }

  const std::string& Label = Result.CapacityLabel;
  WriteVersionAndReadme(Paths, Choice.Capacity.PayloadLimit, Label);
  // The compressed frame is read once: the logo image and gzip's check take it from memory.
  std::vector<std::uint8_t> FrameBytes(static_cast<std::size_t>(L));
  Step->Compressed->SetPosition(0);
  Step->Compressed->ReadBuffer(FrameBytes.data(), L);
  TBytesStream Frame(std::move(FrameBytes));
  {
    TResourceStream Base("logo_new", "file");
    WriteLogoImage(Base, Frame, Choice.Capacity, Paths.LogoImage);
  }
  TraceStep("logo image written");
  Step->Compressed.reset();
  // gzip's check, where it is still due, runs while zip fills the package: the package is
  // published only after both, and gzip's fault is told first.
  const std::unique_ptr<TStartedProgram> Zip = StartAddingToWorkingPackage(Paths, Label);
  if (!Step->Checked) {
    try {
      CheckCompressedFrame(Frame, Paths.CompressedFrame, Paths.RawFrame);
      TraceStep("gzip output checked");
    } catch (...) {
      // zip is let finish rather than killed, so that it leaves no temporary file of its own.
      try {
        Zip->Wait();
      } catch (const Exception&) {
      }
      throw;
    }
  }
  Zip->Wait();
  TraceStep("zip ended");
  Result.UpdatePackage = Paths.UpdatePackage(Result.OutputName);
  PublishPackage(Paths, Result.UpdatePackage, Label);
  DeleteWorkingFiles(Paths, Label);
  TraceStep("working files deleted");
  Result.Made = true;
  return Result;
}

TPreview PreviewPicture(const RunPaths& Paths, const std::string& PickedFile, const TCapacityButtons& Buttons,
                        const TRunPictures& Pictures, TRunHost& Host, const TFrameOptions& Options) {
  TPreview Preview;
  const std::unique_ptr<TFileStream> Lock = TakeWorkDir(Paths, Host);
  if (!Lock) return Preview;
  // The files the preview makes go again on every way out; the run makes its own.
  struct TCleanUp {
    const RunPaths& P;
    ~TCleanUp() {
      DeleteFile(P.CompressedFrame);
      DeleteFile(P.RawFrame);
      DeleteFile(P.PictureCopy);
    }
  } CleanUp{Paths};
  CopyFileA(PickedFile, Paths.PictureCopy, false);
  std::optional<TFrameStep> Step = MakeFrame(Paths, Buttons, Pictures, Host, Options, true);
  if (!Step) return Preview;
  Step->Compressed.reset();
  Preview.Phone = PhoneView(Step->Words, Step->Width, Step->Height);
  Preview.CompressedSize = Step->L;
  Preview.Fits = Step->Choice.Accepted;
  Preview.CapacityLabel = Step->Choice.Accepted ? std::string(Step->Choice.Capacity.Label) : std::string();
  Preview.PayloadLimit = Step->Choice.Capacity.PayloadLimit;
  Preview.ReduceStrength = Step->Strength;
  Preview.Psnr = Step->Psnr;
  Preview.Made = true;
  return Preview;
}
