#include "Assembly.h"

#include "Classes.h"
#include "Exceptions.h"
#include "LogoFormat.h"
#include "PackageArchive.h"
#include "Process.h"
#include "SysUtils.h"
#include "Trace.h"
#include "WholeInflate.h"

#include <algorithm>
#include <exception>
#include <future>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

EPackageError::EPackageError(const std::string& Package, const std::string& What)
    : Exception("生成的升级包 \"" + ExpandFileName(Package) + "\" 不完整：" + What) {}

namespace {
constexpr std::int64_t kVersionDescriptionSize = 248;
constexpr std::size_t kBlockSize = 64 * 1024;

// Package "" stands for the embedded template package, whose faults are the program's own.
const std::string kTemplate;

[[noreturn]] void Refuse(const std::string& Package, const std::string& What) {
  if (Package.empty()) throw Exception("程序自带的模板升级包 Supk 有误：" + What);
  throw EPackageError(Package, What);
}

std::vector<std::uint8_t> ReadFile(const std::string& Path);

// A package's bytes, as read whole from its file; Archive() is null when libzip cannot open it.
class TPackageFile : public TArchiveInMemory {
public:
  TPackageFile(const std::vector<std::uint8_t>& Bytes, int Flags)
      : TArchiveInMemory(std::make_unique<TBytesStream>(Bytes), ZIP_RDONLY | Flags) {}
};

zip_stat_t StatEntry(zip_t* Archive, const std::string& Package, const std::string& Name) {
  zip_stat_t St;
  zip_stat_init(&St);
  if (zip_stat(Archive, Name.c_str(), 0, &St) != 0) Refuse(Package, "缺少 " + Name);
  return St;
}

TZipFile OpenEntry(zip_t* Archive, const std::string& Package, const std::string& Name) {
  TZipFile File(zip_fopen(Archive, Name.c_str(), 0));
  if (!File) Refuse(Package, Name + " 无法读取（" + zip_strerror(Archive) + "）");
  return File;
}

// Fills Buffer from an entry as far as it goes; a short count means its end. libzip checks
// the entry's CRC when the last byte has been read, and a failed check is a read error.
std::size_t ReadEntryBlock(zip_file_t* File, const std::string& Package, const std::string& Name, std::uint8_t* Buffer,
                           std::size_t Count) {
  std::size_t Got = 0;
  while (Got < Count) {
    const zip_int64_t N = zip_fread(File, Buffer + Got, Count - Got);
    if (N < 0) Refuse(Package, Name + " 的数据损坏（" + zip_file_strerror(File) + "）");
    if (N == 0) break;
    Got += static_cast<std::size_t>(N);
  }
  return Got;
}

// An entry's stored bytes, as compressed, whole.
std::vector<std::uint8_t> StoredBytes(zip_t* Archive, const zip_stat_t& St) {
  TZipFile File(zip_fopen_index(Archive, St.index, ZIP_FL_COMPRESSED));
  std::vector<std::uint8_t> Bytes(static_cast<std::size_t>(St.comp_size) + 1);
  std::size_t Got = 0;
  while (File && Got < Bytes.size()) {
    const zip_int64_t N = zip_fread(File.get(), Bytes.data() + Got, Bytes.size() - Got);
    if (N <= 0) break;
    Got += static_cast<std::size_t>(N);
  }
  Bytes.resize(File ? Got : 0);
  return Bytes;
}

// A deflated entry inflated in one call, when it comes out whole with its CRC-32; anything else
// is left to libzip's reading, which names the fault.
std::optional<std::vector<std::uint8_t>> InflatedWhole(zip_t* Archive, const zip_stat_t& St) {
  constexpr zip_uint64_t kNeeded =
      ZIP_STAT_INDEX | ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
  if ((St.valid & kNeeded) != kNeeded || St.comp_method != ZIP_CM_DEFLATE || St.size == 0 ||
      ((St.valid & ZIP_STAT_ENCRYPTION_METHOD) && St.encryption_method != ZIP_EM_NONE))
    return std::nullopt;
  const std::vector<std::uint8_t> Stored = StoredBytes(Archive, St);
  if (Stored.size() != St.comp_size) return std::nullopt;
  std::vector<std::uint8_t> Bytes(static_cast<std::size_t>(St.size));
  if (!InflateDeflateInto(Stored.data(), Stored.size(), Bytes.data(), Bytes.size(), St.crc)) return std::nullopt;
  return Bytes;
}

// Reads an entry whole.
std::vector<std::uint8_t> ReadEntry(zip_t* Archive, const std::string& Package, const std::string& Name,
                                    std::int64_t ExpectedSize) {
  const zip_stat_t St = StatEntry(Archive, Package, Name);
  if (!(St.valid & ZIP_STAT_SIZE) || static_cast<std::int64_t>(St.size) != ExpectedSize)
    throw EPackageError(Package,
                        Name + " 的大小为 " + std::to_string(St.size) + "，应为 " + std::to_string(ExpectedSize));
  if (std::optional<std::vector<std::uint8_t>> Whole = InflatedWhole(Archive, St)) return std::move(*Whole);
  TZipFile File = OpenEntry(Archive, Package, Name);
  std::vector<std::uint8_t> Bytes(static_cast<std::size_t>(ExpectedSize) + 1);
  const std::size_t Got = ReadEntryBlock(File.get(), Package, Name, Bytes.data(), Bytes.size());
  if (static_cast<std::int64_t>(Got) != ExpectedSize) throw EPackageError(Package, Name + " 的数据损坏");
  Bytes.resize(Got);
  return Bytes;
}

std::vector<std::uint8_t> ReadFile(const std::string& Path) {
  TFileStream File(Path, fmOpenRead);
  std::vector<std::uint8_t> Bytes(static_cast<std::size_t>(File.Size()));
  File.ReadBuffer(Bytes.data(), static_cast<std::int64_t>(Bytes.size()));
  return Bytes;
}

// Every entry once, none encrypted, and no name beyond the package's own.
void CheckEntryNames(zip_t* Archive, const std::string& Package, const std::vector<std::string>& Expected) {
  std::set<std::string> Seen;
  const zip_int64_t Count = zip_get_num_entries(Archive, 0);
  for (zip_int64_t I = 0; I < Count; ++I) {
    zip_stat_t St;
    zip_stat_init(&St);
    if (zip_stat_index(Archive, static_cast<zip_uint64_t>(I), 0, &St) != 0 || !(St.valid & ZIP_STAT_NAME))
      throw EPackageError(Package, "第 " + std::to_string(I + 1) + " 个条目无法读取");
    const std::string Name = St.name;
    if (!Seen.insert(Name).second) throw EPackageError(Package, Name + " 重复出现");
    if ((St.valid & ZIP_STAT_ENCRYPTION_METHOD) && St.encryption_method != ZIP_EM_NONE)
      throw EPackageError(Package, Name + " 已加密");
    if (std::find(Expected.begin(), Expected.end(), Name) == Expected.end())
      throw EPackageError(Package, "多出条目 " + Name);
  }
  for (const std::string& Name : Expected)
    if (!Seen.count(Name)) throw EPackageError(Package, "缺少 " + Name);
}

// zip copies the template's entries as they are stored: the same method, CRC-32, sizes and
// compressed bytes as the template's own, whose content is known good, are the same content,
// without inflating either.
bool StoredAsTemplate(zip_t* Archive, zip_t* Template, const zip_stat_t& Got, const zip_stat_t& Want) {
  constexpr zip_uint64_t kNeeded = ZIP_STAT_INDEX | ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD |
                                   ZIP_STAT_CRC | ZIP_STAT_ENCRYPTION_METHOD;
  if ((Got.valid & kNeeded) != kNeeded || (Want.valid & kNeeded) != kNeeded) return false;
  if (Got.comp_method != Want.comp_method || Got.crc != Want.crc || Got.comp_size != Want.comp_size ||
      Got.encryption_method != ZIP_EM_NONE || Want.encryption_method != ZIP_EM_NONE)
    return false;
  const std::vector<std::uint8_t> WantBytes = StoredBytes(Template, Want);
  return WantBytes.size() == Want.comp_size && StoredBytes(Archive, Got) == WantBytes;
}

// An entry the package takes from the template: the same kind (directory or file) and the
// same bytes, stored as in the template or else compared block by block.
void CheckTemplateEntry(zip_t* Archive, zip_t* Template, const std::string& Package, const std::string& Name) {
  const zip_stat_t Want = StatEntry(Template, kTemplate, Name);
  const zip_stat_t Got = StatEntry(Archive, Package, Name);
  if (!(Got.valid & ZIP_STAT_SIZE) || Got.size != Want.size)
    throw EPackageError(Package,
                        Name + " 的大小为 " + std::to_string(Got.size) + "，模板中为 " + std::to_string(Want.size));
  if (Name.back() == '/') return;  // a directory: its name says so, and it holds no bytes
  if (StoredAsTemplate(Archive, Template, Got, Want)) return;
  TZipFile WantFile = OpenEntry(Template, kTemplate, Name);
  TZipFile GotFile = OpenEntry(Archive, Package, Name);
  std::vector<std::uint8_t> WantBlock(kBlockSize), GotBlock(kBlockSize);
  for (;;) {
    const std::size_t N = ReadEntryBlock(WantFile.get(), kTemplate, Name, WantBlock.data(), WantBlock.size());
    const std::size_t M = ReadEntryBlock(GotFile.get(), Package, Name, GotBlock.data(), GotBlock.size());
    if (N != M || !std::equal(WantBlock.begin(), WantBlock.begin() + static_cast<std::ptrdiff_t>(N), GotBlock.begin()))
      throw EPackageError(Package, Name + " 与模板升级包中的不同");
    if (N < WantBlock.size()) return;
  }
}
}  // namespace

