/*
 * Carries out info, extract and restore on top of InspectFile. The TInspection it returns is
 * rendered as text in the chosen language or as JSON assembled by hand. Guarded runs each
 * command's work and maps an exception to a stderr message and an exit status. InfoFiles combines
 * per-file statuses with max, so the environment's 3 outranks a refusal's 2, which outranks 0.
 * restore writes a bundled zip program into a working folder named after the process and deletes
 * that folder afterwards.
 */
#include "FileCommands.h"

#include "Batch.h"
#include "Classes.h"
#include "Console.h"
#include "Exceptions.h"
#include "FileNames.h"
#include "Inspect.h"
#include "Json.h"
#include "Restore.h"
#include "RunPaths.h"
#include "SysUtils.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <new>
#include <typeinfo>

namespace {
// Returns one of the two literals by language; every message with the same words in both languages
// goes through here.
std::string Say(TLanguage Language, const char* Chinese, const char* English) {
  return Language == TLanguage::Chinese ? Chinese : English;
}

// The kind's name in JSON and in the language of the messages.
std::string KindKey(TInspection::TKind Kind) {
  switch (Kind) {
    case TInspection::Package: return "package";
    case TInspection::LogoImage: return "logo-image";
    case TInspection::Backup: return "backup";
  }
  // Reached only for a value outside the three enumerators; the JSON "kind" is then empty.
  return "";
}

std::string KindText(TInspection::TKind Kind, TLanguage L) {
  switch (Kind) {
    case TInspection::Package: return Say(L, "升级包", "update package");
    case TInspection::LogoImage: return Say(L, "第一屏镜像", "logo image");
    case TInspection::Backup: return Say(L, "备份", "backup");
  }
  return "";
}

// One line per slot: index, offset, member size, the capacities it fits, whether it was decoded
// and, if any, its problem squeezed onto one line.
std::string SlotText(std::size_t Index, const TSlotInfo& S, TLanguage L) {
  const bool Zh = L == TLanguage::Chinese;
  std::string Line = (Zh ? "槽 " : "slot ") + std::to_string(Index) + (Zh ? "：偏移 " : ": offset ") +
                     SlotOffsetText(S.Offset) + (Zh ? "，数据 " : ", member ") + std::to_string(S.MemberSize) +
                     (Zh ? " 字节，" : " bytes, ");
  Line += S.Fits.empty() ? Say(L, "哪个容量都放不下", "fits no capacity") : (Zh ? "适合 " : "fits ") + S.Fits;
  Line += S.Decoded ? Say(L, "，已解码", ", decoded") : Say(L, "，未解码", ", not decoded");
  if (!S.Problem.empty()) Line += (Zh ? "：" : ": ") + OneLine(S.Problem);
  return Line;
}

// A header line with kind and size, then package-only lines (image size, capacity, picture entry),
// one line per slot, the verdict, problems and notes. A negative ImageSize means the package holds
// no logo image.
std::string InfoText(const std::string& File, const TInspection& R, TLanguage L) {
  const bool Zh = L == TLanguage::Chinese;
  const std::string Colon = Zh ? "：" : ": ";
  std::string Out = File + ": " + KindText(R.Kind, L) + (Zh ? "，" : ", ") + std::to_string(R.FileSize) +
                    Say(L, " 字节\n", " bytes\n");
  if (R.Kind == TInspection::Package) {
    Out += "  " + Say(L, "第一屏镜像", "logo image") + Colon +
           (R.ImageSize < 0 ? Say(L, "无", "none") : std::to_string(R.ImageSize) + Say(L, " 字节", " bytes")) + "\n";
    Out += "  " + Say(L, "容量", "capacity") + Colon +
           (R.CapacityLabel.empty() ? Say(L, "未知", "unknown") : R.CapacityLabel) + "\n";
    Out += "  " + Say(L, "图片", "picture") + Colon + (R.PictureEntry.empty() ? Say(L, "无", "none") : R.PictureEntry) +
           "\n";
  }
  for (std::size_t I = 0; I < R.Slots.size(); ++I) Out += "  " + SlotText(I, R.Slots[I], L) + "\n";
  // The same WouldInstall flag is worded by kind: install for a package, restore for a logo image
  // or a backup.
  Out += "  " +
         (R.Kind == TInspection::Package ? Say(L, "可以安装", "would install")
                                         : Say(L, "可以做成恢复包", "can be restored")) +
         Colon + (R.WouldInstall ? Say(L, "是", "yes") : Say(L, "否", "no")) + "\n";
  for (const std::string& P : R.Problems) Out += "  " + Say(L, "问题", "problem") + Colon + OneLine(P) + "\n";
  for (const std::string& N : R.Notes) Out += "  " + Say(L, "备注", "note") + Colon + OneLine(N) + "\n";
  return Out;
}

// Strings are escaped by JsonString and joined by ", "; an empty list gives "[]".
std::string JsonList(const std::vector<std::string>& Items) {
  std::string Out = "[";
  for (std::size_t I = 0; I < Items.size(); ++I) Out += (I ? ", " : "") + JsonString(Items[I]);
  return Out + "]";
}

// An object indented two spaces, to sit inside the array that InfoFiles wraps around it.
// image_size and a slot's fits become null when missing; other empty strings stay "".
std::string InfoJson(const std::string& File, const TInspection& R) {
  std::string Out = "  {\n";
  Out += "    \"file\": " + JsonString(File) + ",\n";
  Out += "    \"kind\": \"" + KindKey(R.Kind) + "\",\n";
  Out += "    \"file_size\": " + std::to_string(R.FileSize) + ",\n";
  Out += "    \"image_size\": " + (R.ImageSize < 0 ? std::string("null") : std::to_string(R.ImageSize)) + ",\n";
  Out += "    \"capacity_label\": " + JsonString(R.CapacityLabel) + ",\n";
  Out += "    \"picture_entry\": " + JsonString(R.PictureEntry) + ",\n";
  Out += "    \"slots\": [";
  for (std::size_t I = 0; I < R.Slots.size(); ++I) {
    const TSlotInfo& S = R.Slots[I];
    Out += std::string(I ? "," : "") + "\n      {\"offset\": " + std::to_string(S.Offset) +
           ", \"member_size\": " + std::to_string(S.MemberSize) +
           ", \"fits\": " + (S.Fits.empty() ? std::string("null") : JsonString(S.Fits)) +
           ", \"decoded\": " + (S.Decoded ? "true" : "false") + ", \"problem\": " + JsonString(S.Problem) + "}";
  }
  // No slots leave "[]" on one line; otherwise the closing bracket gets a line of its own.
  Out += R.Slots.empty() ? "],\n" : "\n    ],\n";
  Out += std::string("    \"would_install\": ") + (R.WouldInstall ? "true" : "false") + ",\n";
  Out += "    \"problems\": " + JsonList(R.Problems) + ",\n";
  Out += "    \"notes\": " + JsonList(R.Notes) + "\n";
  return Out + "  }";
}

void Tell(const std::string& File, const std::string& Message) {
  WriteStd(TStdStream::Err, File + ": " + OneLine(Message) + "\n");
}

// Runs Action on File; an exception becomes a message and the status: the input's fault (an
// unknown or unreadable file, a refusal: the plain Exception) 2, the environment's 3.
template <class TAction>
int Guarded(const std::string& File, TLanguage L, TAction Action) {
  try {
    // Exceptions of any other type are not caught here and leave through the caller.
    return Action();
  } catch (const EUnknownFile& E) {
    Tell(File, E.Message());
    return kExitRefused;
  } catch (const EFOpenError& E) {
    Tell(File, E.Message());
    return kExitRefused;
  } catch (const Exception& E) {
    Tell(File, E.Message());
    // The typeid test picks out the plain Exception alone; any derived type not caught above is
    // counted as the environment's fault.
    return typeid(E) == typeid(Exception) ? kExitRefused : kExitEnvironment;
  } catch (const std::bad_alloc&) {
    Tell(File, Say(L, "内存不足", "out of memory"));
    return kExitEnvironment;
  }
}

bool EnsureOutputFolder(const std::string& Dir, TLanguage L) {
  if (DirectoryExists(Dir) || ForceDirectories(Dir)) return true;
  // Read at once, before another system call can overwrite the error of the failed folder
  // creation.
  const int Err = GetLastOSError();
  WriteStd(TStdStream::Err, "u830pack: " + OneLine(OutputFolderText(Dir, SysErrorMessage(Err), L)) + "\n");
  return false;
}
}  // namespace

