#include "RunPaths.h"

#include "Compress.h"
#include "Exceptions.h"
#include "SysUtils.h"

RunPaths::RunPaths(std::string Base, const std::string& PickedFile) : RunPaths(Base, Base, PickedFile) {}

RunPaths::RunPaths(std::string Base, std::string WorkBase, const std::string& PickedFile)
    : BasePath(std::move(Base)),
      WorkDir(WorkBase + "temp"),
      ZipProgram(WorkBase + "temp/zip.exe"),
      GzipProgram(WorkBase + "temp/gzip.exe"),
      PictureCopy(WorkBase + "temp/YuanTu" + ExtractFileExt(PickedFile)),
      RawFrame(WorkBase + "temp/temp" + ExtractFileName(PictureCopy)),
      CompressedFrame(CompressedFramePath(RawFrame)),
      VersionDescription(WorkBase + "temp/version.xml"),
      LogoImage(WorkBase + "temp/logo_new.img"),
      WorkingPackage(WorkBase + "temp/tempSupk.zip"),
      RunLock(WorkBase + "temp/run.lock") {}

std::string RunPaths::ReadmeCopy(const std::string& Label) const { return WorkDir + "/" + Label + ".txt"; }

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
