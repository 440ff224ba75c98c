#pragma once
// Where the program keeps its files. A program in a folder of its own writes beside itself, as
// it always did; installed where the user cannot write (for all users, or started from a
// read-only share), it falls back on the user's own folders.
#include <string>
#include <string_view>

// The name of the program's folder among the user's folders.
inline constexpr std::string_view kUserFolderName = "u830logo";

struct TProgramFolders {
  std::string PackageDir;  // the update packages and the sample picture; ends in '/'
  std::string WorkBase;    // the working folder temp/ lies here; ends in '/'
  bool PerUser = false;    // the user's folders stand in for the program directory
};

// True when a file can be created in Dir: a probe file is made there and removed again.
// False, with nothing left behind, when the folder is missing, read-only or not ours to write.
bool CanCreateFileIn(const std::string& Dir);

// The program directory (ending in '/') for both when a file can be created in it; only then
// are the system's folder locations left unread. Otherwise the user's files folder and working
// folder, each with the program's folder in it, made here if missing. Raises EOSError when the
// system names no folder for the user.
TProgramFolders ChooseProgramFolders(const std::string& ProgramDir);
