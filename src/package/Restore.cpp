/*
 * Builds a restore package. The source is checked first. Then, under the run's lock, the version
 * description, the source's bytes and a copy of the embedded template are written to the working
 * folder, zip adds the two files, and the result is published. TWorkingFiles removes the working
 * files on the way out.
 */
#include "Restore.h"

#include "Assembly.h"
#include "Classes.h"
#include "Exceptions.h"
#include "FileNames.h"
#include "Inspect.h"
#include "Process.h"
#include "SysUtils.h"
#include "VersionDescription.h"

namespace {
// Deletes the restore's working files however the restore ends.
class TWorkingFiles {
public:
  explicit TWorkingFiles(const RunPaths& Paths) : FPaths(Paths) {}
  ~TWorkingFiles() {
    // Tries every working file, including ones not yet written, so a restore that stops early
    // leaves none behind.
    for (const std::string* F : {&FPaths.VersionDescription, &FPaths.LogoImage, &FPaths.WorkingPackage}) DeleteFile(*F);
  }
  TWorkingFiles(const TWorkingFiles&) = delete;
  TWorkingFiles& operator=(const TWorkingFiles&) = delete;

private:
  // Only a reference, so the RunPaths passed in must outlive this object, as Paths does in
  // MakeRestorePackage.
  const RunPaths& FPaths;
};
}  // namespace

std::string RestorePackageName(const std::string& Source) {
  return "RESTORE_" + ChangeFileExt(ExtractFileName(Source), "") + ".supk";
}

std::string MakeRestorePackage(const RunPaths& Paths, const std::string& Source, const std::string& OutputFolder) {
  // The bytes that pass the check are the bytes that go into the package.
  std::vector<std::uint8_t> Bytes = ReadInspectedFile(Source);
  const TInspection Found = InspectBytes(Bytes.data(), Bytes.size());
  if (Found.Kind == TInspection::Package)
    throw Exception("\"" + ExtractFileName(Source) + "\" 是升级包，不是第一屏镜像或备份，不能做成恢复包");
  if (!Found.WouldInstall) {
    std::string Why;
    // Each problem goes after the message on a line of its own, separated by carriage returns.
    for (const std::string& P : Found.Problems) Why += "\r" + P;
    throw Exception("\"" + ExtractFileName(Source) + "\" 不能做成恢复包，手机无法使用它：" + Why);
  }

  ForceDirectories(Paths.WorkDir);
  // Lock is declared before Cleanup, so the working files are deleted before the lock file is
  // released, and another run cannot start on them first.
  const std::unique_ptr<TFileStream> Lock = LockRun(Paths);
  if (!Lock) throw Exception(std::string(kRunBusyMessage));
  const TWorkingFiles Cleanup(Paths);
  const std::string Version = RestoreVersionDescription();
  TBytesStream(std::vector<std::uint8_t>(Version.begin(), Version.end())).SaveToFile(Paths.VersionDescription);
  TBytesStream(std::move(Bytes)).SaveToFile(Paths.LogoImage);
  TResourceStream("Supk", "file").SaveToFile(Paths.WorkingPackage);
  // -j stores the files without their folder, so they become the root entries version.xml and
  // logo_new.img.
  RunProgram(Paths.ZipProgram, {"-j", Paths.WorkingPackage, Paths.LogoImage, Paths.VersionDescription});
  const std::string Target = OutputFolder + RestorePackageName(Source);
  PublishRestorePackage(Paths, Target);
  return Target;
}
