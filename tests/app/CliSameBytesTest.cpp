// u830pack makes the window's package: the same picture and capacity give the same entries,
// byte for byte (the time stamps aside), through the real program.
#include "RunTest.h"

#include "Process.h"

namespace {
struct SameBytesCase {
  const char* Name;
  int NoisyRows;         // -1: the sample picture
  const char* Button;    // "auto", "128", "160", "256"
  const char* Capacity;  // u830pack's --capacity
};
void PrintTo(const SameBytesCase& C, std::ostream* Os) { *Os << C.Name; }

class CliSameBytesTest : public RunTest, public testing::WithParamInterface<SameBytesCase> {};

TEST_P(CliSameBytesTest, TheWindowsPackageByteForByte) {
  const SameBytesCase& C = GetParam();
  StartProgram();
  const std::string B = C.Button;
  (B == "128" ? Form1->rb128 : B == "160" ? Form1->rb160 : B == "256" ? Form1->RB256 : Form1->rbauto)->SetChecked(true);
  fs::path File;
  if (C.NoisyRows < 0) {
    File = Pictures() / U8Path("猛虎 图.jpg");
    fs::copy_file(ProgramDir / U8Path("猛虎.jpg"), File);
  } else {
    File = Pictures() / U8Path("测试 图.bmp");
    SaveBmp(NoisyPicture(320, 480, C.NoisyRows), File);
  }
  Click(Form1->btnBlank, U8(File));
  ASSERT_FALSE(Boxes.empty());
  ASSERT_EQ(Boxes.back().Caption, "完成了!") << Boxes.back().Text;
  const std::vector<std::string> Made = FilesIn(ProgramDir);
  const auto Package = std::find_if(
      Made.begin(), Made.end(), [](const std::string& N) { return N.size() > 5 && N.substr(N.size() - 5) == ".supk"; });
  ASSERT_NE(Package, Made.end());

  const fs::path Out = ProgramDir.parent_path() / (ProgramDir.filename().string() + "-cli out");
  fs::create_directories(Out);
  const std::string Program = U8(fs::path(U8Path(ApplicationExeName())).parent_path() / U8Path(U830PACK_FILE_NAME));
  RunProgram(Program, {"make", U8(File), "--capacity", C.Capacity, "--out", U8(Out)});
  const fs::path Window = ProgramDir / U8Path(*Package), Cli = Out / U8Path(*Package);
  ASSERT_TRUE(fs::exists(Cli)) << U8(Cli);
  const std::vector<std::string> Names = ZipEntryNames(Window);
  EXPECT_EQ(ZipEntryNames(Cli), Names);
  for (const std::string& Name : Names) {
    std::string A = ZipEntry(Cli, Name), B = ZipEntry(Window, Name);
    if (Name == "logo_new.img") {
      // gzip keeps the raw frame's time in the member's header (the logo image's bytes 12 to
      // 15): a time stamp, like the zip's own. Everything else must match.
      ASSERT_GE(A.size(), 16u);
      ASSERT_GE(B.size(), 16u);
      A.replace(12, 4, 4, '\0');
      B.replace(12, 4, 4, '\0');
    }
    EXPECT_TRUE(A == B) << Name;
  }
  EXPECT_TRUE(ExternalZipTest(Cli));
  fs::remove_all(Out);
}

INSTANTIATE_TEST_SUITE_P(Pictures, CliSameBytesTest,
                         testing::Values(SameBytesCase{"SampleAuto", -1, "auto", "auto"},
                                         SameBytesCase{"MediumAuto", 230, "auto", "auto"},
                                         SameBytesCase{"SmallUnder256", 20, "256", "256K"},
                                         SameBytesCase{"MediumUnder160", 230, "160", "160K"},
                                         SameBytesCase{"LargeAuto", 330, "auto", "auto"}),
                         [](const testing::TestParamInfo<SameBytesCase>& I) { return std::string(I.param.Name); });
}  // namespace
