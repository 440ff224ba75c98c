#include "RunPaths.h"

#include "Compress.h"
#include "Exceptions.h"
#include "SysUtils.h"

RunPaths::RunPaths(std::string Base, const std::string& PickedFile) : RunPaths(Base, Base, PickedFile) {}

RunPaths::RunPaths(std::string Base, std::string WorkBase, const std::string& PickedFile)
    : BasePath(std::move(Base)),
      WorkDir(WorkBase + "temp"),
      ZipProgram(WorkDir + "/zip.exe"),
      GzipProgram(WorkDir + "/gzip.exe"),
      PictureCopy(WorkDir + "/YuanTu" + ExtractFileExt(PickedFile)),
      RawFrame(WorkDir + "/temp" + ExtractFileName(PictureCopy)),
      CompressedFrame(CompressedFramePath(RawFrame)),
      VersionDescription(WorkDir + "/version.xml"),
      LogoImage(WorkDir + "/logo_new.img"),
      WorkingPackage(WorkDir + "/tempSupk.zip"),
      RunLock(WorkDir + "/run.lock") {}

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
