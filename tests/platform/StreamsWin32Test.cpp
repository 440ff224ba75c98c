// Streams on Windows: the share modes. A file opened with no sharing (the compressed frame,
// the run lock) keeps every other opener out with the system's reason.
#include "StreamsTestSupport.h"
#include "SysUtils.h"

#include "WinApi.h"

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

// Names that are no disk file: a reader must be refused at once, never wait on them.
std::string MakeDeviceName(const TTempDir& Dir) { return Dir.Path() + "nul.jpg"; }  // NUL, in any folder
std::string MakePipe(const TTempDir& Dir) {
  const std::string Name = "//./pipe/u830logo-" + ExtractFileName(Dir.Path().substr(0, Dir.Path().size() - 1));
  // One listening instance for each open the test makes; they stay until the program ends.
  for (int I = 0; I < 8; ++I)
    if (CreateNamedPipeA(Name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, PIPE_UNLIMITED_INSTANCES, 0, 0, 0,
                         nullptr) == INVALID_HANDLE_VALUE)
      return "";
  return Name;
}

INSTANTIATE_TEST_SUITE_P(NotRegular, NotAFileTest,
                         testing::Values(TNotAFile{"Device", MakeDeviceName, "这是一个设备，不是普通文件"},
                                         TNotAFile{"Pipe", MakePipe, "这是一个管道，不是普通文件"}),
                         [](const testing::TestParamInfo<TNotAFile>& I) { return std::string(I.param.Name); });

}  // namespace
