// The run's lock on its working directory: one run at a time in a program directory, whether
// the other run is in this program or in another copy of it.
#include "Exceptions.h"
#include "RunPaths.h"
#include "SysUtils.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

namespace {
TEST(RunPaths, TheLockFileLiesInTheWorkingDirectory) {
  EXPECT_EQ(RunPaths("./", "/p/a.jpg").RunLock, "./temp/run.lock");
  EXPECT_EQ(RunPaths("/opt/u 830/", "a.jpg").RunLock, "/opt/u 830/temp/run.lock");
}

TEST(RunPaths, AWorkingBaseOfItsOwnTakesEveryWorkingFileButNotThePackage) {
  const RunPaths P("/out/", "/cache/u830logo/7-1/", "/p/tiger.JPG");
  EXPECT_EQ(P.WorkDir, "/cache/u830logo/7-1/temp");
  for (const std::string& Working :
       {P.ZipProgram, P.GzipProgram, P.PictureCopy, P.RawFrame, P.CompressedFrame, P.VersionDescription, P.LogoImage,
        P.WorkingPackage, P.RunLock, P.ReadmeCopy("160K")})
    EXPECT_EQ(Working.rfind("/cache/u830logo/7-1/temp/", 0), 0u) << Working;
  // The gzip header keeps the raw frame's name, so the names stay the window's.
  EXPECT_EQ(P.RawFrame, "/cache/u830logo/7-1/temp/tempYuanTu.JPG");
  EXPECT_EQ(P.ReadmeCopy("160K"), "/cache/u830logo/7-1/temp/160K.txt");
  EXPECT_EQ(P.UpdatePackage("TIGER_128K.supk"), "/out/TIGER_128K.supk");
  // One base is both.
  EXPECT_EQ(RunPaths("./", "a.bmp").ReadmeCopy("128K"), "./temp/128K.txt");
}

class RunLockTest : public testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(ForceDirectories(Dir.Path() + "temp")); }
  TTempDir Dir;
  RunPaths Paths{Dir.Path(), "x.jpg"};
  THangGuard Guard{30};  // a lock that waits ends the program instead of hanging it
};

TEST_F(RunLockTest, ASecondRunIsRefusedUntilTheFirstReleases) {
  std::unique_ptr<TFileStream> First = LockRun(Paths);
  ASSERT_NE(First, nullptr);
  EXPECT_EQ(LockRun(Paths), nullptr);
  // The relative form of the same directory is the same lock.
  const std::string Old = GetCurrentDir();
  ASSERT_TRUE(SetCurrentDir(Dir.Path()));
  EXPECT_EQ(LockRun(RunPaths("./", "y.bmp")), nullptr);
  SetCurrentDir(Old);
  First.reset();
  EXPECT_NE(LockRun(Paths), nullptr);
}

TEST_F(RunLockTest, AnotherProcessHoldingTheLockRefusesTheRun) {
  {
    TLockHolder Other(Paths.RunLock);
    if (!Other.Held()) GTEST_SKIP() << "flock(1) is not available";
    EXPECT_EQ(LockRun(Paths), nullptr);
  }
  EXPECT_NE(LockRun(Paths), nullptr);
}

TEST_F(RunLockTest, AMissingWorkingDirectoryIsACreateError) {
  const RunPaths Elsewhere(Dir.Path() + "nowhere/", "x.jpg");
  EXPECT_THROW(LockRun(Elsewhere), EFCreateError);
}
}  // namespace
