/*
 * Decides where the program keeps its packages and working files. The program directory is used
 * when a probe file can be created in it. Otherwise the program's folder inside the user's files
 * folder and working folder is used, created when missing.
 */
#include "ProgramFolders.h"

#include "Classes.h"
#include "Exceptions.h"
#include "SysUtils.h"
#include "UserFolders.h"

bool CanCreateFileIn(const std::string& Dir) {
  // Named after the process, so that two copies starting at once never remove each other's.
  const std::string Probe = Dir + ".u830logo-write-test-" + std::to_string(CurrentProcessId());
  try {
    // The stream closes at the end of this scope, before the delete below. A failure to create it
    // counts as no write access.
    const TFileStream Test(Probe, fmCreate);
  } catch (const Exception&) {
    return false;
  }
  DeleteFile(Probe);
  return true;
}

TProgramFolders ChooseProgramFolders(const std::string& ProgramDir) {
  if (CanCreateFileIn(ProgramDir)) return {ProgramDir, ProgramDir, false};
  const std::string Name(kUserFolderName);
  TProgramFolders Folders{UserFilesFolder() + "/" + Name + "/", UserWorkFolder() + "/" + Name + "/", true};
  for (const std::string& Dir : {Folders.PackageDir, Folders.WorkBase})
    if (!ForceDirectories(Dir))
      throw EOSError("无法创建文件夹 \"" + SystemPathOf(Dir) + "\"。" + SysErrorMessage(GetLastOSError()));
  return Folders;
}
