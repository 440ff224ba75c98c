#include "Classes.h"
#include "Exceptions.h"
#include "SysUtils.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <vector>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
// /dev/full takes no byte: every write fails with ENOSPC.
const std::string kFullDiskMessage = "Stream write error\n\"/dev/full\". No space left on device";

std::vector<std::string> FilesIn(const std::string& Dir) {
  std::vector<std::string> Names;
  for (const auto& E : std::filesystem::directory_iterator(Dir)) Names.push_back(E.path().filename().string());
  std::sort(Names.begin(), Names.end());
  return Names;
}

std::string MessageOf(const std::function<void()>& F) {
  try {
    F();
  } catch (const Exception& E) {
    return E.Message();
  }
  return "(no exception)";
}

TEST(FileStream, WritesReadsSeeksAndReportsItsSize) {
  TTempDir Dir;
  const std::string Name = Dir.Path() + "a.bin";
  {
    TFileStream F(Name, fmCreate);
    F.WriteBuffer("abcdef", 6);
    EXPECT_EQ(F.Size(), 6);
    EXPECT_EQ(F.Position(), 6);  // Size leaves the position where it was
  }
  TFileStream F(Name, fmOpenRead);
  F.SetPosition(2);
  char Buf[4] = {};
  F.ReadBuffer(Buf, 3);
  EXPECT_EQ(std::string(Buf, 3), "cde");
  EXPECT_THROW(F.ReadBuffer(Buf, 4), EReadError);  // only one byte left
  EXPECT_EQ(F.Write("x", 1), 0);                   // opened read-only
}

TEST(FileStream, CreateTruncatesAnExistingFile) {
  TTempDir Dir;
  WriteBytes(Dir.Path() + "a", TBytes(100, 1));
  TFileStream F(Dir.Path() + "a", fmCreate);
  EXPECT_EQ(F.Size(), 0);
}

TEST(FileStream, OpenErrorsNameTheFullPathAndTheReason) {
  TTempDir Dir;
  EXPECT_EQ(MessageOf([&] { TFileStream F(Dir.Path() + "missing", fmOpenRead); }),
            "Cannot open file \"" + Dir.Path() + "missing\". No such file or directory");
  EXPECT_EQ(MessageOf([&] { TFileStream F(Dir.Path() + "no/such.bin", fmCreate); }),
            "Cannot create file \"" + Dir.Path() + "no/such.bin\". No such file or directory");
}

TEST(FileStream, RelativeNamesAreReportedInFull) {
  TTempDir Dir;
  const std::string Old = GetCurrentDir();
  ASSERT_TRUE(SetCurrentDir(Dir.Path()));
  const std::string M = MessageOf([] { TFileStream F("./temp/x.gz", fmOpenRead); });
  SetCurrentDir(Old);
  EXPECT_EQ(M, "Cannot open file \"" + Dir.Path() + "temp/x.gz\". No such file or directory");
}

TEST(FileStream, ExclusiveOpenKeepsOthersOut) {
  TTempDir Dir;
  WriteBytes(Dir.Path() + "f.gz", TBytes(10, 0));
  auto First = std::make_unique<TFileStream>(Dir.Path() + "f.gz", fmOpenRead | fmShareExclusive);
  EXPECT_THROW(TFileStream(Dir.Path() + "f.gz", fmOpenRead | fmShareExclusive), EFOpenError);
  First.reset();
  EXPECT_NO_THROW(TFileStream(Dir.Path() + "f.gz", fmOpenRead | fmShareExclusive));
}

TEST(FileStream, AFullDiskRaisesStreamWriteError) {
  TFileStream F("/dev/full", fmCreate);
  EXPECT_EQ(MessageOf([&] { F.WriteBuffer("abc", 3); }), kFullDiskMessage);
}

TEST(BufferedFileStream, GathersWritesAndKeepsTheirOrder) {
  TTempDir Dir;
  const TBytes Data = PseudoRandomBytes(100000, 3);
  {
    TBufferedFileStream F(Dir.Path() + "b", fmCreate, 1000);
    // Pieces smaller than, equal to and larger than the buffer.
    std::size_t At = 0;
    for (std::size_t Piece : {1u, 640u, 999u, 1000u, 5000u, 7u}) {
      while (At + Piece <= Data.size() && At < 60000) {
        F.WriteBuffer(Data.data() + At, static_cast<std::int64_t>(Piece));
        At += Piece;
      }
    }
    F.WriteBuffer(Data.data() + At, static_cast<std::int64_t>(Data.size() - At));
    EXPECT_EQ(F.Position(), 100000);
    F.FlushBuffer();
  }
  EXPECT_EQ(ReadBytes(Dir.Path() + "b"), Data);
}

