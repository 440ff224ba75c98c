// Whole generation runs in the window, with the real gzip and zip, the dialog and the boxes
// answered by the seam.
#include "RunTest.h"

#include <map>

#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>

namespace {
TEST_F(RunTest, SamplePictureBothButtons) {
  StartProgram();
  // Each button's run starts fresh: the boxes are cleared and the earlier package removed, so a
  // completion cannot come from the previous pass.
  for (TBitBtn* Button : {Form1->btnBlank, Form1->btnNoBlank}) {
    Boxes.clear();
    fs::remove(ProgramDir / "MENGHU_128K.supk");
    Click(Button, U8(ProgramDir / U8Path("猛虎.jpg")));
    // A single box means only the completion box; the sample picture draws no warning.
    ASSERT_EQ(Boxes.size(), 1u) << (Boxes.empty() ? "" : Boxes[0].Text);
    ExpectCompletion("MENGHU_128K.supk", "128K");
    CheckPackage(ProgramDir / "MENGHU_128K.supk", "128K", "YuanTu.jpg", ProgramDir / U8Path("猛虎.jpg"), nullptr);
    ExpectOnlyTheTools();
    // A JPEG picture is shown in j_bmp0, while a BMP goes to b_bmp0, as the capacity tests check.
    EXPECT_TRUE(Form1->j_bmp0->Visible());
    EXPECT_FALSE(Form1->b_bmp0->Visible());
    ASSERT_NE(Form1->j_bmp0->Shown(), nullptr);
    EXPECT_EQ(Form1->j_bmp0->Shown()->Width(), 320);
    EXPECT_EQ(Form1->j_bmp0->Shown()->Height(), 480);
    EXPECT_EQ(Form1->j_bmp0->Width(), 320);
  }
}

// One capacity case gives how many rows of noise the picture has and which radio button is set. It
// also gives either the label the run should choose or the start of the refusal it should show.
struct CapacityRun {
  const char* Name;
  int NoisyRows;
  const char* Button;  // "auto", "128", "160", "256"
  const char* Label;   // "" where the run is refused
  const char* Refusal;
};
// Lets gtest print a case by its name rather than by its bytes.
void PrintTo(const CapacityRun& C, std::ostream* Os) { *Os << C.Name; }

class CapacityRunTest : public RunTest, public testing::WithParamInterface<CapacityRun> {};

TEST_P(CapacityRunTest, PicksTheCapacityOrRefuses) {
  const CapacityRun& C = GetParam();
  StartProgram();
  const std::string B = C.Button;
  (B == "128" ? Form1->rb128 : B == "160" ? Form1->rb160 : B == "256" ? Form1->RB256 : Form1->rbauto)->SetChecked(true);
  // More noisy rows compress worse. In the cases below, 20 rows fit 128K, 230 need 160K, 330 need
  // 256K, and 480 fit none.
  const TRgbPicture Picture = NoisyPicture(320, 480, C.NoisyRows);
  const fs::path File = Pictures() / U8Path("测试图.bmp");
  SaveBmp(Picture, File);
  Click(Form1->btnBlank, U8(File));
  // An empty label marks a refused case.
  if (*C.Label) {
    const std::string Output = std::string("CESHITU_") + C.Label + ".supk";
    ExpectCompletion(Output, C.Label);
    const std::string Frame = ExpectedFrame(Picture);
    // The packaged frame is compared with the expected one, since a BMP of the exact screen size
    // goes in unchanged.
    CheckPackage(ProgramDir / Output, C.Label, "YuanTu.bmp", File, &Frame);
    ExpectOnlyTheTools();
    EXPECT_TRUE(Form1->b_bmp0->Visible());
    EXPECT_FALSE(Form1->j_bmp0->Visible());
  } else {
    ASSERT_EQ(Boxes.size(), 1u);
    // Only the start of the message is fixed; the current size follows it.
    EXPECT_EQ(Boxes[0].Text.rfind(C.Refusal, 0), 0u) << Boxes[0].Text;
    EXPECT_EQ(Boxes[0].Type, unsigned(MB_OK));
    // Only the raw frame stays.
    EXPECT_EQ(FilesIn(ProgramDir / "temp"),
              (std::vector<std::string>{"gzip.exe", "run.lock", "tempYuanTu.bmp", "zip.exe"}));
    EXPECT_EQ(FilesIn(ProgramDir), (std::vector<std::string>{"temp", "猛虎.jpg"}));
  }
}

// A button smaller than the picture needs gives that capacity's limit in the refusal. A larger
// button still yields the smallest capacity that fits, as SmallUnder256 shows with 128K.
INSTANTIATE_TEST_SUITE_P(
    Pictures, CapacityRunTest,
    testing::Values(CapacityRun{"Small", 20, "auto", "128K", ""}, CapacityRun{"SmallUnder256", 20, "256", "128K", ""},
                    CapacityRun{"Medium", 230, "auto", "160K", ""},
                    CapacityRun{"MediumUnder160", 230, "160", "160K", ""},
                    CapacityRun{"Large", 330, "auto", "256K", ""},
                    CapacityRun{"MediumUnder128", 230, "128", "", "文件太大了，压缩后需要小于131064\r现尺寸为"},
                    CapacityRun{"LargeUnder160", 330, "160", "", "文件太大了，压缩后需要小于163831\r现尺寸为"},
                    CapacityRun{"Noise", 480, "auto", "", "文件太大了，压缩后需要小于262136\r现尺寸为"}),
    [](const testing::TestParamInfo<CapacityRun>& I) { return std::string(I.param.Name); });

TEST_F(RunTest, WrongSizeWarnsOnceAndGoesOn) {
  StartProgram();
  const fs::path File = Pictures() / "wide.bmp";
  // A 480x320 picture is the wrong size for the 320x480 screen.
  SaveBmp(NoisyPicture(480, 320, 10), File);
  Click(Form1->btnBlank, U8(File));
  // Two boxes: the size warning, then the completion.
  ASSERT_EQ(Boxes.size(), 2u);
  EXPECT_EQ(Boxes[0].Text, "文件尺寸不对(要求480*320)，但程序继续运行，具体后果自己把握");
  ExpectCompletion("WIDE_128K.supk", "128K");
}

TEST_F(RunTest, WrongExtensionLeavesThePictureCopy) {
  StartProgram();
  const fs::path File = Pictures() / "a.png";
  // With btnBlank and no fitting, a .png name is refused.
  SavePng(File);
  Click(Form1->btnBlank, U8(File));
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].Text, "文件格式不对！");
  EXPECT_EQ(Boxes[0].Caption, App->Title);
  EXPECT_EQ(Boxes[0].Type, unsigned(MB_OK));
  // The picture's copy is made before the format check, so YuanTu.png stays in temp after the
  // refusal.
  EXPECT_EQ(FilesIn(ProgramDir / "temp"), (std::vector<std::string>{"YuanTu.png", "gzip.exe", "run.lock", "zip.exe"}));
}

