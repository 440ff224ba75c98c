/*
 * Tests the compression step, where CompressFrame runs an external gzip on the raw frame and
 * returns the resulting .gz file held open. It uses the real gzip, missing or failing programs,
 * and scripted ones that leave chosen bytes behind. Every failure must end in a message naming the
 * cause, with no .gz from an earlier run left in place. Accepted output must be exactly one gzip
 * member of the raw frame. The final tests run the whole path, from a BMP through RGB565 and gzip
 * to capacity choice and the logo image.
 */
#include "BmpMaker.h"
#include "GzipStep.h"
#include "Capacity.h"
#include "Compress.h"
#include "Exceptions.h"
#include "LogoImage.h"
#include "PictureIntake.h"
#include "Rgb565.h"
#include "SysUtils.h"
#include "GzipCheck.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

namespace {
using namespace std::chrono_literals;

bool Has(const std::string& S, const std::string& Part) { return S.find(Part) != std::string::npos; }

// The real gzip's verdict on a file where the system has gzip, zlib's elsewhere; zlib's must
// agree with it.
bool GzipTestPasses(const std::string& File) {
  // The EXPECT records a disagreement without stopping, and the reference verdict is still
  // returned to the caller's own check.
  const bool Verdict = ReferenceGzipTest(File);
  EXPECT_EQ(ZlibGzipTest(ReadBytes(File)), Verdict) << "zlib and gzip disagree on " << File;
  return Verdict;
}

TEST_F(GzipStep, TheRealGzipGivesOneMemberOfTheRawFrameHeldExclusively) {
  InstallRealGzip();
  LeaveStaleFrame();
  {
    // The stream lives only in this block, so the checks after it can open the .gz.
    const std::unique_ptr<TFileStream> Compressed = CompressFrame(Gzip, Raw);
    EXPECT_EQ(Compressed->FileName(), Raw + ".gz");
    // Random bytes hardly compress, so the size also shows the stale 100-byte file was replaced.
    EXPECT_GT(Compressed->Size(), 30000);  // random bytes do not shrink; not the stale 100
    // While the stream is open, a second exclusive open must fail, which shows the step holds the
    // file exclusively.
    EXPECT_THROW(TFileStream(Raw + ".gz", fmOpenRead | fmShareExclusive), EFOpenError);
  }
  EXPECT_TRUE(GzipTestPasses(Raw + ".gz"));
  EXPECT_EQ(ReferenceGunzip(Raw + ".gz"), Frame);
  EXPECT_EQ(ReadBytes(Raw), Frame);  // -k keeps the raw frame
}

TEST_F(GzipStep, RelativePathsResolveAgainstTheProgramDirectory) {
  InstallRealGzip();
  const std::string Old = GetCurrentDir();
  // The frame is then compressed through relative paths, given the directory to return to.
  ASSERT_TRUE(SetCurrentDir(Base));
  const std::int64_t Size = CompressByRelativePathsAndReturnTo(Old);
  EXPECT_GT(Size, 0);
  EXPECT_TRUE(GzipTestPasses(Raw + ".gz"));
}

struct TBadGzip {
  const char* Name;
  const char* Script;  // the stand-in's script; nullptr: no gzip.exe at all
  bool RemoveRaw;
  std::string Expected[2];
};

class GzipFailure : public GzipStep, public testing::WithParamInterface<TBadGzip> {};

// A clear error, and never a compressed frame of an earlier run in its place.
TEST_P(GzipFailure, EndsWithAClearErrorAndNoStaleFrame) {
  const TBadGzip& C = GetParam();
  // The Missing case installs nothing, so there is no gzip. UnreadableFrame runs the real gzip on
  // a raw frame that is deleted next.
  if (C.Script)
    InstallFakeTool(Gzip, C.Script);
  else if (C.RemoveRaw)
    InstallRealGzip();
  if (C.RemoveRaw) DeleteFile(Raw);
  LeaveStaleFrame();
  std::string Message;
  try {
    CompressFrame(Gzip, Raw, 5s);
    Message = "(no error)";
  } catch (const Exception& E) {
    Message = E.Message();
  }
  // Both expected parts must appear. A run with no error fails here, because "(no error)" contains
  // neither part.
  for (const std::string& Part : C.Expected) EXPECT_TRUE(Has(Message, Part)) << Message;
  EXPECT_FALSE(FileExists(Raw + ".gz"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GzipFailure,
    testing::Values(
        TBadGzip{"Missing", nullptr, false, {"gzip.exe", "无法启动"}},
        TBadGzip{"Failing", "out compressing\nerr gzip: disk trouble\nexit 1\n", false, {"退出码 1", "disk trouble"}},
        TBadGzip{"NoOutput", "exit 0\n", false, {"Cannot open file \"", "tempYuanTu.bmp.gz\". " + FileNotFoundText()}},
        TBadGzip{"UnreadableFrame", nullptr, true, {"gzip.exe", "退出码 1"}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// A gzip that exits 0 but leaves a compressed frame other than one member of the raw frame.
// The frame spans several of the check's blocks; what the stand-in leaves is made here from
// the real gzip's member of it.
struct TLeftFrame {
  const char* Name;
  // Builds the left-behind bytes from the real gzip's member and the raw frame.
  TBytes (*Make)(const TBytes& Member, const TBytes& Frame);
  bool GzipTestPasses;  // the real gzip's own verdict on it
  const char* Expected;
};

void PrintTo(const TLeftFrame& C, std::ostream* Os) { *Os << C.Name; }

TBytes GzipOf(const TBytes& Data, const char* Options = "-9") { return ReferenceGzip(Data, Options); }

TBytes Concat(TBytes A, const TBytes& B) {
  A.insert(A.end(), B.begin(), B.end());
  return A;
}

class LeftFrame : public GzipStep, public testing::WithParamInterface<TLeftFrame> {
protected:
  // 307200 bytes, the size of a 320 by 480 RGB565 frame, as the expected messages show.
  const TBytes BigFrame = PseudoRandomBytes(307200, 5);
};

TEST_P(LeftFrame, IsRefusedNamingGzipUnlessItIsOneMemberOfTheRawFrame) {
  const TLeftFrame& C = GetParam();
  WriteBytes(Raw, BigFrame);
  const std::string Left = Dir.Path() + "left.gz";
  // The reference verdict on the file must match the case's flag, so each case tests the step's
  // own check against what gzip itself would say.
  WriteBytes(Left, C.Make(GzipOf(BigFrame), BigFrame));
  EXPECT_EQ(GzipTestPasses(Left), C.GzipTestPasses);
  InstallFakeTool(Gzip, "copy 2 .gz " + Left + "\n");
  std::string Message;
  try {
    const std::unique_ptr<TFileStream> Compressed = CompressFrame(Gzip, Raw, 5s);
    // Reaching this point means the step accepted the file. The case must then expect acceptance,
    // and the held stream must start at 0 and hold exactly the left bytes.
    ASSERT_EQ(C.Expected, nullptr) << "refused nothing";
    EXPECT_EQ(Compressed->Position(), 0);
    TBytes Held(static_cast<std::size_t>(Compressed->Size()));
    Compressed->ReadBuffer(Held.data(), static_cast<std::int64_t>(Held.size()));
    EXPECT_EQ(Held, ReadBytes(Left));
    EXPECT_THROW(TFileStream(Raw + ".gz", fmOpenRead | fmShareExclusive), EFOpenError);
    return;
  } catch (const EProgramError& E) {
    Message = E.Message();
  }
  ASSERT_NE(C.Expected, nullptr) << Message;
  EXPECT_TRUE(Has(Message, "gzip")) << Message;
  EXPECT_TRUE(Has(Message, "tempYuanTu.bmp.gz")) << Message;
  EXPECT_TRUE(Has(Message, C.Expected)) << Message;
  // A refusal must leave the raw frame untouched.
  EXPECT_EQ(ReadBytes(Raw), BigFrame);
}

// Flips the low bit of the byte FromEnd bytes from the end. On the 307200-byte frame, Flip(F,
// 1000) changes byte 306200, the offset the OtherBytes message names. On a member, the gzip
// trailer ends with CRC-32 then ISIZE, four bytes each, so Flip(M, 8) hits the CRC and Flip(M, 4)
// hits ISIZE.
TBytes Flip(TBytes B, std::size_t FromEnd) {
  B[B.size() - FromEnd] ^= 0x01;
  return B;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LeftFrame,
    testing::Values(
        TLeftFrame{"RealGzip", [](const TBytes& M, const TBytes&) { return M; }, true, nullptr},
        TLeftFrame{"RealGzipFastestNoName", [](const TBytes&, const TBytes& F) { return GzipOf(F, "-1 -n"); }, true,
                   nullptr},
        TLeftFrame{"Empty", [](const TBytes&, const TBytes&) { return TBytes{}; }, false, "文件是空的"},
        TLeftFrame{"OnlyTheMagic",
                   [](const TBytes&, const TBytes&) {
                     return TBytes{0x1F, 0x8B};
                   },
                   false, "截断"},
        TLeftFrame{"TruncatedData",
                   [](const TBytes& M, const TBytes&) { return TBytes(M.begin(), M.begin() + 100000); }, false, "截断"},
        TLeftFrame{"TruncatedTrailer", [](const TBytes& M, const TBytes&) { return TBytes(M.begin(), M.end() - 3); },
                   false, "截断"},
        TLeftFrame{"Garbage", [](const TBytes&, const TBytes&) { return PseudoRandomBytes(5000, 77); }, false,
                   "不是 gzip 格式"},
        TLeftFrame{"GarbageAfterTheHeader",
                   [](const TBytes&, const TBytes&) {
                     // A ten-byte gzip header with deflate method and no flags. The first 0xFF
                     // byte's low three bits give a final block of type 3, which deflate reserves.
                     return Concat({0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 2, 3}, TBytes(5000, 0xFF));  // no block type 3
                   },
                   false, "压缩数据已损坏"},
        TLeftFrame{"OtherBytes", [](const TBytes&, const TBytes& F) { return GzipOf(Flip(F, 1000)); }, true,
                   "与原始帧不同（第 306200 字节起）"},
        TLeftFrame{"ShorterFrame",
                   [](const TBytes&, const TBytes& F) { return GzipOf(TBytes(F.begin(), F.end() - 1)); }, true,
                   "原始帧有 307200 字节"},
        TLeftFrame{"LongerFrame", [](const TBytes&, const TBytes& F) { return GzipOf(Concat(F, {0})); }, true,
                   "比原始帧（307200 字节）长"},
        TLeftFrame{"WrongCrc", [](const TBytes& M, const TBytes&) { return Flip(M, 8); }, false, "CRC-32"},
        TLeftFrame{"WrongLength", [](const TBytes& M, const TBytes&) { return Flip(M, 4); }, false, "ISIZE"},
        TLeftFrame{"TwoMembers",
                   [](const TBytes& M, const TBytes&) {
                     // gzip accepts several members, but the step must take only one.
                     return Concat(M, GzipOf({1, 2, 3}));
                   },
                   true, "第二个成员"},
        TLeftFrame{"TrailingJunk",
                   [](const TBytes& M, const TBytes&) {
                     return Concat(M, {'j', 'u', 'n', 'k'});
                   },
                   false, "多余的数据"},
        // gzip takes zeros after a member for padding; the logo image's length would count them.
        TLeftFrame{"TrailingZero", [](const TBytes& M, const TBytes&) { return Concat(M, {0}); }, true, "多余的数据"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(GzipStep, AStaleFrameThatCannotBeDeletedStopsTheStep) {
  InstallRealGzip();
  // Creating a child makes the .gz path a non-empty directory.
  ForceDirectories(Raw + ".gz/full");  // a directory in its place cannot be unlinked
  EXPECT_THROW(CompressFrame(Gzip, Raw), EOSError);
}

// The run from the picture to the logo image with the real gzip: pictures whose top rows are
// noise, as many as make the compressed frame need each capacity.
struct TRunCase {
  int NoisyRows;
  bool Accepted;
  const char* Label;
};

class RunSoFar : public GzipStep, public testing::WithParamInterface<TRunCase> {};

TEST_P(RunSoFar, EndsWithTheRightCapacityOrTheRefusal) {
  InstallRealGzip();
  TBytes Bmp = MakeBmp(MakeSolid(320, 480, {0, 0, 0}), TBmpKind::Bits24);
  // 960 = 320 pixels times 3 bytes, one 24-bit row with no padding, since 960 is a multiple of 4.
  const TBytes Noise = PseudoRandomBytes(static_cast<std::size_t>(GetParam().NoisyRows) * 960, 21);
  // Rows are stored bottom-up: the top rows are the last ones in the file.
  std::copy(Noise.begin(), Noise.end(), Bmp.end() - static_cast<std::ptrdiff_t>(Noise.size()));
  const std::string Picture = Base + "temp/YuanTu.bmp";
  WriteBytes(Picture, Bmp);

  TBitmap Source, Work;
  TRowBuffer RowBuffer{};
  std::uint8_t* ScanPtr = nullptr;
  std::uint16_t* RowPtr = nullptr;
  ASSERT_EQ(PictureKindOf(Picture), TPictureKind::Bmp);
  Source.LoadFromFile(Picture);
  DrawIntoWorkBitmap(Work, Source);
  SaveRgb565(Work, Raw, RowBuffer, ScanPtr, RowPtr);

  // Capacity is chosen as the Auto button does, from the real compressed size.
  std::unique_ptr<TFileStream> Compressed = CompressFrame(Gzip, Raw);
  const std::int64_t L = Compressed->Size();
  const TCapacityChoice Choice = ChooseCapacity(true, false, false, L);
  ASSERT_EQ(Choice.Accepted, GetParam().Accepted) << L;
  EXPECT_EQ(Choice.Capacity.Label, GetParam().Label) << L;
  if (!Choice.Accepted) {
    EXPECT_EQ(TooLargeMessage(Choice.Capacity.PayloadLimit, L),
              "文件太大了，压缩后需要小于262136\r现尺寸为" + std::to_string(L));
    return;
  }
  class TBase : public TCustomMemoryStream {
  public:
    // A 262144-byte base image of pseudo-random bytes, so any byte that WriteLogoImage does not
    // write stays detectable.
    TBase() { FData = PseudoRandomBytes(262144, 3); }
  } BaseImage;
  WriteLogoImage(BaseImage, *Compressed, Choice.Capacity, Base + "temp/logo_new.img");
  Compressed.reset();

  const TBytes Image = ReadBytes(Base + "temp/logo_new.img");
  ASSERT_EQ(Image.size(), 262144u);
  // The member is read back from offset 8, L bytes long, and must gunzip to the raw frame.
  WriteBytes(Dir.Path() + "member.gz", TBytes(Image.begin() + 8, Image.begin() + 8 + L));
  EXPECT_TRUE(GzipTestPasses(Dir.Path() + "member.gz"));
  EXPECT_EQ(ReferenceGunzip(Dir.Path() + "member.gz"), ReadBytes(Raw));
}

// More noisy rows compress worse. Rows 100, 230 and 330 land in each capacity in turn, and 480
// rows, the whole picture, goes past 256K.
INSTANTIATE_TEST_SUITE_P(Capacities, RunSoFar,
                         testing::Values(TRunCase{100, true, "128K"}, TRunCase{230, true, "160K"},
                                         TRunCase{330, true, "256K"}, TRunCase{480, false, "256K"}),
                         [](const auto& Info) { return std::to_string(Info.param.NoisyRows) + "NoisyRows"; });
}  // namespace