TEST(BufferedFileStream, AFullDiskRaisesStreamWriteErrorOnFlush) {
  TBufferedFileStream F("/dev/full", fmCreate);
  F.WriteBuffer("abc", 3);
  EXPECT_EQ(MessageOf([&] { F.FlushBuffer(); }), kFullDiskMessage);
}

TEST(FileStream, CopyFromCopiesAllOrACount) {
  TTempDir Dir;
  const TBytes Data = PseudoRandomBytes(200000, 7);  // more than one block
  WriteBytes(Dir.Path() + "src", Data);
  TFileStream Src(Dir.Path() + "src", fmOpenRead);
  {
    TFileStream Dst(Dir.Path() + "all", fmCreate);
    Src.SetPosition(123);
    EXPECT_EQ(Dst.CopyFrom(Src, 0), 200000);  // 0: the whole source from its start
  }
  EXPECT_EQ(ReadBytes(Dir.Path() + "all"), Data);
  {
    TFileStream Dst(Dir.Path() + "part", fmCreate);
    Src.SetPosition(10);
    EXPECT_EQ(Dst.CopyFrom(Src, 100), 100);
  }
  EXPECT_EQ(ReadBytes(Dir.Path() + "part"), TBytes(Data.begin() + 10, Data.begin() + 110));
  TFileStream Dst(Dir.Path() + "over", fmCreate);
  Src.SetPosition(199990);
  EXPECT_THROW(Dst.CopyFrom(Src, 100), EReadError);
}

TEST(FileStream, ClosesItsDescriptorWhenItGoes) {
  TTempDir Dir;
  const int Before = OpenDescriptorCount();
  { TFileStream F(Dir.Path() + "a", fmCreate); }
  try {
    TFileStream F(Dir.Path() + "missing", fmOpenRead);
  } catch (const EFOpenError&) {
  }
  EXPECT_EQ(OpenDescriptorCount(), Before);
}

// Paths that are not regular files: a reader must be refused at once, never wait on them.
struct TNotAFile {
  const char* Name;
  std::string (*Make)(const TTempDir& Dir);
  const char* Reason;
};
void PrintTo(const TNotAFile& C, std::ostream* Os) { *Os << C.Name; }

std::string MakeFifo(const TTempDir& Dir) {
  const std::string P = Dir.Path() + "pipe.jpg";
  return ::mkfifo(P.c_str(), 0644) == 0 ? P : "";
}
std::string MakeDirectory(const TTempDir& Dir) {
  ForceDirectories(Dir.Path() + "folder.jpg");
  return Dir.Path() + "folder.jpg";
}
std::string MakeDevice(const TTempDir&) { return "/dev/null"; }
std::string MakeSocket(const TTempDir& Dir) {
  const std::string P = Dir.Path() + "socket.jpg";
  sockaddr_un A{};
  A.sun_family = AF_UNIX;
  if (P.size() >= sizeof A.sun_path) return "";
  P.copy(A.sun_path, P.size());
  const int Fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);  // stays bound while the program runs
  return ::bind(Fd, reinterpret_cast<const sockaddr*>(&A), sizeof A) == 0 ? P : "";
}

class NotAFileTest : public testing::TestWithParam<TNotAFile> {};

TEST_P(NotAFileTest, EveryReaderIsRefusedAtOnce) {
  TTempDir Dir;
  const std::string Path = GetParam().Make(Dir);
  ASSERT_FALSE(Path.empty()) << "could not make the " << GetParam().Name;
  const std::string Expected = "Cannot open file \"" + Path + "\". " + GetParam().Reason;
  const THangGuard Guard(20);  // a reader that waits on a pipe ends the program
  const int Before = OpenDescriptorCount();
  for (const unsigned Mode : {unsigned(fmOpenRead), fmOpenRead | fmShareExclusive, unsigned(fmOpenReadWrite)})
    EXPECT_EQ(MessageOf([&] { TFileStream F(Path, Mode); }), Expected) << Mode;
  EXPECT_EQ(MessageOf([&] { CopyFileA(Path, Dir.Path() + "copy.jpg", false); }), Expected);
  EXPECT_FALSE(FileExists(Dir.Path() + "copy.jpg"));
  EXPECT_EQ(OpenDescriptorCount(), Before);
}

