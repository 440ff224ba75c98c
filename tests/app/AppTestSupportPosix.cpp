// The independent checks on Linux: Info-ZIP's unzip and GNU gzip.
#include "AppTestSupport.h"

#include <cerrno>
#include <cstdlib>

namespace {
int Shell(const std::string& Command) { return std::system(Command.c_str()); }
// Single quotes make sh pass paths with spaces or non-ASCII names as one argument.
std::string Quoted(const fs::path& P) { return "'" + P.string() + "'"; }
}  // namespace

// Succeeds only when unzip exits with 0.
bool ExternalZipTest(const fs::path& Package) { return Shell("unzip -tqq " + Quoted(Package)) == 0; }

// The member goes through fixed file names in Dir, is checked before it is decompressed, and both
// files are removed afterwards.
std::string ExternalGunzip(const fs::path& Dir, const std::string& Member) {
  WriteAll(Dir / "member.gz", Member);
  if (Shell("gzip -t " + Quoted(Dir / "member.gz")) != 0) return "<not one gzip member>";
  Shell("gzip -dc " + Quoted(Dir / "member.gz") + " > " + Quoted(Dir / "member"));
  std::string Raw = ReadAll(Dir / "member");
  fs::remove(Dir / "member.gz");
  fs::remove(Dir / "member");
  return Raw;
}

const int kNoRoomForAWindow = ENOMEM;
