/*
 * Opens libzip archives over memory that the object owns, and keeps libzip's error record beside
 * the archive so that a failed open can still be reported afterwards.
 */
#include "PackageArchive.h"

#include "Exceptions.h"

TArchiveInMemory::TArchiveInMemory(std::unique_ptr<TCustomMemoryStream> Data, int Flags) : FData(std::move(Data)) {
  zip_error_init(&FError);
  zip_source_t* Source =
      zip_source_buffer_create(FData->Memory(), static_cast<zip_uint64_t>(FData->Size()), 0, &FError);
  if (Source) {
    FArchive.reset(zip_open_from_source(Source, Flags, &FError));
    // libzip takes ownership of the source only when the open succeeds, so on failure the source
    // is freed here.
    if (!FArchive) zip_source_free(Source);
  }
}

TArchiveInMemory::~TArchiveInMemory() { zip_error_fini(&FError); }

TTemplatePackage::TTemplatePackage()
    : TArchiveInMemory(std::make_unique<TResourceStream>("Supk", "file"), ZIP_RDONLY | ZIP_CHECKCONS) {
  if (!Archive()) throw Exception("程序自带的模板升级包 Supk 有误：无法作为 zip 打开（" + ErrorText() + "）");
}
