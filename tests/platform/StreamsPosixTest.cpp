// The streams' cases that need Linux: a full disk (/dev/full), a file-size limit, pipes,
// devices and sockets, a running program's file, and errno's words.
#include "StreamsTestSupport.h"
#include "SysUtils.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
// /dev/full takes no byte: every write fails with ENOSPC.
const std::string kFullDiskMessage = "Stream write error\n\"/dev/full\". No space left on device";

// Unbuffered, the write reaches the device and fails at once.
TEST(FileStream, AFullDiskRaisesStreamWriteError) {
  TFileStream F("/dev/full", fmCreate);
  EXPECT_EQ(MessageOf([&] { F.WriteBuffer("abc", 3); }), kFullDiskMessage);
}

TEST(BufferedFileStream, AFullDiskRaisesStreamWriteErrorOnFlush) {
  // The 3 bytes fit in the buffer, so the write succeeds and the error only surfaces on flush.
  TBufferedFileStream F("/dev/full", fmCreate);
  F.WriteBuffer("abc", 3);
  EXPECT_EQ(MessageOf([&] { F.FlushBuffer(); }), kFullDiskMessage);
}

// Each maker returns a non-regular file's path, or "" when it could not be made, which the shared
// test asserts against.
std::string MakeFifo(const TTempDir& Dir) {
  const std::string P = Dir.Path() + "pipe.jpg";
  return ::mkfifo(P.c_str(), 0644) == 0 ? P : "";
}
std::string MakeDevice(const TTempDir&) { return "/dev/null"; }
std::string MakeSocket(const TTempDir& Dir) {
  const std::string P = Dir.Path() + "socket.jpg";
  sockaddr_un A{};
  A.sun_family = AF_UNIX;
  // sun_path has a fixed size; a path without room for its terminating zero is given up, and the
  // zeroed address supplies that zero after the copy.
  if (P.size() >= sizeof A.sun_path) return "";
  P.copy(A.sun_path, P.size());
  const int Fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);  // stays bound while the program runs
  return ::bind(Fd, reinterpret_cast<const sockaddr*>(&A), sizeof A) == 0 ? P : "";
}

// These join the folder case instantiated in StreamsTest.cpp under the same NotAFileTest.
INSTANTIATE_TEST_SUITE_P(NotRegular, NotAFileTest,
                         testing::Values(TNotAFile{"Fifo", MakeFifo, "这是一个管道，不是普通文件"},
                                         TNotAFile{"CharDevice", MakeDevice, "这是一个设备，不是普通文件"},
                                         TNotAFile{"Socket", MakeSocket, "这是一个套接字，不是普通文件"}),
                         [](const testing::TestParamInfo<TNotAFile>& I) { return std::string(I.param.Name); });

// The refusal covers the read modes tested in NotAFileTest; a write-only open of a device still
// goes through.
TEST(FileStream, AWriteOnlyOpenOfADeviceStillWorks) {
  TFileStream F("/dev/null", fmOpenWrite);
  EXPECT_NO_THROW(F.WriteBuffer("abc", 3));
}

TEST(SaveToFile, ReplacesARunningProgramAndMakesItExecutable) {
  TTempDir Dir;
  const std::string Program = Dir.Path() + "gzip.exe";
  WriteBytes(Program, ReadBytes("/bin/cat"));
  ::chmod(Program.c_str(), 0755);
  TRunningProgram Running(Program);  // writing into it in place fails: "Text file busy"
  ASSERT_TRUE(Running.Running());
  const TBytes New = PseudoRandomBytes(100000, 5);
  // The new bytes must take the name without writing into the busy file; the file keeps mode 0755
  // and nothing else is left in the folder.
  TBytesStream(New).SaveToFile(Program, true);
  EXPECT_EQ(ReadBytes(Program), New);
  struct stat St {};
  ASSERT_EQ(::stat(Program.c_str(), &St), 0);
  EXPECT_EQ(St.st_mode & 0777, 0755u);
  EXPECT_EQ(FilesIn(Dir.Path()), std::vector<std::string>{"gzip.exe"});
}

TEST(SaveToFile, AWriteTheDiskRefusesKeepsTheOldFileAndLeavesNoTemporary) {
  TTempDir Dir;
  const std::string Target = Dir.Path() + "猛虎.jpg";
  WriteBytes(Target, TBytes(100, 7));
  std::string Message;
  {
    // Within this scope no file may grow past 4096 bytes, so the 100000-byte save fails with "File
    // too large".
    const TFileSizeLimit Limit(4096);
    Message = MessageOf([&] { TBytesStream(PseudoRandomBytes(100000, 1)).SaveToFile(Target, true); });
  }
  EXPECT_EQ(Message, "Stream write error\n\"" + Target + "\". File too large");
  // The old 100 bytes survive and no temporary remains beside them.
  EXPECT_EQ(ReadBytes(Target), TBytes(100, 7));
  EXPECT_EQ(FilesIn(Dir.Path()), std::vector<std::string>{"猛虎.jpg"});
}

TEST(SaveToFile, AFolderThatCannotTakeTheFileNamesTheTarget) {
  TTempDir Dir;
  // A regular file named temp stands where the folder would be, giving "Not a directory"; the
  // message names the target, not any temporary.
  WriteBytes(Dir.Path() + "temp", TBytes(1, 0));
  EXPECT_EQ(MessageOf([&] { TBytesStream(TBytes(5, 0)).SaveToFile(Dir.Path() + "temp/zip.exe", true); }),
            "Cannot create file \"" + Dir.Path() + "temp/zip.exe\". Not a directory");
}

// flock is advisory: the new file takes the name while the old one stays open.
TEST(SaveToFile, ReplacesAFileThatAnotherStreamHoldsExclusively) {
  TTempDir Dir;
  WriteBytes(Dir.Path() + "zip.exe", TBytes(10, 1));
  TFileStream Holder(Dir.Path() + "zip.exe", fmOpenRead | fmShareExclusive);
  // Holder keeps the old 10 bytes open while the name comes to lead to the new 20.
  TBytesStream(TBytes(20, 2)).SaveToFile(Dir.Path() + "zip.exe");
  EXPECT_EQ(ReadBytes(Dir.Path() + "zip.exe"), TBytes(20, 2));
}

}  // namespace
