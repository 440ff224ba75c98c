/*
 * Tells a file's kind from its first bytes and inspects it: a zip signature sends the bytes to
 * InspectPackage, the logo magic to InspectImage, and anything else raises EUnknownFile.
 * InspectPackage opens the bytes as an in-memory archive with consistency checks and lists its
 * entries. It then checks the template entries, the logo image and the version description in that
 * order, putting what would stop installation in Problems and everything else in Notes. All reads
 * of one package go through a single TEntryReader, whose budget of inflated bytes they share, so
 * the entries read first use it up first. CheckImage judges a bare image and a package's image
 * entry by the same rules.
 */
#include "Inspect.h"

#include "Classes.h"
#include "KnownUpdaters.h"
#include "LogoFormat.h"
#include "PackageArchive.h"
#include "Sha256.h"
#include "VersionDescription.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>

namespace {
// Inflated bytes read from one package at most, all entries together: a small archive may
// claim huge entries, and each is read only while this lasts.
constexpr std::uint64_t kMaxInflatedBytes = 4 * static_cast<std::uint64_t>(kMaxInspectedFileSize);
// A version description larger than this is not one of ours and is not read whole.
constexpr std::uint64_t kMaxVersionDescriptionSize = 64 * 1024;
// Size of the one buffer Check reuses for every entry; the bytes read into it are thrown away.
constexpr std::size_t kBlockSize = 64 * 1024;
// Extra entries named in the note at most.
constexpr std::size_t kMaxNamedExtras = 10;

// A non-empty archive opens with a local file header, and an archive with no entries opens with
// its end-of-central-directory record, so either signature sends the bytes to InspectPackage.
constexpr std::string_view kZipLocalHeader = "PK\x03\x04";
constexpr std::string_view kZipEmptyArchive = "PK\x05\x06";
constexpr const char* kLogoEntry = "logo_new.img";
constexpr const char* kVersionEntry = "version.xml";
// Only the first root-level entry whose name starts with this is taken as the picture copy.
constexpr std::string_view kPicturePrefix = "YuanTu";

// False for data shorter than Magic, so memcmp never reads past Size.
bool StartsWith(const std::uint8_t* Data, std::size_t Size, std::string_view Magic) {
  return Size >= Magic.size() && std::memcmp(Data, Magic.data(), Magic.size()) == 0;
}

// Always throws; a non-empty Why is added in full-width brackets after the fixed message.
[[noreturn]] void Unknown(const std::string& Why = "") {
  throw EUnknownFile(std::string(kUnknownFileMessage) + (Why.empty() ? "" : "（" + Why + "）"));
}

// The image can go to the phone: as large as the partition's logo image at least, and a
// first slot whose picture decodes. Adds what keeps it from that to Problems, each naming
// Entry ("logo_new.img"), or the file itself for "".
void CheckImage(TInspection& R, const std::string& Entry) {
  // For a bare file the messages name the file; for an entry they name the entry, followed by a
  // space.
  const std::string Subject = Entry.empty() ? "文件" : Entry + " ";
  if (R.ImageSize < kLogoImageSize)
    R.Problems.push_back(Subject + "只有 " + std::to_string(R.ImageSize) + " 字节，至少应有 " +
                         std::to_string(kLogoImageSize) + " 字节");
  // A missing first slot, or one not at offset 0, means the phone finds no picture; only a first
  // slot at 0 has its decoding judged.
  if (R.Slots.empty() || R.Slots.front().Offset != 0)
    R.Problems.push_back(Subject + "不以 \"OGOL\" 开头，手机找不到第一屏");
  else if (!R.Slots.front().Decoded)
    R.Problems.push_back(Subject + "的第一屏无法解出：" + R.Slots.front().Problem);
}

// Kind follows from size: a clean image larger than kLogoImageSize is a Backup, while one of
// exactly that size, or any image with problems, is a LogoImage; one byte more than a clean logo
// image turns it into a Backup.
TInspection InspectImage(const std::uint8_t* Data, std::size_t Size) {
  TInspection R;
  R.FileSize = R.ImageSize = static_cast<std::int64_t>(Size);
  R.Slots = ScanLogoSlots(Data, Size);
  CheckImage(R, "");
  R.Kind = R.Problems.empty() && R.ImageSize > kLogoImageSize ? TInspection::Backup : TInspection::LogoImage;
  R.WouldInstall = R.Problems.empty();
  return R;
}

// One entry's zip_stat data as InspectPackage gathered it; Size is the stated uncompressed size,
// which Pull holds against what actually inflates.
struct TEntryInfo {
  zip_uint64_t Index;
  std::string Name;
  std::uint64_t Size;
  bool Encrypted;
};

// Reads entries with a budget of inflated bytes for the whole package.
class TEntryReader {
public:
  explicit TEntryReader(zip_t* Archive) : FArchive(Archive) {}