TEST_F(RunTest, MissingTypedFileIsAnOpenErrorAndNoLeftoverIsUsed) {
  StartProgram();
  // A picture copy left by an earlier run must not be packaged.
  fs::copy_file(ProgramDir / U8Path("猛虎.jpg"), ProgramDir / "temp/YuanTu.jpg");
  const fs::path Missing = Pictures() / "gone.jpg";
  Click(Form1->btnBlank, U8(Missing));
  ASSERT_EQ(Boxes.size(), 1u);
  // The message starts with the quoted path, followed by the system's reason, whose text depends
  // on the platform.
  EXPECT_EQ(Boxes[0].Text.rfind("Cannot open file \"" + U8(Missing) + "\". ", 0), 0u) << Boxes[0].Text;
  EXPECT_EQ(Boxes[0].Type, unsigned(MB_OK | MB_ICONSTOP));
  // No package is made from the planted copy.
  EXPECT_FALSE(fs::exists(ProgramDir / "GONE_128K.supk"));
}

TEST_F(RunTest, UndecodablePictureThenASecondRunWorks) {
  StartProgram();
  const fs::path Fake = Pictures() / "fake.bmp";
  // JPEG bytes under a .bmp name fail as a bitmap, not as a JPEG.
  fs::copy_file(ProgramDir / U8Path("猛虎.jpg"), Fake);
  Click(Form1->btnBlank, U8(Fake));
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].Text, "Bitmap image is not valid");
  const fs::path Cut = Pictures() / "cut.jpg";
  // The first 4000 bytes of the sample give a JPEG cut short.
  WriteAll(Cut, ReadAll(ProgramDir / U8Path("猛虎.jpg")).substr(0, 4000));
  Click(Form1->btnBlank, U8(Cut));
  ASSERT_EQ(Boxes.size(), 2u);
  EXPECT_EQ(Boxes[1].Text.rfind("JPEG error #", 0), 0u) << Boxes[1].Text;
  Boxes.clear();
  // After two failures the window still completes a run.
  Click(Form1->btnNoBlank, U8(ProgramDir / U8Path("猛虎.jpg")));
  ExpectCompletion("MENGHU_128K.supk", "128K");
  // The failed runs' copies stay until a run of the same extension replaces them.
  EXPECT_EQ(FilesIn(ProgramDir / "temp"), (std::vector<std::string>{"YuanTu.bmp", "gzip.exe", "run.lock", "zip.exe"}));
}

