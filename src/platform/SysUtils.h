#pragma once
// File-system services in the manner of the VCL and Win32; each system backend implements
// them (posix/SysUtils.cpp). The file-name functions come along, as in the VCL's SysUtils.
#include "FileNames.h"

#include <string>

bool FileExists(const std::string& FileName);
bool DirectoryExists(const std::string& Dir);
// Creates Dir with any missing parents; false when it does not exist afterwards.
bool ForceDirectories(const std::string& Dir);
bool SetCurrentDir(const std::string& Dir);
std::string GetCurrentDir();
// Gives the file execute permission (rwxr-xr-x); false on failure.
bool SetExecutable(const std::string& FileName);
// True when the file may be run as it is (on Windows, any file that exists).
bool FileIsExecutable(const std::string& FileName);
// False when the file could not be deleted (a missing file included).
bool DeleteFile(const std::string& FileName);

// Copies ExistingFileName over NewFileName, replacing it (FailIfExists false). Unlike the
// Win32 call, a failure raises: EFOpenError for the source (also, at once, for a folder, pipe,
// device or socket), EFCreateError for the target, EWriteError naming the target and the
// system's reason for a write the disk refuses; the source is never truncated by copying a
// file onto itself.
void CopyFileA(const std::string& ExistingFileName, const std::string& NewFileName, bool FailIfExists);
// Atomic replace of NewName by OldName (same file system); raises EOSError naming both.
void RenameFile(const std::string& OldName, const std::string& NewName);

// The full path of the running program file.
std::string ApplicationExeName();
// The system's code for why the last system call of this thread failed (errno; GetLastError
// on Windows), for the exceptions that name the reason.
int GetLastOSError();
// True for the code of an exclusive open refused because another holder has the file: the
// run lock held by another run.
bool IsSharingViolation(int ErrorCode);

// The running program's process number, for names that must differ between two copies.
unsigned CurrentProcessId();