std::string VersionDescriptionName(std::int64_t PayloadLimit) {
  if (PayloadLimit == kCapacity128K.PayloadLimit) return "version128";
  if (PayloadLimit == kCapacity160K.PayloadLimit) return "version160";
  return "version256";
}

namespace {
// A working file under the run's lock: written in place, with no temporary name to rename, as
// nothing else reads it meanwhile.
void WriteWorkingFile(const std::string& Resource, const std::string& FileName) {
  TResourceStream Bytes(Resource, "file");
  TFileStream(FileName, fmCreate).WriteBuffer(Bytes.Memory(), Bytes.Size());
}
}  // namespace

void WriteVersionAndReadme(const RunPaths& Paths, std::int64_t PayloadLimit, const std::string& CapacityLabel) {
  WriteWorkingFile(VersionDescriptionName(PayloadLimit), Paths.VersionDescription);
  WriteWorkingFile("readme", Paths.ReadmeCopy(CapacityLabel));
}

void FillWorkingPackage(const RunPaths& Paths, const std::string& CapacityLabel) {
  WriteTemplatePackage(Paths);
  StartAddingToWorkingPackage(Paths, CapacityLabel)->Wait();
  TraceStep("zip ended");
}

void WriteTemplatePackage(const RunPaths& Paths) {
  TResourceStream("Supk", "file").SaveToFile(Paths.WorkingPackage);
  TraceStep("template written");
}