  // The entry's bytes, or none with Why set: damaged (its CRC-32 or its data), longer than
  // Limit, or beyond the package's budget.
  std::optional<std::vector<std::uint8_t>> Read(const TEntryInfo& E, std::uint64_t Limit, std::string& Why) {
    // The entry is charged to the budget before it is read, so an entry that then fails to read
    // still uses its share.
    if (!Admit(E, Limit, Why)) return std::nullopt;
    // One byte beyond the stated size: an entry that inflates longer makes Got exceed Size, which
    // is reported as damage rather than cut short.
    std::vector<std::uint8_t> Bytes(static_cast<std::size_t>(E.Size) + 1);
    if (!Pull(E, Bytes.data(), Bytes.size(), true, Why)) return std::nullopt;
    // The spare byte is never written when the entry matches its size, so dropping it leaves
    // exactly the entry.
    Bytes.pop_back();
    return Bytes;
  }

  // Reads the entry to its end, so that its CRC-32 is checked; false with Why otherwise.
  bool Check(const TEntryInfo& E, std::string& Why) {
    // Entries that are only checked may take whatever is left of the package budget.
    if (!Admit(E, kMaxInflatedBytes, Why)) return false;
    std::vector<std::uint8_t> Block(kBlockSize);
    return Pull(E, Block.data(), Block.size(), false, Why);
  }

private:
  // Encryption is tested first, then the per-call Limit, then the package budget; only the last
  // step changes FUsed. Writing the test as E.Size > kMaxInflatedBytes - FUsed keeps a huge
  // claimed size from overflowing a sum, and FUsed never exceeds kMaxInflatedBytes, so the
  // subtraction cannot wrap.
  bool Admit(const TEntryInfo& E, std::uint64_t Limit, std::string& Why) {
    if (E.Encrypted) {
      Why = E.Name + " 已加密";
      return false;
    }
    if (E.Size > Limit) {
      Why = E.Name + " 太大（" + std::to_string(E.Size) + " 字节），未读取";
      return false;
    }
    if (E.Size > kMaxInflatedBytes - FUsed) {
      Why = E.Name + " 未检查：整个升级包解压后太大";
      return false;
    }
    FUsed += E.Size;
    return true;
  }

  // Reads the entry into Buffer (Whole: all of it, one byte to spare; else block by block),
  // expecting exactly its stated size.
  bool Pull(const TEntryInfo& E, std::uint8_t* Buffer, std::size_t Count, bool Whole, std::string& Why) {
    TZipFile File(zip_fopen_index(FArchive, E.Index, 0));
    if (!File) {
      Why = E.Name + " 无法读取（" + zip_strerror(FArchive) + "）";
      return false;
    }
    std::uint64_t Got = 0;
    std::size_t At = 0;
    // The loop ends at end of data, once more bytes than stated arrive, or when Buffer is full. In
    // block mode At goes back to 0, so the block is overwritten and only Got grows; for example, a
    // 150 KiB entry read in 64 KiB blocks can arrive as 64, 64 and 22 KiB, and then zip_fread
    // returns 0.
    for (;;) {
      const zip_int64_t N = zip_fread(File.get(), Buffer + At, Count - At);
      if (N < 0) {
        Why = E.Name + " 的数据损坏（" + zip_file_strerror(File.get()) + "）";
        return false;
      }
      if (N == 0) break;
      Got += static_cast<std::uint64_t>(N);
      if (Got > E.Size) break;
      At = Whole ? At + static_cast<std::size_t>(N) : 0;
      if (At == Count) break;
    }
    // Fewer or more bytes than recorded are both damage; a checksum failure shows up earlier as a
    // negative zip_fread.
    if (Got != E.Size) {
      Why = E.Name + " 的数据损坏（解压出的长度与记录的不同）";
      return false;
    }
    return true;
  }

