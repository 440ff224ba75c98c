// The window's start on Linux: execute permissions, another process holding the tools, the
// system's reasons for refused writes.
#include "AppTestSupport.h"

#include "Classes.h"
#include "TestFiles.h"

#include <sys/stat.h>

namespace {
using WindowTest = WindowFixture;

TEST_F(WindowTest, FirstStartWritesExecutableTools) {
  StartProgram();
  EXPECT_TRUE(Boxes.empty());
  for (const char* Tool : {"temp/zip.exe", "temp/gzip.exe"}) {
    struct stat St {};
    ASSERT_EQ(::stat((ProgramDir / Tool).c_str(), &St), 0);
    EXPECT_TRUE(St.st_mode & S_IXUSR) << Tool;
  }
}

// The very bytes without the right to run them are no tool: such a file is written again.
TEST_F(WindowTest, AToolThatLostItsExecuteBitIsRewritten) {
  StartProgram();
  CloseProgram();
  ASSERT_EQ(::chmod((ProgramDir / "temp/gzip.exe").c_str(), 0644), 0);
  StartProgram();
  struct stat St {};
  ASSERT_EQ(::stat((ProgramDir / "temp/gzip.exe").c_str(), &St), 0);
  EXPECT_TRUE(St.st_mode & S_IXUSR);
  EXPECT_EQ(ReadAll(ProgramDir / "temp/gzip.exe"), ResourceBytes("GZIP"));
}

TEST_F(WindowTest, StartOverARunningAndALockedToolRewritesThem) {
  StartProgram();
  CloseProgram();
  // Another copy of the program is running its gzip and holds its zip open exclusively.
  TRunningProgram Gzip((ProgramDir / "temp/gzip.exe").string());
  ASSERT_TRUE(Gzip.Running());
  WriteAll(ProgramDir / "temp/zip.exe", "the other copy's zip");
  TFileStream Zip((ProgramDir / "temp/zip.exe").string(), fmOpenRead | fmShareExclusive);
  StartProgram();
  EXPECT_TRUE(Boxes.empty()) << Boxes[0].Text;
  EXPECT_EQ(ReadAll(ProgramDir / "temp/zip.exe"), ResourceBytes("ZIP"));
  EXPECT_EQ(ReadAll(ProgramDir / "temp/gzip.exe"), ResourceBytes("GZIP"));
  EXPECT_EQ(FilesIn(ProgramDir / "temp"), (std::vector<std::string>{"gzip.exe", "zip.exe"}));
}

TEST_F(WindowTest, AStartTheDiskRefusesLeavesNoTruncatedProgram) {
  fs::create_directories(ProgramDir / "temp");
  WriteAll(ProgramDir / "temp/zip.exe", "the zip of an earlier start");
  WriteAll(ProgramDir / "temp/gzip.exe", "the gzip of an earlier start");
  {
    const TFileSizeLimit Limit(4096);  // the disk takes no more than 4 KiB of a file
    StartProgram();
  }
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].Text, "Stream write error\n\"" + (ProgramDir / "temp/zip.exe").string() + "\". File too large");
  EXPECT_EQ(ReadAll(ProgramDir / "temp/zip.exe"), "the zip of an earlier start");
  EXPECT_EQ(ReadAll(ProgramDir / "temp/gzip.exe"), "the gzip of an earlier start");
  EXPECT_EQ(FilesIn(ProgramDir / "temp"), (std::vector<std::string>{"gzip.exe", "zip.exe"}));
}

TEST_F(WindowTest, UnwritableProgramDirectoryNamesTheSystemsReason) {
  // "temp" is a file, so neither the folder nor anything in it can be created (even as root).
  WriteAll(ProgramDir / "temp", "not a folder");
  StartProgram();
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].Text, "Cannot create file \"" + (ProgramDir / "temp/zip.exe").string() + "\". Not a directory");
}
}  // namespace