// A picture cut short is refused whole: the run ends with the picture's error and an earlier
// package of the same name stays as it was, byte for byte.
struct DamagedRun {
  const char* Name;
  const char* Extension;
  // Builds the damaged bytes from the whole picture's bytes.
  std::string (*Damage)(const std::string& Whole);
  // The exact text of the box the run shows.
  std::string Message;
};
void PrintTo(const DamagedRun& D, std::ostream* Os) { *Os << D.Name; }

class DamagedPictureRunTest : public RunTest, public testing::WithParamInterface<DamagedRun> {};

TEST_P(DamagedPictureRunTest, EndsTheRunAndKeepsTheEarlierPackage) {
  const DamagedRun& D = GetParam();
  StartProgram();
  const fs::path File = Pictures() / U8Path(std::string("测试图") + D.Extension);
  // A BMP case uses a generated 320x480 picture, and a JPEG case uses the sample.
  if (std::string(D.Extension) == ".bmp")
    SaveBmp(NoisyPicture(320, 480, 20), File);
  else
    fs::copy_file(ProgramDir / U8Path("猛虎.jpg"), File);
  Click(Form1->btnBlank, U8(File));
  // A first, good run makes the package that the damaged run must leave alone.
  ExpectCompletion("CESHITU_128K.supk", "128K");
  const std::string Earlier = ReadAll(ProgramDir / "CESHITU_128K.supk");

  // The picture is overwritten in place, so the second run reads damaged bytes under the same name
  // and aims at the same output name.
  WriteAll(File, D.Damage(ReadAll(File)));
  Boxes.clear();
  Click(Form1->btnBlank, U8(File));
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].Text, D.Message);
  EXPECT_EQ(Boxes[0].Type, unsigned(MB_OK | MB_ICONSTOP));
  EXPECT_FALSE(Completed());
  EXPECT_TRUE(ReadAll(ProgramDir / "CESHITU_128K.supk") == Earlier) << "the earlier package changed";
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, DamagedPictureRunTest,
    testing::Values(DamagedRun{"HalfLengthBmp", ".bmp", [](const std::string& W) { return W.substr(0, W.size() / 2); },
                               "Bitmap image is not valid"},
                    // The scan cut in the middle and closed with an end-of-picture marker:
                    // libjpeg's "premature end of data segment" warning.
                    DamagedRun{"CutJpegScan", ".jpg",
                               [](const std::string& W) { return W.substr(0, W.size() / 2) + "\xFF\xD9"; },
                               "JPEG error #" + std::to_string(JWRN_HIT_MARKER)}),
    [](const testing::TestParamInfo<DamagedRun>& I) { return std::string(I.param.Name); });

TEST_F(RunTest, FailingGzipUsesNoStaleFrame) {
  StartProgram();
  // A compressed frame of another picture, left by an earlier run.
  WriteAll(ProgramDir / "temp/tempYuanTu.jpg.gz", ReadAll(ProgramDir / "temp/gzip.exe").substr(0, 100));
  // With gzip missing, compressing the frame fails.
  fs::remove(ProgramDir / "temp/gzip.exe");
  Click(Form1->btnBlank, U8(ProgramDir / U8Path("猛虎.jpg")));
  ASSERT_EQ(Boxes.size(), 1u);
  // The message names the tool that failed.
  EXPECT_NE(Boxes[0].Text.find("gzip.exe"), std::string::npos) << Boxes[0].Text;
  EXPECT_FALSE(fs::exists(ProgramDir / "temp/logo_new.img"));
  EXPECT_FALSE(fs::exists(ProgramDir / "temp/tempYuanTu.jpg.gz"));
  EXPECT_FALSE(Completed());
}

TEST_F(RunTest, ExistingPackageIsReplaced) {
  StartProgram();
  // A text file sits under the output name, and a valid zip must replace it.
  WriteAll(ProgramDir / "MENGHU_128K.supk", "the package of an earlier run");
  Click(Form1->btnBlank, U8(ProgramDir / U8Path("猛虎.jpg")));
  ExpectCompletion("MENGHU_128K.supk", "128K");
  // Both an outside zip tester and the fixture's own check accept the new package.
  EXPECT_TRUE(ExternalZipTest(ProgramDir / "MENGHU_128K.supk"));
  EXPECT_TRUE(ZipIntact(ProgramDir / "MENGHU_128K.supk"));
}

