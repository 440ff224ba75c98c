#pragma once
// The user's own folders, for a program that cannot write beside itself (installed for all
// users, or started from a read-only share). Each system backend implements them.
#include <string>

// The folder where the user keeps the files programs make for them, without a trailing '/':
// $XDG_DATA_HOME (by default ~/.local/share) on Linux, Documents on Windows. Raises EOSError
// with the system's reason when the system names no such folder.
std::string UserFilesFolder();
// The folder for a program's working files on this machine, without a trailing '/':
// $XDG_CACHE_HOME (by default ~/.cache) on Linux, the local application data on Windows.
// Raises EOSError with the system's reason when the system names no such folder.
std::string UserWorkFolder();
// Path as the system's own programs show it and take it ('\' between the parts on Windows).
std::string SystemPathOf(const std::string& Path);
