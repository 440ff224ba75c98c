#pragma once
// A restore package: a logo image or a backup of the phone's logo partition put back into an
// update package, so that the recovery writes those bytes, all of them, into the partition.
// It holds the template package's seven entries, "version.xml" (the version description with
// the software version "     restore") and "logo_new.img", and nothing else.
#include "RunPaths.h"

#include <string>

// "RESTORE_" + the source's file name without its extension + ".supk".
std::string RestorePackageName(const std::string& Source);

// Makes the restore package of Source in OutputFolder (ending in '/') and returns its path.
// Source must be a logo image or a backup that can go to the phone (InspectFile: WouldInstall);
// anything else is refused with a message, and so is a folder where another run is working
// (kRunBusyMessage). The working copy of the template, the backup's bytes as the logo image
// and the version description are written into Paths' working folder under the run's lock, zip
// -j replaces the two entries, and the package is checked and published as every package is:
// an earlier file of its name is replaced only by a complete, checked one. The working files
// are deleted on every way out. Raises the platform's errors (EFOpenError, EProgramError,
// EPackageError, ...) and EUnknownFile as they come.
std::string MakeRestorePackage(const RunPaths& Paths, const std::string& Source, const std::string& OutputFolder);