TEST_F(RunTest, ProgramDirectoryWithSpacesWorksWithBothButtons) {
  // Two levels of folder names with spaces, so every path the run builds contains spaces.
  ProgramDir = ProgramDir / "my tools" / "u830 logo";
  fs::create_directories(ProgramDir);
  StartProgram();
  // NoBlank runs first here, the reverse of the sample test's order.
  for (TBitBtn* Button : {Form1->btnNoBlank, Form1->btnBlank}) {
    Boxes.clear();
    Click(Button, U8(ProgramDir / U8Path("猛虎.jpg")));
    ExpectCompletion("MENGHU_128K.supk", "128K");
    CheckPackage(ProgramDir / "MENGHU_128K.supk", "128K", "YuanTu.jpg", ProgramDir / U8Path("猛虎.jpg"), nullptr);
    ExpectOnlyTheTools();
  }
}

TEST_F(RunTest, RunsUnderTheProgramDirectoryWhateverTheCurrentOne) {
  StartProgram();
  const fs::path Elsewhere = Pictures();
  fs::copy_file(ProgramDir / U8Path("猛虎.jpg"), Elsewhere / "tiger.JPG");
  // Runs from the pictures folder, so relative paths would resolve there unless the run changes
  // directory.
  fs::current_path(Elsewhere);
  Click(Form1->btnBlank, U8(Elsewhere / "tiger.JPG"));
  ExpectCompletion("TIGER_128K.supk", "128K");
  EXPECT_TRUE(fs::exists(ProgramDir / "TIGER_128K.supk"));
  // The run leaves the current directory at the program folder.
  EXPECT_TRUE(fs::equivalent(fs::current_path(), ProgramDir));
  // The entry keeps the picture's upper-case extension, and its bytes are the picture's.
  EXPECT_EQ(Entry(ProgramDir / "TIGER_128K.supk", "YuanTu.JPG"), ReadAll(Elsewhere / "tiger.JPG"));
}
}  // namespace

namespace {
TEST_F(RunLockTest, AHeldLockRefusesTheRunAndChangesNothing) {
  StartProgram();
  // Plants a package and leftovers that a run that was not refused would overwrite or remove.
  MakeEarlierState();
  {
    // Takes the lock here, as a second copy of the program would, and holds it until the block
    // ends.
    const std::unique_ptr<TFileStream> Other = LockRun(Paths());
    ASSERT_NE(Other, nullptr);
    const auto Before = Snapshot(ProgramDir);
    for (TBitBtn* Button : {Form1->btnBlank, Form1->btnNoBlank}) {
      Boxes.clear();
      Click(Button, U8(ProgramDir / U8Path("猛虎.jpg")));
      ExpectBusyRefusal();
      // Every file under the program folder, bytes included, is as it was before the click.
      EXPECT_EQ(Snapshot(ProgramDir), Before);
    }
  }
  Boxes.clear();
  // Once the lock is released, the same click completes.
  Click(Form1->btnBlank, U8(ProgramDir / U8Path("猛虎.jpg")));
  ExpectCompletion("MENGHU_128K.supk", "128K");
  CheckPackage(ProgramDir / "MENGHU_128K.supk", "128K", "YuanTu.jpg", ProgramDir / U8Path("猛虎.jpg"), nullptr);
}

// The lock is checked after each of the three ways a run ends.
TEST_F(RunLockTest, EveryExitReleasesTheLock) {
  StartProgram();
  Click(Form1->btnBlank, U8(ProgramDir / U8Path("猛虎.jpg")));  // success
  ExpectCompletion("MENGHU_128K.supk", "128K");
  EXPECT_TRUE(LockIsFree());
  const fs::path Png = Pictures() / "a.png";
  SavePng(Png);
  Boxes.clear();
  Click(Form1->btnBlank, U8(Png));  // refusal
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].Text, "文件格式不对！");
  EXPECT_TRUE(LockIsFree());
  Boxes.clear();
  // A missing picture makes the run throw, and its box carries the stop icon.
  Click(Form1->btnNoBlank, U8(Pictures() / "gone.jpg"));  // exception
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].Type, unsigned(MB_OK | MB_ICONSTOP));
  EXPECT_TRUE(LockIsFree());
  Boxes.clear();
  // A final run shows that none of the exits left the lock held.
  Click(Form1->btnNoBlank, U8(ProgramDir / U8Path("猛虎.jpg")));
  ExpectCompletion("MENGHU_128K.supk", "128K");
}

}  // namespace
