#include "RunPaths.h"

#include "Compress.h"
#include "Exceptions.h"
#include "SysUtils.h"

#include <cerrno>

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
  // The exclusive create takes flock without waiting; the lock goes with the descriptor, so
  // it ends with the stream on every way out of the run, and with the process if it dies.
  try {
    return std::make_unique<TFileStream>(Paths.RunLock, fmCreate);
  } catch (const EFCreateError& E) {
    if (E.ErrorCode() == EWOULDBLOCK) return nullptr;
    throw;
  }
}
