// Whole runs on Linux: stand-in gzip and zip scripts, a pipe picked as the picture, a lock held
// by another process, and the package installed by its updater under qemu.
#include "RunTest.h"

#include "RunPaths.h"
#include "TestFiles.h"

#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {
int Shell(const std::string& Command) { return std::system(Command.c_str()); }
std::string Quoted(const fs::path& P) { return "'" + P.string() + "'"; }

TEST_F(RunTest, FailingZipKeepsTheEarlierPackage) {
  StartProgram();
  WriteAll(ProgramDir / "MENGHU_128K.supk", "the package of an earlier run");
  WriteAll(ProgramDir / "temp/zip.exe", "#!/bin/sh\necho 'zip I/O error: No space left on device' >&2\nexit 14\n");
  Click(Form1->btnBlank, U8(ProgramDir / U8Path("猛虎.jpg")));
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_NE(Boxes[0].Text.find("zip.exe"), std::string::npos) << Boxes[0].Text;
  EXPECT_NE(Boxes[0].Text.find("14"), std::string::npos) << Boxes[0].Text;
  EXPECT_NE(Boxes[0].Text.find("No space left on device"), std::string::npos) << Boxes[0].Text;
  EXPECT_FALSE(Completed());
  EXPECT_EQ(ReadAll(ProgramDir / "MENGHU_128K.supk"), "the package of an earlier run");
}

// A gzip or a zip that exits 0 but leaves a broken result: the run ends with the check's
// message, and the package of an earlier, good run stays as it was.
struct ZeroExitCase {
  const char* Name;
  const char* Program;  // the stand-in's name in temp/
  const char* Script;
  const char* Mentions[2];
};
void PrintTo(const ZeroExitCase& C, std::ostream* Os) { *Os << C.Name; }

class ZeroExitTest : public RunTest, public testing::WithParamInterface<ZeroExitCase> {};

TEST_P(ZeroExitTest, KeepsTheEarlierPackage) {
  const ZeroExitCase& C = GetParam();
  StartProgram();
  Click(Form1->btnBlank, U8(ProgramDir / U8Path("猛虎.jpg")));
  ExpectCompletion("MENGHU_128K.supk", "128K");
  const std::string Earlier = ReadAll(ProgramDir / "MENGHU_128K.supk");
  ASSERT_FALSE(Earlier.empty());

  Boxes.clear();
  WriteAll(ProgramDir / "temp" / C.Program, C.Script);
  Click(Form1->btnBlank, U8(ProgramDir / U8Path("猛虎.jpg")));
  ASSERT_EQ(Boxes.size(), 1u);
  for (const char* Part : C.Mentions) EXPECT_NE(Boxes[0].Text.find(Part), std::string::npos) << Boxes[0].Text;
  EXPECT_EQ(Boxes[0].Type, unsigned(MB_OK | MB_ICONSTOP));
  EXPECT_FALSE(Completed());
  EXPECT_TRUE(ReadAll(ProgramDir / "MENGHU_128K.supk") == Earlier) << "the earlier package changed";
  EXPECT_EQ(FilesIn(ProgramDir), (std::vector<std::string>{"MENGHU_128K.supk", "temp", "猛虎.jpg"}));
}

INSTANTIATE_TEST_SUITE_P(
    Tools, ZeroExitTest,
    testing::Values(ZeroExitCase{"GzipLeavesGarbage",
                                 "gzip.exe",
                                 "#!/bin/sh\nprintf 'this is no gzip member' > \"$2.gz\"\nexit 0\n",
                                 {"gzip", "不是 gzip 格式"}},
                    // $2 is the working package: a new archive takes the place of the template's.
                    ZeroExitCase{"ZipWritesAFreshArchive",
                                 "zip.exe",
                                 "#!/bin/sh\nrm -f \"$2\"\nzip -q \"$@\"\nexit 0\n",
                                 {"MENGHU_128K.supk", "缺少 META-INF/"}}),
    [](const testing::TestParamInfo<ZeroExitCase>& I) { return std::string(I.param.Name); });

TEST_F(RunLockTest, AnotherProcessHoldingTheLockRefusesTheRun) {
  StartProgram();
  MakeEarlierState();
  {
    TLockHolder Other(Paths().RunLock);
    if (!Other.Held()) GTEST_SKIP() << "flock(1) is not available";
    const auto Before = Snapshot(ProgramDir);
    Click(Form1->btnBlank, U8(ProgramDir / U8Path("猛虎.jpg")));
    ExpectBusyRefusal();
    EXPECT_EQ(Snapshot(ProgramDir), Before);
  }
  Boxes.clear();
  Click(Form1->btnBlank, U8(ProgramDir / U8Path("猛虎.jpg")));
  ExpectCompletion("MENGHU_128K.supk", "128K");
}

TEST_F(RunTest, APickedPipeIsRefusedAtOnce) {
  StartProgram();
  const fs::path Fifo = Pictures() / "pipe.jpg";
  ASSERT_EQ(::mkfifo(Fifo.c_str(), 0644), 0);
  {
    const THangGuard Guard(60);  // the picture copy used to wait on the pipe for ever
    Click(Form1->btnBlank, Fifo.string());
  }
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].Text, "Cannot open file \"" + Fifo.string() + "\". 这是一个管道，不是普通文件");
  EXPECT_EQ(Boxes[0].Type, unsigned(MB_OK | MB_ICONSTOP));
  EXPECT_FALSE(fs::exists(ProgramDir / "temp/YuanTu.jpg"));
}
}  // namespace

namespace {
// The package of a whole run, installed by its own updater the way the phone's recovery
// runs it, under qemu-arm: the "logo" partition must then hold its logo_new.img.
TEST_F(RunTest, PackageOfARunInstallsIntoTheLogoPartition) {
  StartProgram();
  Click(Form1->btnBlank, U8(ProgramDir / U8Path("猛虎.jpg")));
  ExpectCompletion("MENGHU_128K.supk", "128K");
  const fs::path Out = Pictures() / "install";
  const int Status = Shell(std::string(U830_INSTALL_IN_QEMU) + " " + Quoted(ProgramDir / "MENGHU_128K.supk") + " " +
                           Quoted(Out) + " > " + Quoted(Pictures() / "install.log") + " 2>&1");
  if (WIFEXITED(Status) && WEXITSTATUS(Status) == 77) GTEST_SKIP() << ReadAll(Pictures() / "install.log");
  ASSERT_EQ(Status, 0) << ReadAll(Pictures() / "install.log");
  EXPECT_EQ(ReadAll(Out / "logo-partition.img").substr(0, 262144),
            Entry(ProgramDir / "MENGHU_128K.supk", "logo_new.img"));
  EXPECT_NE(ReadAll(Out / "pipe.txt").find("ui_print Install complete!"), std::string::npos)
      << ReadAll(Out / "pipe.txt");
}
}  // namespace

namespace {
TEST_F(RunTest, MissingTypedFileNamesTheSystemsReason) {
  StartProgram();
  const fs::path Missing = Pictures() / "gone.jpg";
  Click(Form1->btnBlank, Missing.string());
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].Text, "Cannot open file \"" + Missing.string() + "\". No such file or directory");
}
}  // namespace