std::unique_ptr<TStartedProgram> StartAddingToWorkingPackage(const RunPaths& Paths, const std::string& CapacityLabel) {
  return std::make_unique<TStartedProgram>(
      Paths.ZipProgram, std::vector<std::string>{"-j", Paths.WorkingPackage, Paths.LogoImage, Paths.PictureCopy,
                                                 Paths.VersionDescription, Paths.ReadmeCopy(CapacityLabel)});
}

namespace {
// An entry that a run adds to the template package, and the working file it must equal;
// FixedSize, where set, is the size the entry must have, told before the file is read.
struct TAddedEntry {
  std::string Name;
  std::string File;
  std::int64_t FixedSize = -1;
};

// The check of a package made from the template: Names are the entries added to the template's
// seven (in the order the missing ones are told), Checks the files they must equal, in the order
// they are compared.
// Bytes are the package's, read whole from its file.
void VerifyFromTemplate(const std::string& Package, const std::vector<std::uint8_t>& Bytes,
                        const std::vector<std::string>& Names, const std::vector<TAddedEntry>& Checks) {
  std::vector<std::string> Expected(std::begin(kTemplateEntries), std::end(kTemplateEntries));
  Expected.insert(Expected.end(), Names.begin(), Names.end());

  TPackageFile File(Bytes, ZIP_CHECKCONS);
  zip_t* Archive = File.Archive();
  if (!Archive && File.ErrorCode() == ZIP_ER_EXISTS) {
    // The consistency check stops at a name met twice; opened without it, the scan names it.
    TPackageFile Lax(Bytes, 0);
    if (Lax.Archive()) CheckEntryNames(Lax.Archive(), Package, Expected);
  }
  if (!Archive) throw EPackageError(Package, "无法作为 zip 打开（" + File.ErrorText() + "）");
  const TTemplatePackage Template;

  CheckEntryNames(Archive, Package, Expected);
  for (const char* Name : kTemplateEntries) CheckTemplateEntry(Archive, Template.Archive(), Package, Name);
  for (const TAddedEntry& Entry : Checks) {
    // An entry of a fixed size is checked for it before its file is read.
    std::vector<std::uint8_t> Got, Want;
    if (Entry.FixedSize >= 0) {
      Got = ReadEntry(Archive, Package, Entry.Name, Entry.FixedSize);
      Want = ReadFile(Entry.File);
    } else {
      Want = ReadFile(Entry.File);
      Got = ReadEntry(Archive, Package, Entry.Name, static_cast<std::int64_t>(Want.size()));
    }
    if (Got != Want) throw EPackageError(Package, Entry.Name + " 与 " + ExtractFileName(Entry.File) + " 不同");
  }
}

// Publishes the working package under Target once Verify has passed it: Verify checks its
// bytes, read once, in Target's name (the package the user asked for), while the system puts it
// on the disk (mostly a wait on the disk); then it
// takes Target's name itself. Where it cannot (Target on another volume: the user's folders),
// its checked bytes are written to a temporary name beside Target and renamed over it, and the
// copy goes on any failure. Either way an earlier package of that name stays untouched until
// then, and no partial package is ever left under the name.
template <typename TVerify>
void PublishChecked(const std::string& WorkingPackage, const std::string& Target, const TVerify& Verify) {
  const std::vector<std::uint8_t> Bytes = ReadFile(WorkingPackage);
  // The flush is mostly a wait on the disk, the check work for a processor: the check runs on a
  // helper thread, which takes this thread's processor while it waits for the disk.
  auto Check = std::async(std::launch::async, [&Target, &Bytes, &Verify] {
    Verify(Target, Bytes);
    TraceStep("package checked");
  });
  std::exception_ptr FlushError;
  try {
    TFileStream(WorkingPackage, fmOpenReadWrite).Flush();
    TraceStep("package flushed");
  } catch (...) {
    FlushError = std::current_exception();
  }
  Check.get();  // a fault of the package's content is the one to tell
  if (FlushError) std::rethrow_exception(FlushError);
  try {
    RenameFile(WorkingPackage, Target);
    TraceStep("package published");
    return;
  } catch (const EOSError&) {
  }
  const std::string Partial =
      ExtractFilePath(Target) + "." + ExtractFileName(Target) + "." + std::to_string(CurrentProcessId()) + ".part";
  try {
    {
      TFileStream Copy(Partial, fmCreate);
      Copy.WriteBuffer(Bytes.data(), static_cast<std::int64_t>(Bytes.size()));
      Copy.Flush();
    }
    RenameFile(Partial, Target);
    TraceStep("package published (a copy)");
  } catch (...) {
    DeleteFile(Partial);
    throw;
  }
}
}  // namespace

