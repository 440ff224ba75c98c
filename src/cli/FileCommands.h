#pragma once
// u830pack's commands on a package, a logo image or a backup of the phone's logo partition:
// info (what the window's "open" shows), extract (the slots' pictures) and restore (the
// restore package). Results go to stdout, messages to stderr one line each, prefixed by the
// file; each returns the exit status (Batch.h).
#include "Messages.h"

#include <string>
#include <vector>

// Tells what each file holds, as text or (Json) as one JSON array with an object per file.
// A file that is none of the three kinds, or cannot be read, gets a message and status 2;
// the others are still told. So does one that would not install (or, a logo image or a
// backup, could not go to the phone): each of its problems is a message too.
int InfoFiles(const std::vector<std::string>& Files, bool Json, TLanguage Language);

// Saves the picture of every decoded slot of File into OutDir (ending in '/', made when
// missing) as a BMP and a PNG (SlotPictureName), printing their paths. A slot without a
// picture gets a message and status 2, as does a file without slots.
int ExtractSlots(const std::string& File, const std::string& OutDir, TLanguage Language);

// Makes the restore package of Backup (a logo image or a backup) in OutDir (ending in '/',
// made when missing), its working files in a folder of its own under the user's cache folder,
// and prints its path. A file that cannot go to the phone is refused with status 2.
int RestoreBackup(const std::string& Backup, const std::string& OutDir, TLanguage Language);
