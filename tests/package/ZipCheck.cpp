/*
 * Wraps libzip for the tests: each call opens the archive into a TZip, which discards it on any
 * early exit, then either reads every entry whole or changes entries and commits them with
 * zip_close. A write ends by releasing the pointer, since a successful zip_close has already freed
 * the archive and the deleter must not run on it again. On a failed close the archive stays owned,
 * so the throw discards it and leaves the file on disk as it was. Readers report any failure as
 * false or as an empty map rather than throwing.
 */
#include "ZipCheck.h"

#include "TestFiles.h"

#include <memory>
#include <stdexcept>
#include <zip.h>

namespace {
// Deleter for TZip: zip_discard frees the archive without writing any pending change.
struct TZipDiscard {
  void operator()(zip_t* Z) const { zip_discard(Z); }
};
using TZip = std::unique_ptr<zip_t, TZipDiscard>;

// The libzip error code is dropped, so callers see only a null TZip when the open fails.
TZip Open(const std::string& Archive, int Flags) {
  int Error = 0;
  return TZip(zip_open(U8String(U8Path(Archive)).c_str(), Flags, &Error));
}

// With Entries null the archive is only checked; otherwise every entry is stored by name. The
// first failing entry makes the whole read false.
bool ReadAll(zip_t* Z, std::map<std::string, std::string>* Entries) {
  const zip_int64_t Count = zip_get_num_entries(Z, 0);
  for (zip_int64_t I = 0; I < Count; ++I) {
    zip_stat_t St;
    if (zip_stat_index(Z, static_cast<zip_uint64_t>(I), 0, &St) != 0) return false;
    zip_file_t* F = zip_fopen_index(Z, static_cast<zip_uint64_t>(I), 0);
    if (!F) return false;
    // The buffer is sized from the entry's stated size, so a zip_fread that returns fewer bytes
    // fails the check at the comparison below.
    std::string Data(static_cast<std::size_t>(St.size), '\0');
    // An entry of size zero skips the first read and counts as 0 bytes got.
    const zip_int64_t Got = Data.empty() ? 0 : zip_fread(F, Data.data(), Data.size());
    char Extra = 0;
    const bool AtEnd = zip_fread(F, &Extra, 1) == 0;  // the CRC-32 is checked at the end
    zip_fclose(F);
    if (Got != static_cast<zip_int64_t>(Data.size()) || !AtEnd) return false;
    if (Entries) (*Entries)[St.name] = std::move(Data);
  }
  return true;
}
}  // namespace

bool ZipIsConsistent(const std::string& Archive) {
  // ZIP_CHECKCONS makes libzip test the archive's directory structure before any entry is read.
  const TZip Z = Open(Archive, ZIP_RDONLY | ZIP_CHECKCONS);
  return Z && ReadAll(Z.get(), nullptr);
}

std::map<std::string, std::string> ZipEntries(const std::string& Archive) {
  std::map<std::string, std::string> Entries;
  const TZip Z = Open(Archive, ZIP_RDONLY | ZIP_CHECKCONS);
  // Entries read before a failure are dropped, so a partly readable archive gives an empty map,
  // the same as a missing one.
  if (!Z || !ReadAll(Z.get(), &Entries)) return {};
  return Entries;
}

void ZipJunkPaths(const std::string& Dir, const std::string& Archive, const std::vector<std::string>& Files) {
  TZip Z = Open(Archive, ZIP_CREATE);
  if (!Z) throw std::runtime_error("libzip cannot open " + Archive);
  for (const std::string& Name : Files) {
    const std::string Path = Dir + Name;
    zip_source_t* Source = zip_source_file(Z.get(), U8String(U8Path(Path)).c_str(), 0, -1);
    // libzip owns the source only once zip_file_add succeeds, so a source it refused is freed here
    // before the throw.
    if (!Source || zip_file_add(Z.get(), Name.c_str(), Source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
      if (Source) zip_source_free(Source);
      throw std::runtime_error("libzip cannot add " + Path);
    }
  }
  if (zip_close(Z.get()) != 0) throw std::runtime_error("libzip cannot write " + Archive);
  static_cast<void>(Z.release());
}

void ZipPut(const std::string& Archive, const std::string& Name, const std::string& Bytes) {
  // No ZIP_CREATE, so a missing archive is an error here.
  TZip Z = Open(Archive, 0);
  if (!Z) throw std::runtime_error("libzip cannot open " + Archive);
  // libzip reads Bytes when the archive is written, below.
  zip_source_t* Source = zip_source_buffer(Z.get(), Bytes.data(), Bytes.size(), 0);
  if (!Source || zip_file_add(Z.get(), Name.c_str(), Source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
    if (Source) zip_source_free(Source);
    throw std::runtime_error("libzip cannot put " + Name);
  }
  // Bytes is still alive at this point, since the buffer source was made without taking ownership
  // of it.
  if (zip_close(Z.get()) != 0) throw std::runtime_error("libzip cannot write " + Archive);
  static_cast<void>(Z.release());
}

void ZipDelete(const std::string& Archive, const std::string& Name) {
  TZip Z = Open(Archive, 0);
  // Index is -1 both when the archive would not open and when Name is absent, and the || chain
  // never calls zip_delete with a null archive.
  const zip_int64_t Index = Z ? zip_name_locate(Z.get(), Name.c_str(), 0) : -1;
  if (Index < 0 || zip_delete(Z.get(), static_cast<zip_uint64_t>(Index)) != 0 || zip_close(Z.get()) != 0)
    throw std::runtime_error("libzip cannot delete " + Name + " from " + Archive);
  static_cast<void>(Z.release());
}