// Files are reported in order; one that fails leaves a message but does not stop the others.
int InfoFiles(const std::vector<std::string>& Files, bool Json, TLanguage Language) {
  int Status = kExitDone;
  std::vector<std::string> Objects;
  bool First = true;
  for (const std::string& File : Files) {
    // Each file's status is 0, 2 or 3, and max keeps the worst, for example 0, 2, 0 gives 2.
    Status = std::max(Status, Guarded(File, Language, [&] {
                        const TInspection R = InspectFile(File);
                        if (Json) {
                          Objects.push_back(InfoJson(File, R));
                        } else {
                          // A blank line separates reports; First changes only after a report is
                          // printed, so a failed first file adds no leading blank.
                          WriteStd(TStdStream::Out, (First ? "" : "\n") + InfoText(File, R, Language));
                          First = false;
                        }
                        // What keeps it from the phone is a message too, and the status says so.
                        for (const std::string& P : R.Problems) Tell(File, P);
                        return R.WouldInstall ? kExitDone : kExitRefused;
                      }));
  }
  // The JSON objects are gathered and printed once at the end, so stdout holds a single array;
  // files that failed simply have no object in it.
  if (Json) {
    std::string Out = "[";
    for (std::size_t I = 0; I < Objects.size(); ++I) Out += (I ? ",\n" : "\n") + Objects[I];
    // With no objects the output is "[]".
    WriteStd(TStdStream::Out, Out + (Objects.empty() ? "]\n" : "\n]\n"));
  }
  return Status;
}

