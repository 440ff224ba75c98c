#include "RunPaths.h"

#include "Compress.h"
#include "Exceptions.h"
#include "SysUtils.h"

RunPaths::RunPaths(std::string Base, const std::string& PickedFile)
    : BasePath(std::move(Base)),
      WorkDir(BasePath + "temp"),
      ZipProgram(BasePath + "temp/zip.exe"),
      GzipProgram(BasePath + "temp/gzip.exe"),
      PictureCopy(BasePath + "temp/YuanTu" + ExtractFileExt(PickedFile)),
      RawFrame(BasePath + "temp/temp" + ExtractFileName(PictureCopy)),
      CompressedFrame(CompressedFramePath(RawFrame)),
      VersionDescription(BasePath + "temp/version.xml"),
      LogoImage(BasePath + "temp/logo_new.img"),
      WorkingPackage(BasePath + "temp/tempSupk.zip"),
      RunLock(BasePath + "temp/run.lock") {}

std::string RunPaths::ReadmeCopy(const std::string& Label) const { return BasePath + "temp/" + Label + ".txt"; }

std::string RunPaths::UpdatePackage(const std::string& OutputName) const { return BasePath + OutputName; }

std::unique_ptr<TFileStream> LockRun(const RunPaths& Paths) {
  // The exclusive create takes the file for this run alone without waiting (flock; no sharing
  // on Windows); the lock goes with the open file, so it ends with the stream on every way out
  // of the run, and with the process if it dies.
  try {
    return std::make_unique<TFileStream>(Paths.RunLock, fmCreate);
  } catch (const EFCreateError& E) {
    if (IsSharingViolation(E.ErrorCode())) return nullptr;
    throw;
  }
}