INSTANTIATE_TEST_SUITE_P(NotRegular, NotAFileTest,
                         testing::Values(TNotAFile{"Fifo", MakeFifo, "这是一个管道，不是普通文件"},
                                         TNotAFile{"Directory", MakeDirectory, "这是一个文件夹，不是普通文件"},
                                         TNotAFile{"CharDevice", MakeDevice, "这是一个设备，不是普通文件"},
                                         TNotAFile{"Socket", MakeSocket, "这是一个套接字，不是普通文件"}),
                         [](const testing::TestParamInfo<TNotAFile>& I) { return std::string(I.param.Name); });

TEST(FileStream, AWriteOnlyOpenOfADeviceStillWorks) {
  TFileStream F("/dev/null", fmOpenWrite);
  EXPECT_NO_THROW(F.WriteBuffer("abc", 3));
}

class TBytesStream : public TCustomMemoryStream {
public:
  explicit TBytesStream(TBytes Bytes) { FData = std::move(Bytes); }
};

TEST(SaveToFile, ReplacesARunningProgramAndMakesItExecutable) {
  TTempDir Dir;
  const std::string Program = Dir.Path() + "gzip.exe";
  WriteBytes(Program, ReadBytes("/bin/cat"));
  ::chmod(Program.c_str(), 0755);
  TRunningProgram Running(Program);  // writing into it in place fails: "Text file busy"
  ASSERT_TRUE(Running.Running());
  const TBytes New = PseudoRandomBytes(100000, 5);
  TBytesStream(New).SaveToFile(Program, true);
  EXPECT_EQ(ReadBytes(Program), New);
  struct stat St {};
  ASSERT_EQ(::stat(Program.c_str(), &St), 0);
  EXPECT_EQ(St.st_mode & 0777, 0755u);
  EXPECT_EQ(FilesIn(Dir.Path()), std::vector<std::string>{"gzip.exe"});
}

TEST(SaveToFile, ReplacesAFileThatAnotherStreamHoldsExclusively) {
  TTempDir Dir;
  WriteBytes(Dir.Path() + "zip.exe", TBytes(10, 1));
  TFileStream Holder(Dir.Path() + "zip.exe", fmOpenRead | fmShareExclusive);
  TBytesStream(TBytes(20, 2)).SaveToFile(Dir.Path() + "zip.exe");
  EXPECT_EQ(ReadBytes(Dir.Path() + "zip.exe"), TBytes(20, 2));
}

TEST(SaveToFile, AWriteTheDiskRefusesKeepsTheOldFileAndLeavesNoTemporary) {
  TTempDir Dir;
  const std::string Target = Dir.Path() + "猛虎.jpg";
  WriteBytes(Target, TBytes(100, 7));
  std::string Message;
  {
    const TFileSizeLimit Limit(4096);
    Message = MessageOf([&] { TBytesStream(PseudoRandomBytes(100000, 1)).SaveToFile(Target, true); });
  }
  EXPECT_EQ(Message, "Stream write error\n\"" + Target + "\". File too large");
  EXPECT_EQ(ReadBytes(Target), TBytes(100, 7));
  EXPECT_EQ(FilesIn(Dir.Path()), std::vector<std::string>{"猛虎.jpg"});
}

TEST(SaveToFile, AFolderThatCannotTakeTheFileNamesTheTarget) {
  TTempDir Dir;
  WriteBytes(Dir.Path() + "temp", TBytes(1, 0));
  EXPECT_EQ(MessageOf([&] { TBytesStream(TBytes(5, 0)).SaveToFile(Dir.Path() + "temp/zip.exe", true); }),
            "Cannot create file \"" + Dir.Path() + "temp/zip.exe\". Not a directory");
}

TEST(ResourceStream, AMissingResourceIsNamedAsSpelt) {
  // This test program embeds no data files.
  EXPECT_EQ(MessageOf([] { TResourceStream R("No_Such", "file"); }), "Resource No_Such not found");
  EXPECT_EQ(MessageOf([] { TResourceStream R("logo_new", "RCDATA"); }), "Resource logo_new not found");
}
}  // namespace
