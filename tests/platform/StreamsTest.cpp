/*
 * Checks the file streams: TFileStream's reads, writes, seeks, truncation, exclusive sharing and
 * open messages; TBufferedFileStream's gathered writes; CopyFrom's whole and counted copies;
 * TResourceStream's message for an absent resource. Messages are compared whole: "Cannot open
 * file" or "Cannot create file", the full path in quotes, then the reason. NotAFileTest is
 * instantiated here with a folder, beside its POSIX cases. Descriptor counts taken before and
 * after show that failed opens keep nothing open.
 */
#include "Classes.h"
#include "Exceptions.h"
#include "SysUtils.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include "StreamsTestSupport.h"

#include <memory>

namespace {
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
  // fmCreate empties an existing file: 100 bytes become 0.
  EXPECT_EQ(F.Size(), 0);
}

TEST(FileStream, OpenErrorsNameTheFullPathAndTheReason) {
  TTempDir Dir;
  // A failed open reads "Cannot open file", a failed create "Cannot create file", each with the
  // full path and the system's reason text.
  EXPECT_EQ(MessageOf([&] { TFileStream F(Dir.Path() + "missing", fmOpenRead); }),
            "Cannot open file \"" + Dir.Path() + "missing\". " + FileNotFoundText());
  EXPECT_EQ(MessageOf([&] { TFileStream F(Dir.Path() + "no/such.bin", fmCreate); }),
            "Cannot create file \"" + ExpandFileName(Dir.Path() + "no/such.bin") + "\". " + PathNotFoundText());
}

TEST(FileStream, RelativeNamesAreReportedInFull) {
  TTempDir Dir;
  const std::string Old = GetCurrentDir();
  ASSERT_TRUE(SetCurrentDir(Dir.Path()));
  // "./" is resolved against the current directory, so the message names Dir's temp/x.gz in full.
  const std::string M = MessageOf([] { TFileStream F("./temp/x.gz", fmOpenRead); });
  SetCurrentDir(Old);
  EXPECT_EQ(M, "Cannot open file \"" + Dir.Path() + "temp/x.gz\". " + PathNotFoundText());
}

TEST(FileStream, ExclusiveOpenKeepsOthersOut) {
  TTempDir Dir;
  WriteBytes(Dir.Path() + "f.gz", TBytes(10, 0));
  auto First = std::make_unique<TFileStream>(Dir.Path() + "f.gz", fmOpenRead | fmShareExclusive);
  // While First holds the file a second exclusive open fails with EFOpenError; once First is gone
  // the same open succeeds.
  EXPECT_THROW(TFileStream(Dir.Path() + "f.gz", fmOpenRead | fmShareExclusive), EFOpenError);
  First.reset();
  EXPECT_NO_THROW(TFileStream(Dir.Path() + "f.gz", fmOpenRead | fmShareExclusive));
}

TEST(BufferedFileStream, GathersWritesAndKeepsTheirOrder) {
  TTempDir Dir;
  const TBytes Data = PseudoRandomBytes(100000, 3);
  {
    // A 1000-byte buffer, far smaller than the 100000 bytes written.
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
    // Position counts the bytes still held in the buffer.
    EXPECT_EQ(F.Position(), 100000);
    // Flushed explicitly before the stream goes; the file must then match Data byte for byte.
    F.FlushBuffer();
  }
  EXPECT_EQ(ReadBytes(Dir.Path() + "b"), Data);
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
    // A count copies from the current position: bytes 10 to 109.
    EXPECT_EQ(Dst.CopyFrom(Src, 100), 100);
  }
  EXPECT_EQ(ReadBytes(Dir.Path() + "part"), TBytes(Data.begin() + 10, Data.begin() + 110));
  TFileStream Dst(Dir.Path() + "over", fmCreate);
  Src.SetPosition(199990);
  // Only 10 bytes remain after 199990, so a count of 100 raises EReadError.
  EXPECT_THROW(Dst.CopyFrom(Src, 100), EReadError);
}

TEST(FileStream, ClosesItsDescriptorWhenItGoes) {
  TTempDir Dir;
  // A stream that closes normally and an open that throws must both give back their descriptors.
  const int Before = OpenDescriptorCount();
  { TFileStream F(Dir.Path() + "a", fmCreate); }
  try {
    TFileStream F(Dir.Path() + "missing", fmOpenRead);
  } catch (const EFOpenError&) {
  }
  EXPECT_EQ(OpenDescriptorCount(), Before);
}

std::string MakeDirectory(const TTempDir& Dir) {
  // A folder whose name looks like an image file.
  ForceDirectories(Dir.Path() + "folder.jpg");
  return Dir.Path() + "folder.jpg";
}
TEST_P(NotAFileTest, EveryReaderIsRefusedAtOnce) {
  TTempDir Dir;
  const std::string Path = GetParam().Make(Dir);
  ASSERT_FALSE(Path.empty()) << "could not make the " << GetParam().Name;
  const std::string Expected = "Cannot open file \"" + Path + "\". " + GetParam().Reason;
  const THangGuard Guard(20);  // a reader that waits on a pipe ends the program
  const int Before = OpenDescriptorCount();
  // Plain read, exclusive read and read-write opens must all give the same message.
  for (const unsigned Mode : {unsigned(fmOpenRead), fmOpenRead | fmShareExclusive, unsigned(fmOpenReadWrite)})
    EXPECT_EQ(MessageOf([&] { TFileStream F(Path, Mode); }), Expected) << Mode;
  // CopyFileA is refused the same way, leaves no partial copy, and the descriptor count shows
  // nothing was kept open.
  EXPECT_EQ(MessageOf([&] { CopyFileA(Path, Dir.Path() + "copy.jpg", false); }), Expected);
  EXPECT_FALSE(FileExists(Dir.Path() + "copy.jpg"));
  EXPECT_EQ(OpenDescriptorCount(), Before);
}

INSTANTIATE_TEST_SUITE_P(Folder, NotAFileTest,
                         testing::Values(TNotAFile{"Directory", MakeDirectory, "这是一个文件夹，不是普通文件"}),
                         [](const testing::TestParamInfo<TNotAFile>& I) { return std::string(I.param.Name); });

TEST(ResourceStream, AMissingResourceIsNamedAsSpelt) {
  // This test program embeds no data files.
  EXPECT_EQ(MessageOf([] { TResourceStream R("No_Such", "file"); }), "Resource No_Such not found");
  // A name that looks real fails the same way, and the message spells it as given.
  EXPECT_EQ(MessageOf([] { TResourceStream R("logo_new", "RCDATA"); }), "Resource logo_new not found");
}
}  // namespace
