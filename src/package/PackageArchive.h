#pragma once
// Packages read by libzip from bytes in memory: the embedded template package, and packages
// read whole through the platform's file stream, so that their names are the platform's to
// interpret (UTF-8 on Linux, UTF-16 on Windows) and not libzip's.
#include "Classes.h"

#include <zip.h>

#include <memory>
#include <string>

// The entries that a package takes unchanged from the template package: the five META-INF
// directories, the updater program and its script.
inline constexpr const char* kTemplateEntries[] = {
    "META-INF/",
    "META-INF/com/",
    "META-INF/com/android/",
    "META-INF/com/google/",
    "META-INF/com/google/android/",
    "META-INF/com/google/android/update-binary",
    "META-INF/com/google/android/updater-script",
};
inline constexpr const char* kUpdateBinaryEntry = "META-INF/com/google/android/update-binary";
inline constexpr const char* kUpdaterScriptEntry = "META-INF/com/google/android/updater-script";

struct TZipCloser {
  void operator()(zip_t* Z) const { zip_discard(Z); }
};
struct TZipFileCloser {
  void operator()(zip_file_t* F) const { zip_fclose(F); }
};
using TZip = std::unique_ptr<zip_t, TZipCloser>;
using TZipFile = std::unique_ptr<zip_file_t, TZipFileCloser>;

// An archive over bytes in memory; Archive() is null when libzip cannot open it, and
// ErrorText() then says why.
class TArchiveInMemory {
public:
  TArchiveInMemory(std::unique_ptr<TCustomMemoryStream> Data, int Flags);
  ~TArchiveInMemory();
  TArchiveInMemory(const TArchiveInMemory&) = delete;
  TArchiveInMemory& operator=(const TArchiveInMemory&) = delete;

  zip_t* Archive() const { return FArchive.get(); }
  int ErrorCode() const { return zip_error_code_zip(&FError); }
  std::string ErrorText() { return zip_error_strerror(&FError); }

private:
  std::unique_ptr<TCustomMemoryStream> FData;  // declared first, so it outlives FArchive, which reads from it
  zip_error_t FError;
  TZip FArchive;
};

// The embedded template package, opened with libzip's consistency check. Raises Exception
// ("程序自带的模板升级包 Supk 有误：...") when it does not open: that fault is the program's own.
class TTemplatePackage : public TArchiveInMemory {
public:
  TTemplatePackage();
};
