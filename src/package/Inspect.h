#pragma once
// Opening a file to see what it holds: an update package, a logo image, or a backup of the
// phone's logo partition. Nothing of it is trusted: every size is checked before memory is
// taken for it, and a file that is none of the three is told so in a message.
#include "Exceptions.h"
#include "LogoSlots.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Larger files are none of the three: a package holds one logo image and the updater, and a
// backup of the logo partition is a few hundred kilobytes.
inline constexpr std::int64_t kMaxInspectedFileSize = 16 * 1024 * 1024;

inline constexpr std::string_view kUnknownFileMessage = "无法识别的文件：既不是升级包，也不是第一屏镜像或备份";

// A file that is neither an update package nor a logo image nor a backup: kUnknownFileMessage,
// with the reason in brackets where there is more to say (empty, too large).
class EUnknownFile : public Exception {
  using Exception::Exception;
};

struct TInspection {
  // A zip archive; a file starting with "OGOL" that is not a backup; a file starting with
  // "OGOL" larger than the logo image whose first slot the phone can show.
  enum TKind { Package, LogoImage, Backup };
  TKind Kind = Package;
  std::int64_t FileSize = 0;
  // The logo image's size: the file's, or the package's "logo_new.img" entry's; -1 for a
  // package without one it could read.
  std::int64_t ImageSize = -1;
  // The slots of the logo image (ScanLogoSlots).
  std::vector<TSlotInfo> Slots;
  // A package's: "128K", "160K" or "256K" from the software version of "version.xml" as the
  // program writes it, "restore" for a restore package, "" for anything else.
  std::string CapacityLabel;
  // A package's picture copy, "YuanTu" and its extension; "" when it holds none.
  std::string PictureEntry;
  // A package: the recovery would install it and write a picture the phone shows (its seven
  // entries from the template, the updater this program shipped, the template's script, a
  // logo image of at least kLogoImageSize bytes whose first slot decodes). A logo image or a
  // backup: it can go to the phone in a restore package (the same size and first slot).
  bool WouldInstall = false;
  // Why it would not install, one finding a line; empty exactly when WouldInstall.
  std::vector<std::string> Problems;
  // Findings that do not keep it from installing (an unknown version, an extra entry).
  std::vector<std::string> Notes;
};

// Reads the file whole (EFOpenError as the platform raises it) and inspects it. EUnknownFile
// for an empty file, one larger than kMaxInspectedFileSize (told from its size before it is
// read), and one that is none of the three kinds. A damaged package or image is no error: its
// findings are in Problems.
TInspection InspectFile(const std::string& Path);

// InspectFile on bytes held in memory.
TInspection InspectBytes(const std::uint8_t* Data, std::size_t Size);

// The file's bytes, refused as InspectFile refuses an empty or too large file.
std::vector<std::uint8_t> ReadInspectedFile(const std::string& Path);
