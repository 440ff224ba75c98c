// Whole runs on Linux: stand-in gzip and zip scripts, a pipe picked as the picture, a lock held
// by another process, and the package installed by its updater under qemu.
#include "RunTest.h"

#include "RunPaths.h"
#include "SystemTestFiles.h"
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
                    // Too large for any capacity as well: gzip's fault is the one told.
                    ZeroExitCase{"GzipLeavesLargeGarbage",
                                 "gzip.exe",
                                 "#!/bin/sh\n{ printf 'no gzip'; head -c 300000 /dev/zero; } > \"$2.gz\"\nexit 0\n",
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

// The whole way back, as the README tells it: the phone gets package A, then B, whose install
// saves the partition as A left it on the card; that backup opened in the window becomes a
// restore package, and installed after A and B it gives the partition back as A left it.
TEST_F(RunTest, ABackupMadeIntoARestorePackageGivesThePartitionBack) {
  StartProgram();
  Click(Form1->btnBlank, U8(ProgramDir / U8Path("猛虎.jpg")));
  ExpectCompletion("MENGHU_128K.supk", "128K");
  const fs::path A = Pictures() / "A.supk", B = Pictures() / "B.supk";
  fs::rename(ProgramDir / "MENGHU_128K.supk", A);
  SaveBmp(NoisyPicture(320, 480, 60), Pictures() / "b.bmp");
  Click(Form1->btnBlank, U8(Pictures() / "b.bmp"));
  ExpectCompletion("B_128K.supk", "128K");
  fs::rename(ProgramDir / "B_128K.supk", B);
  const auto Install = [&](const std::vector<fs::path>& Packages, const fs::path& Out) {
    std::string Command = U830_INSTALL_IN_QEMU;
    for (const fs::path& P : Packages) Command += " " + Quoted(P);
    const fs::path Log = Out.string() + ".log";
    const int Status = Shell(Command + " " + Quoted(Out) + " > " + Quoted(Log) + " 2>&1");
    if (WIFEXITED(Status) && WEXITSTATUS(Status) == 77) return std::string("skip: ") + ReadAll(Log);
    return Status == 0 ? std::string() : ReadAll(Log);
  };
  const std::string OnlyA = Install({A}, Pictures() / "onlyA");
  if (OnlyA.rfind("skip: ", 0) == 0) GTEST_SKIP() << OnlyA;
  ASSERT_EQ(OnlyA, "");
  ASSERT_EQ(Install({A, B}, Pictures() / "AB"), "");
  const fs::path Backup = Pictures() / "AB" / "card" / "u830logo-backup" / "logo-0002.img";
  ASSERT_TRUE(fs::exists(Backup));
  EXPECT_EQ(ReadAll(Backup), ReadAll(Pictures() / "onlyA" / "logo-partition.img"));

  Boxes.clear();
  Form1->OpenFile(U8(Backup));
  ASSERT_TRUE(Form1->btnRestore->Enabled()) << (Boxes.empty() ? "" : Boxes[0].Text);
  Form1->btnRestore->Click();
  const fs::path Restore = ProgramDir / "RESTORE_logo-0002.supk";
  ASSERT_TRUE(fs::exists(Restore)) << (Boxes.empty() ? "" : Boxes.back().Text);
  ASSERT_EQ(Install({A, B, Restore}, Pictures() / "ABR"), "");
  EXPECT_TRUE(ReadAll(Pictures() / "ABR" / "logo-partition.img") ==
              ReadAll(Pictures() / "onlyA" / "logo-partition.img"))
      << "the restore package did not give the partition back as A left it";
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

namespace {
// A program folder the user cannot write (installed under /usr, a read-only share): the
// program works in the user's folders and leaves its own folder as it found it.
class PerUserRunTest : public RunTest, public testing::WithParamInterface<bool> {
protected:
  void SetUp() override {
    RunTest::SetUp();
    fs::create_directories(Home());
    DataVar = std::make_unique<TEnvironmentVariable>("XDG_DATA_HOME", U8(Home() / "data").c_str());
    CacheVar = std::make_unique<TEnvironmentVariable>("XDG_CACHE_HOME", U8(Home() / "cache").c_str());
  }
  void TearDown() override {
    CloseProgram();
    ReadOnly.reset();
    RunTest::TearDown();
    DataVar.reset();
    CacheVar.reset();
    fs::remove_all(Home());
  }
  fs::path Home() const { return ProgramDir.parent_path() / (ProgramDir.filename().string() + "-home"); }
  fs::path Packages() const { return Home() / "data/u830logo"; }
  fs::path Work() const { return Home() / "cache/u830logo"; }

  std::unique_ptr<TEnvironmentVariable> DataVar, CacheVar;
  std::unique_ptr<TReadOnlyFolder> ReadOnly;
};

TEST_P(PerUserRunTest, AReadOnlyProgramFolderSendsTheRunToTheUsersFolders) {
  const bool Relative = GetParam();
  ReadOnly = std::make_unique<TReadOnlyFolder>(U8(ProgramDir));
  if (!ReadOnly->Made()) GTEST_SKIP() << "no read-only program folder: " << ReadOnly->Reason();
  StartProgram();
  EXPECT_TRUE(Boxes.empty()) << Boxes[0].Text;
  ASSERT_TRUE(fs::exists(Packages() / U8Path("猛虎.jpg")));
  EXPECT_EQ(FilesIn(Work() / "temp"), (std::vector<std::string>{"gzip.exe", "zip.exe"}));
  ASSERT_NE(Form1->Label7, nullptr);
  EXPECT_EQ(Form1->ComponentCount(), kComponents + 1);
  EXPECT_TRUE(Form1->Label7->Visible());
  EXPECT_EQ(Form1->Label7->Left(), 8);
  EXPECT_EQ(Form1->Label7->Top(), 408);
  EXPECT_EQ(Form1->Label7->ShownCursor(), crHandPoint);
  EXPECT_EQ(Form1->Label7->Caption(), "生成的升级包保存在：" + U8(Packages()) + "/");

  Click(Relative ? Form1->btnBlank : Form1->btnNoBlank, U8(Packages() / U8Path("猛虎.jpg")));
  ExpectCompletion("MENGHU_128K.supk", "128K");
  CheckPackage(Packages() / "MENGHU_128K.supk", "128K", "YuanTu.jpg", Packages() / U8Path("猛虎.jpg"), nullptr);
  EXPECT_EQ(FilesIn(Packages()), (std::vector<std::string>{"MENGHU_128K.supk", "猛虎.jpg"}));
  EXPECT_EQ(FilesIn(Work() / "temp"), (std::vector<std::string>{"gzip.exe", "run.lock", "zip.exe"}));
  EXPECT_TRUE(fs::is_empty(ProgramDir)) << "the program folder took a file";
  // The relative mode's paths lead from the package folder, as they led from the program's.
  EXPECT_TRUE(fs::equivalent(fs::current_path(), Packages()));

  Form1->Label7->Click();
  ASSERT_EQ(Opened.size(), 1u);
  EXPECT_EQ(Opened[0], U8(Packages()) + "/");
}

INSTANTIATE_TEST_SUITE_P(Buttons, PerUserRunTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& I) {
                           return std::string(I.param ? "btnBlank" : "btnNoBlank");
                         });

TEST_F(PerUserRunTest, AWritableProgramFolderLeavesTheUsersFoldersAlone) {
  StartProgram();
  EXPECT_EQ(Form1->Label7, nullptr);
  Click(Form1->btnBlank, U8(ProgramDir / U8Path("猛虎.jpg")));
  ExpectCompletion("MENGHU_128K.supk", "128K");
  EXPECT_EQ(FilesIn(ProgramDir), (std::vector<std::string>{"MENGHU_128K.supk", "temp", "猛虎.jpg"}));
  ExpectOnlyTheTools();
  EXPECT_TRUE(fs::is_empty(Home())) << "the user's folders were made";
}
}  // namespace