  zip_t* FArchive;
  // Stated sizes of all entries admitted so far, never more than kMaxInflatedBytes.
  std::uint64_t FUsed = 0;
};

TInspection InspectPackage(const std::uint8_t* Data, std::size_t Size) {
  TInspection R;
  R.Kind = TInspection::Package;
  R.FileSize = static_cast<std::int64_t>(Size);
  // The stream is fed a copy of the bytes; with ZIP_CHECKCONS the opening fails on an inconsistent
  // archive, and the code reads ZIP_ER_EXISTS as duplicate entry names.
  TArchiveInMemory Zip(std::make_unique<TBytesStream>(std::vector<std::uint8_t>(Data, Data + Size)),
                       ZIP_RDONLY | ZIP_CHECKCONS);
  zip_t* Archive = Zip.Archive();
  if (!Archive) {
    R.Problems.push_back(Zip.ErrorCode() == ZIP_ER_EXISTS ? "有名字相同的条目"
                                                          : "无法作为 zip 打开（" + Zip.ErrorText() + "）");
    return R;
  }

  std::vector<TEntryInfo> Entries;
  // An entry whose stat fails or lacks a name or size is reported by its 1-based number and left
  // out of Entries, so later lookups treat it as missing.
  const zip_int64_t Count = zip_get_num_entries(Archive, 0);
  for (zip_int64_t I = 0; I < Count; ++I) {
    zip_stat_t St;
    zip_stat_init(&St);
    if (zip_stat_index(Archive, static_cast<zip_uint64_t>(I), 0, &St) != 0 || !(St.valid & ZIP_STAT_NAME) ||
        !(St.valid & ZIP_STAT_SIZE)) {
      R.Problems.push_back("第 " + std::to_string(I + 1) + " 个条目无法读取");
      continue;
    }
    // An entry counts as encrypted only when libzip reports a method other than none; Admit then
    // refuses to read it.
    const bool Encrypted = (St.valid & ZIP_STAT_ENCRYPTION_METHOD) && St.encryption_method != ZIP_EM_NONE;
    Entries.push_back({static_cast<zip_uint64_t>(I), St.name, St.size, Encrypted});
  }
  // Returns the first entry with that name; pointers into Entries stay valid because Entries no
  // longer changes.
  auto Find = [&](std::string_view Name) -> const TEntryInfo* {
    const auto It = std::find_if(Entries.begin(), Entries.end(), [&](const TEntryInfo& E) { return E.Name == Name; });
    return It == Entries.end() ? nullptr : &*It;
  };
  TEntryReader Reader(Archive);
  const TTemplatePackage Template;
  // Every name accounted for; the final pass lists all other names as extras.
  std::vector<std::string> Known;

  // What the recovery runs and writes, in the order it needs them.
  for (const char* Name : kTemplateEntries) {
    Known.push_back(Name);
    const TEntryInfo* E = Find(Name);
    if (!E) {
      R.Problems.push_back(std::string("缺少 ") + Name);
      continue;
    }
    // Names ending in '/' are directories: only their size is checked and nothing is read.
    if (E->Name.back() == '/') {
      if (E->Size != 0) R.Problems.push_back(E->Name + " 应是目录，却有 " + std::to_string(E->Size) + " 字节");
      continue;
    }
    std::string Why;
    const auto Bytes = Reader.Read(*E, static_cast<std::uint64_t>(kMaxInspectedFileSize), Why);
    if (!Bytes) {
      R.Problems.push_back(Why);
      continue;
    }
    // The updater is matched by digest against every known release, so packages from earlier
    // releases pass; each other template entry must equal the template's bytes.
    if (E->Name == kUpdateBinaryEntry) {
      if (!IsKnownUpdater(Sha256Hex(*Bytes))) R.Problems.push_back(E->Name + " 不是本程序的更新程序");
    } else {
      zip_stat_t Want;
      zip_stat_init(&Want);
      std::vector<std::uint8_t> Script;
      // When the template lacks the entry, Script stays empty and any non-empty entry differs from
      // it; an unreadable template entry is a program error, so it is thrown rather than recorded
      // as a finding.
      if (zip_stat(Template.Archive(), Name, 0, &Want) == 0) {
        Script.resize(static_cast<std::size_t>(Want.size));
        TZipFile F(zip_fopen(Template.Archive(), Name, 0));
        if (!F || zip_fread(F.get(), Script.data(), Script.size()) != static_cast<zip_int64_t>(Script.size()))
          throw Exception(std::string("程序自带的模板升级包 Supk 有误：") + Name + " 无法读取");
      }
      if (*Bytes != Script) R.Problems.push_back(E->Name + " 与模板升级包中的不同");
    }
  }

  Known.push_back(kLogoEntry);
  // Only here are ImageSize and Slots set; without a readable logo entry ImageSize stays -1 and
  // Slots stays empty.
  if (const TEntryInfo* E = Find(kLogoEntry)) {
    std::string Why;
    if (const auto Image = Reader.Read(*E, static_cast<std::uint64_t>(kMaxInspectedFileSize), Why)) {
      R.ImageSize = static_cast<std::int64_t>(Image->size());
      R.Slots = ScanLogoSlots(Image->data(), Image->size());
      CheckImage(R, kLogoEntry);
    } else {
      R.Problems.push_back(Why);
    }
  } else {
    R.Problems.push_back(std::string("缺少 ") + kLogoEntry);
  }

  Known.push_back(kVersionEntry);
  // Findings about version.xml are Notes: the capacity label informs but never stops installation.
  if (const TEntryInfo* E = Find(kVersionEntry)) {
    std::string Why;
    if (const auto Text = Reader.Read(*E, kMaxVersionDescriptionSize, Why)) {
      const std::optional<std::string> Value =
          SoftwareVersionOf(std::string_view(reinterpret_cast<const char*>(Text->data()), Text->size()));
      R.CapacityLabel = Value ? LabelOfSoftwareVersion(*Value) : "";
      if (!Value)
        R.Notes.push_back("version.xml 中没有软件版本");
      else if (R.CapacityLabel.empty())
        R.Notes.push_back("version.xml 的软件版本 \"" + *Value + "\" 不是本程序写的");
    } else {
      R.Notes.push_back(Why);
    }
  } else {
    R.Notes.push_back("缺少 version.xml，看不出容量");
  }

  // A capacity label smaller than the first slot needs: a phone with that much room shows part
  // of the picture.
  if (!R.Slots.empty() && R.Slots.front().Offset == 0 && !R.CapacityLabel.empty()) {
    const std::string& Needs = R.Slots.front().Fits;
    // Gives a label's index in the capacity order, or 3 for any label outside it, such as
    // "restore" or an empty Fits. For example, a version marked 128K (rank 0) whose first slot
    // needs 160K (rank 1) gets the note; a Fits of "" ranks 3 and the note then says more than
    // 256K is needed.
    auto Rank = [](const std::string& Label) {
      const std::string_view Order[] = {kCapacity128K.Label, kCapacity160K.Label, kCapacity256K.Label};
      return std::find(std::begin(Order), std::end(Order), Label) - std::begin(Order);
    };
    if (Rank(R.CapacityLabel) < 3 && Rank(Needs) > Rank(R.CapacityLabel))
      R.Notes.push_back("version.xml 标的容量是 " + R.CapacityLabel + "，第一屏却需要 " +
                        (Needs.empty() ? std::string("超过 256K 的空间") : Needs));
  }

  // A second matching name is not the picture copy and becomes an extra.
  for (const TEntryInfo& E : Entries)
    if (E.Name.starts_with(kPicturePrefix) && E.Name.find('/') == std::string::npos) {
      R.PictureEntry = E.Name;
      Known.push_back(E.Name);
      break;
    }
  // The readme copies of all three capacities are known names; their content is not compared.
  for (const TCapacity& C : {kCapacity128K, kCapacity160K, kCapacity256K})
    Known.push_back(std::string(C.Label) + ".txt");

  // The rest does not reach the phone: damage or extra entries are worth telling, no more.
  std::vector<std::string> Extras;
  // Every entry not read above goes through Check so damage shows; once the budget runs out, the
  // remaining entries are noted as unchecked.
  for (const TEntryInfo& E : Entries) {
    if (std::find(Known.begin(), Known.end(), E.Name) == Known.end()) Extras.push_back(E.Name);
    const bool ReadAbove =
        std::find(std::begin(kTemplateEntries), std::end(kTemplateEntries), E.Name) != std::end(kTemplateEntries) ||
        E.Name == kLogoEntry || E.Name == kVersionEntry;
    std::string Why;
    if (!ReadAbove && !Reader.Check(E, Why)) R.Notes.push_back(Why);
  }
  if (!Extras.empty()) {
    std::string Names;
    // At most kMaxNamedExtras names are listed, then an ellipsis; the count covers all extras.
    for (std::size_t I = 0; I < Extras.size() && I < kMaxNamedExtras; ++I) Names += (I ? "、" : "") + Extras[I];
    if (Extras.size() > kMaxNamedExtras) Names += "……";
    R.Notes.push_back("多出 " + std::to_string(Extras.size()) + " 个条目：" + Names);
  }
  // Notes do not count, so a package with only notes would install.
  R.WouldInstall = R.Problems.empty();
  return R;
}
}  // namespace