namespace {
void VerifyPackageBytes(const RunPaths& Paths, const std::string& Package, const std::vector<std::uint8_t>& Bytes,
                        const std::string& CapacityLabel) {
  const std::string Picture = ExtractFileName(Paths.PictureCopy), Readme = CapacityLabel + ".txt";
  VerifyFromTemplate(Package, Bytes, {"version.xml", "logo_new.img", Picture, Readme},
                     {{"logo_new.img", Paths.LogoImage, kLogoImageSize},
                      {"version.xml", Paths.VersionDescription, kVersionDescriptionSize},
                      {Picture, Paths.PictureCopy},
                      {Readme, Paths.ReadmeCopy(CapacityLabel)}});
}

void VerifyRestoreBytes(const RunPaths& Paths, const std::string& Package, const std::vector<std::uint8_t>& Bytes) {
  VerifyFromTemplate(Package, Bytes, {"version.xml", "logo_new.img"},
                     {{"logo_new.img", Paths.LogoImage}, {"version.xml", Paths.VersionDescription}});
}
}  // namespace

void VerifyPackage(const RunPaths& Paths, const std::string& Package, const std::string& CapacityLabel) {
  VerifyPackageBytes(Paths, Package, ReadFile(Package), CapacityLabel);
}

void PublishPackage(const RunPaths& Paths, const std::string& UpdatePackage, const std::string& CapacityLabel) {
  PublishChecked(Paths.WorkingPackage, UpdatePackage,
                 [&](const std::string& Copy, const std::vector<std::uint8_t>& Bytes) {
                   VerifyPackageBytes(Paths, Copy, Bytes, CapacityLabel);
                 });
}

void VerifyRestorePackage(const RunPaths& Paths, const std::string& Package) {
  VerifyRestoreBytes(Paths, Package, ReadFile(Package));
}

void PublishRestorePackage(const RunPaths& Paths, const std::string& RestorePackage) {
  PublishChecked(
      Paths.WorkingPackage, RestorePackage,
      [&](const std::string& Copy, const std::vector<std::uint8_t>& Bytes) { VerifyRestoreBytes(Paths, Copy, Bytes); });
}

void DeleteWorkingFiles(const RunPaths& Paths, const std::string& CapacityLabel) {
  for (const std::string& F : {Paths.VersionDescription, Paths.ReadmeCopy(CapacityLabel), Paths.LogoImage,
                               Paths.CompressedFrame, Paths.WorkingPackage, Paths.RawFrame, Paths.PictureCopy})
    DeleteFile(F);
}
