// gzip.exe is an ANSI program: in a program directory whose Chinese name the system's ANSI
// code page cannot write (an English Windows, code page 1252), it must be given the folder's
// short 8.3 form. ctest runs these tests under code page 936 and under 1252 as well
// (U830_EXPECT_ANSI_CODE_PAGE names the one expected).
#include "Exceptions.h"
#include "GzipStep.h"

#include <cstdlib>

namespace {
class ChineseProgramDirectory : public testing::Test {
protected:
  void SetUp() override {
    if (const char* Expected = std::getenv("U830_EXPECT_ANSI_CODE_PAGE")) {
      ASSERT_EQ(std::to_string(AnsiCodePage()), Expected);
    }
    ASSERT_TRUE(ForceDirectories(Base + "temp"));
    WriteBytes(Raw, Frame);
  }

  TTempDir Dir;
  const std::string Base = Dir.Path() + "猛虎 程序/";
  const std::string Gzip = Base + "temp/gzip.exe";
  const std::string Raw = Base + "temp/tempYuanTu.bmp";
  const TBytes Frame = PseudoRandomBytes(30000, 9);
};

TEST_F(ChineseProgramDirectory, TheRealGzipCompressesTheFrame) {
  CopyFileA(RealGzipProgram(), Gzip, false);
  {
    const std::unique_ptr<TFileStream> Compressed = CompressFrame(Gzip, Raw);
    EXPECT_EQ(Compressed->FileName(), Raw + ".gz");
  }
  EXPECT_EQ(ZlibGunzip(ReadBytes(Raw + ".gz")), Frame);
  EXPECT_EQ(ReadBytes(Raw), Frame);  // -k keeps the raw frame
}

// The stand-in opens its argument as an ANSI program does: only a path the code page can
// write reaches the file.
TEST_F(ChineseProgramDirectory, AnAnsiProgramReachesTheFrameByItsArgument) {
  const TBytes Member = ZlibGzip(Frame, 9);
  WriteBytes(Dir.Path() + "member.gz", Member);
  InstallFakeTool(Gzip, "copy 2 .gz " + Dir.Path() + "member.gz\n");
  EXPECT_NO_THROW(CompressFrame(Gzip, Raw));
  EXPECT_EQ(ReadBytes(Raw + ".gz"), Member);
}

TEST_F(ChineseProgramDirectory, RelativePathsWorkFromTheProgramDirectory) {
  CopyFileA(RealGzipProgram(), Gzip, false);
  const std::string Old = GetCurrentDir();
  ASSERT_TRUE(SetCurrentDir(Base));
  const std::int64_t Size = CompressByRelativePathsAndReturnTo(Old);
  EXPECT_GT(Size, 30000);
  EXPECT_EQ(ZlibGunzip(ReadBytes(Raw + ".gz")), Frame);
}
}  // namespace