// The size is checked before any memory is taken, so an oversized file is refused without reading
// it; the file is opened without denying other processes access.
std::vector<std::uint8_t> ReadInspectedFile(const std::string& Path) {
  TFileStream File(Path, fmOpenRead | fmShareDenyNone);
  const std::int64_t Size = File.Size();
  if (Size <= 0) Unknown("文件是空的");
  if (Size > kMaxInspectedFileSize)
    Unknown("文件有 " + std::to_string(Size) + " 字节，超过了 " + std::to_string(kMaxInspectedFileSize) + " 字节");
  std::vector<std::uint8_t> Bytes(static_cast<std::size_t>(Size));
  File.ReadBuffer(Bytes.data(), Size);
  return Bytes;
}

TInspection InspectFile(const std::string& Path) {
  const std::vector<std::uint8_t> Bytes = ReadInspectedFile(Path);
  return InspectBytes(Bytes.data(), Bytes.size());
}

// The same limits are checked again for bytes that did not come from ReadInspectedFile; the zip
// signatures are tried before the logo magic.
TInspection InspectBytes(const std::uint8_t* Data, std::size_t Size) {
  if (Size == 0) Unknown("文件是空的");
  if (Size > static_cast<std::size_t>(kMaxInspectedFileSize))
    Unknown("文件有 " + std::to_string(Size) + " 字节，超过了 " + std::to_string(kMaxInspectedFileSize) + " 字节");
  if (StartsWith(Data, Size, kZipLocalHeader) || StartsWith(Data, Size, kZipEmptyArchive))
    return InspectPackage(Data, Size);
  if (StartsWith(Data, Size, kLogoMagic)) return InspectImage(Data, Size);
  // Unknown never returns, so no return value is needed here.
  Unknown();
}
