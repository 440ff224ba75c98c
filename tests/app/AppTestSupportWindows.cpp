// On Windows the references are libzip's check and zlib's inflate: Wine runs no Linux program.
#include "AppTestSupport.h"

#include "WinApi.h"

bool ExternalZipTest(const fs::path& Package) { return ZipIntact(Package); }

std::string ExternalGunzip(const fs::path&, const std::string& Member) { return Gunzip(Member); }

const int kNoRoomForAWindow = ERROR_NOT_ENOUGH_MEMORY;
