#include "Run.h"

#include "Assembly.h"
#include "Capacity.h"
#include "Classes.h"
#include "Compress.h"
#include "LogoImage.h"
#include "OutputName.h"
#include "SysUtils.h"

TRunResult GeneratePackage(const RunPaths& Paths, const std::string& PickedFile, const TCapacityButtons& Buttons,
                           const TRunPictures& Pictures, TRunHost& Host) {
  TRunResult Result;
  if (!DirectoryExists(Paths.WorkDir)) ForceDirectories(Paths.WorkDir);
  // Two runs in one folder would write into each other's working files.
  const std::unique_ptr<TFileStream> Lock = LockRun(Paths);
  if (!Lock) {
    Host.Tell({TRunNote::Busy, std::string(kRunBusyMessage)});
    return Result;
  }
  const std::string NameBase = OutputNameBase(ExtractFileName(PickedFile));
  CopyFileA(PickedFile, Paths.PictureCopy, false);

  // The extension alone picks the picture object; the content is read by it, once.
  const TPictureKind Kind = PictureKindOf(Paths.PictureCopy);
  if (Kind == TPictureKind::Refused) {
    Host.Tell({TRunNote::WrongFormat, std::string(kWrongFormatMessage)});
    return Result;
  }
  Host.PictureKindChosen(Kind);
  TGraphic& Source = Kind == TPictureKind::Bmp ? static_cast<TGraphic&>(Pictures.SourceBitmap) : Pictures.Jpeg;
  Source.LoadFromFile(Paths.PictureCopy);
  Host.PictureRead(Kind, Source);
  DrawIntoWorkBitmap(Pictures.WorkBitmap, Source);
  if (SizeWarningDue(Pictures.WorkBitmap.Width(), Pictures.WorkBitmap.Height()))
    Host.Tell({TRunNote::WrongSize, std::string(kWrongSizeMessage)});
  SaveRgb565(Pictures.WorkBitmap, Paths.RawFrame, Pictures.RowBuffer, Pictures.ScanPtr, Pictures.RowPtr);

  std::unique_ptr<TFileStream> Compressed = CompressFrame(Paths.GzipProgram, Paths.RawFrame);
  const std::int64_t L = Compressed->Size();
  const TCapacityChoice Choice = ChooseCapacity(Buttons.Auto, Buttons.Rb256, Buttons.Rb160, L);
  if (!Choice.Accepted) {
    Host.Tell({TRunNote::TooLarge, TooLargeMessage(Choice.Capacity.PayloadLimit, L), Choice.Capacity.PayloadLimit, L});
    Compressed.reset();
    DeleteFile(Paths.PictureCopy);
    DeleteFile(Paths.CompressedFrame);
    return Result;
  }
  Result.CapacityLabel = Choice.Capacity.Label;
  Result.OutputName = OutputName(NameBase, Result.CapacityLabel);
  if (!Host.ClaimOutputName(Result.OutputName)) return Result;

  const std::string& Label = Result.CapacityLabel;
  WriteVersionAndReadme(Paths, Choice.Capacity.PayloadLimit, Label);
  {
    TResourceStream Base("logo_new", "file");
    WriteLogoImage(Base, *Compressed, Choice.Capacity, Paths.LogoImage);
  }
  Compressed.reset();
  FillWorkingPackage(Paths, Label);
  Result.UpdatePackage = Paths.UpdatePackage(Result.OutputName);
  PublishPackage(Paths, Result.UpdatePackage, Label);
  DeleteWorkingFiles(Paths, Label);
  Result.Made = true;
  return Result;
}
