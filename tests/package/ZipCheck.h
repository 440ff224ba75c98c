#pragma once
// libzip as the reference for packages on every system: the consistency check (ZIP_CHECKCONS),
// every entry read whole (its CRC-32 checked), and the files a working package is made of.
#include <map>
#include <string>
#include <vector>

// True when libzip opens the archive with its consistency check and reads every entry whole.
bool ZipIsConsistent(const std::string& Archive);
// Every entry's name and bytes; empty when the archive cannot be read whole.
std::map<std::string, std::string> ZipEntries(const std::string& Archive);
// Adds Files (names in Dir) to Archive under their names alone, replacing entries of the same
// name and keeping the others, as "zip -j" does; a missing Archive is made.
void ZipJunkPaths(const std::string& Dir, const std::string& Archive, const std::vector<std::string>& Files);
// Replaces the entry Name of Archive with Bytes (adds it where there is none), or deletes it;
// every other entry stays as it is.
void ZipPut(const std::string& Archive, const std::string& Name, const std::string& Bytes);
void ZipDelete(const std::string& Archive, const std::string& Name);
