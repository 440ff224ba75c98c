// Streams on Windows: the share modes. A file opened with no sharing (the compressed frame,
// the run lock) keeps every other opener out with the system's reason.
#include "StreamsTestSupport.h"
#include "SysUtils.h"

#include <windows.h>

namespace {
std::string SharingViolation() { return SystemErrorText(ERROR_SHARING_VIOLATION); }

TEST(FileStreamWin32, AnExclusiveOpenTurnsASecondOpenerAwayWithTheSystemsReason) {
  TTempDir Dir;
  const std::string Name = Dir.Path() + "tempYuanTu.bmp.gz";
  WriteBytes(Name, TBytes(10, 0));
  TFileStream First(Name, fmOpenRead | fmShareExclusive);
  for (const unsigned Mode : {unsigned(fmOpenRead), fmOpenRead | fmShareExclusive, unsigned(fmOpenReadWrite)})
    EXPECT_EQ(MessageOf([&] { TFileStream Second(Name, Mode); }),
              "Cannot open file \"" + Name + "\". " + SharingViolation())
        << Mode;
}

TEST(FileStreamWin32, AFileAnotherProcessHoldsWithNoSharingCannotBeOpened) {
  TTempDir Dir;
  const std::string Name = Dir.Path() + "猛虎.jpg";
  WriteBytes(Name, TBytes(10, 0));
  {
    TLockHolder Other(Name);
    ASSERT_TRUE(Other.Held());
    EXPECT_EQ(MessageOf([&] { TFileStream F(Name, fmOpenRead); }),
              "Cannot open file \"" + Name + "\". " + SharingViolation());
    EXPECT_THROW(CopyFileA(Name, Dir.Path() + "copy.jpg", false), EFOpenError);
    EXPECT_FALSE(FileExists(Dir.Path() + "copy.jpg"));
  }
  EXPECT_NO_THROW(TFileStream(Name, fmOpenRead));
}

TEST(SaveToFileWin32, ARunningProgramThatHoldsTheBytesAlreadyStays) {
  TTempDir Dir;
  const std::string Program = Dir.Path() + "gzip.exe";
  InstallFakeTool(Program, "wait\n");
  const TBytes Bytes = ReadBytes(Program);
  TRunningProgram Running(Program);
  ASSERT_TRUE(Running.Running());
  EXPECT_NO_THROW(TBytesStream(Bytes).SaveToFile(Program, true));
  EXPECT_EQ(ReadBytes(Program), Bytes);
  EXPECT_EQ(FilesIn(Dir.Path()), (std::vector<std::string>{"gzip.exe", "gzip.exe.fake"}));
}

TEST(FileStreamWin32, AMissingFolderIsNamedWithTheSystemsReason) {
  TTempDir Dir;
  EXPECT_EQ(MessageOf([&] { TFileStream F(Dir.Path() + "no/such.gz", fmOpenRead); }),
            "Cannot open file \"" + Dir.Path() + "no/such.gz\". " + PathNotFoundText());
}
// No sharing means no renaming over it either: the file stays as it is, no temporary is left,
// and the error names both files.
TEST(SaveToFileWin32, AFileThatAnotherStreamHoldsExclusivelyStaysAndTheErrorSaysWhy) {
  TTempDir Dir;
  WriteBytes(Dir.Path() + "zip.exe", TBytes(10, 1));
  {
    TFileStream Holder(Dir.Path() + "zip.exe", fmOpenRead | fmShareExclusive);
    const std::string M = MessageOf([&] { TBytesStream(TBytes(20, 2)).SaveToFile(Dir.Path() + "zip.exe"); });
    EXPECT_NE(M.find(Dir.Path() + "zip.exe"), std::string::npos) << M;
    EXPECT_NE(M.find(SystemErrorText(ERROR_ACCESS_DENIED)), std::string::npos) << M;
  }
  EXPECT_EQ(ReadBytes(Dir.Path() + "zip.exe"), TBytes(10, 1));
  EXPECT_EQ(FilesIn(Dir.Path()), std::vector<std::string>{"zip.exe"});
}

}  // namespace
