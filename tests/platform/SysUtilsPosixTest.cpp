// File services' cases that need Linux: a full disk (/dev/full) and permissions.
#include "Exceptions.h"
#include "SysUtils.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// /dev/full opens like a file but refuses every write with ENOSPC. The copy therefore fails while
// writing, not while opening, and the message names the target along with the system's text.
TEST(CopyFile, AWriteTheDiskRefusesIsAWriteErrorNamingTheTarget) {
  TTempDir Dir;
  WriteBytes(Dir.Path() + "src", {1, 2});
  try {
    CopyFileA(Dir.Path() + "src", "/dev/full", false);
    ADD_FAILURE() << "no write error";
  } catch (const EWriteError& E) {
    EXPECT_EQ(E.Message(), "Stream write error\n\"/dev/full\". No space left on device");
  }
}

TEST(CopyFile, AnUnreadableSourceIsAnOpenError) {
  // Root ignores permission bits, so mode 0 would not stop the read and the expected error would
  // never come.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  TTempDir Dir;
  WriteBytes(Dir.Path() + "src", {1});
  ::chmod((Dir.Path() + "src").c_str(), 0);
  EXPECT_THROW(CopyFileA(Dir.Path() + "src", Dir.Path() + "dst", false), EFOpenError);
}

}  // namespace