int ExtractSlots(const std::string& File, const std::string& OutDir, TLanguage Language) {
  const bool Zh = Language == TLanguage::Chinese;
  return Guarded(File, Language, [&] {
    const TInspection R = InspectFile(File);
    // Checked before the output folder is made, so a file without slots creates no folder.
    if (R.Slots.empty()) {
      Tell(File, Say(Language, "没有第一屏可以导出", "no logo slot to extract"));
      return kExitRefused;
    }
    if (!EnsureOutputFolder(OutDir, Language)) return kExitEnvironment;
    int Status = kExitDone;
    for (std::size_t I = 0; I < R.Slots.size(); ++I) {
      const TSlotInfo& S = R.Slots[I];
      // An undecoded slot costs status 2, but the remaining slots are still saved.
      if (!S.Decoded) {
        Tell(File, (Zh ? "槽 " : "slot ") + std::to_string(I) + (Zh ? "（偏移 " : " (offset ") +
                       SlotOffsetText(S.Offset) + (Zh ? "）没有图片：" : ") has no picture: ") + S.Problem);
        Status = kExitRefused;
        continue;
      }
      // Each decoded slot gives two files, the BMP first, and each path is printed as soon as it
      // is saved.
      for (const char* Ext : {".bmp", ".png"}) {
        const std::string Name = OutDir + SlotPictureName(File, I, S.Offset, Ext);
        SaveSlotPicture(S, Name);
        WriteStd(TStdStream::Out, Name + "\n");
      }
    }
    return Status;
  });
}

int RestoreBackup(const std::string& Backup, const std::string& OutDir, TLanguage Language) {
  // Checked outside Guarded, so a missing cache folder is reported with the environment status and
  // nothing else is tried.
  const std::string Cache = UserCacheDir();
  if (Cache.empty()) {
    Tell(Backup, NoCacheFolderText(Language));
    return kExitEnvironment;
  }
  if (!EnsureOutputFolder(OutDir, Language)) return kExitEnvironment;
  // The process id keeps the working folders of restore runs that happen at the same time apart.
  const std::string WorkBase = Cache + "u830logo/" + std::to_string(CurrentProcessId()) + "-restore/";
  const int Status = Guarded(Backup, Language, [&] {
    RunPaths Paths(OutDir, WorkBase, "");
    Paths.ZipProgram = WorkBase + "zip.exe";
    // The working folder must exist before the zip program is written into it.
    if (!ForceDirectories(Paths.WorkDir)) throw EFCreateError(Paths.WorkDir, GetLastOSError());
    // The zip program is taken from the program's resources and written into the working folder,
    // at the path kept in Paths.ZipProgram.
    TResourceStream("zip", "file").SaveToFile(Paths.ZipProgram, true);
    // MakeRestorePackage returns the path of the package it wrote, which becomes the command's
    // stdout line.
    WriteStd(TStdStream::Out, MakeRestorePackage(Paths, Backup, OutDir) + "\n");
    return kExitDone;
  });
  // The working folder is removed once Guarded returns, whether it succeeded or not; the
  // error_code form makes a failed removal silent instead of throwing.
  std::error_code Ignored;
  // Building the path from a u8string makes the UTF-8 bytes of WorkBase count as UTF-8 on every
  // platform.
  std::filesystem::remove_all(std::filesystem::path(std::u8string(WorkBase.begin(), WorkBase.end())), Ignored);
  return Status;
}
