#pragma once
// zlib as the independent reference for gzip files, on every system.
#include "TestFiles.h"

// gzip -t's verdict, by zlib: one or more whole members, each checked against its CRC-32 and
// length; zero bytes after the last member are padding, anything else fails.
bool ZlibGzipTest(const TBytes& File);
// All members inflated one after another; empty when a member is damaged.
TBytes ZlibGunzip(const TBytes& File);
// One gzip member of Data, without a name, at Level.
TBytes ZlibGzip(const TBytes& Data, int Level);

// What the real gzip says or does, where the system has it (gzip on Linux), else zlib.
bool ReferenceGzipTest(const std::string& File);
TBytes ReferenceGunzip(const std::string& File);
// A member of Data made by the real gzip with Options ("-9", "-1 -n"), or by zlib at that level.
TBytes ReferenceGzip(const TBytes& Data, const char* Options = "-9");
// The system's build of GNU gzip and of Info-ZIP Zip, as the program embeds them.
std::string RealGzipProgram();
std::string RealZipProgram();
