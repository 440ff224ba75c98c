// The strip below the design's controls: the picture options, the preview of the phone's
// screen (by a drop or by the button), the package made from it, and opening packages, logo
// images and backups, with the real gzip and zip.
#include "RunTest.h"
#include "ToolkitControlsTest.h"

#include "Inspect.h"

namespace {

class WindowPreviewTest : public RunTest {
protected:
  void SetUp() override {
    RunTest::SetUp();
    StartProgram();
  }
  // The phone's 8-bit levels of a frame's word, written out here on its own.
  static std::array<int, 3> PhoneRgb(unsigned Word) {
    // Splits a 16-bit word into 5 bits of red, 6 of green and 5 of blue, then widens each to 8
    // bits by repeating its top bits in the low ones: red 31 gives 248 | 7 = 255, red 16 gives 128
    // | 4 = 132, green 63 gives 252 | 3 = 255.
    const unsigned R = Word >> 11, G = (Word >> 5) & 63, B = Word & 31;
    return {static_cast<int>((R << 3) | (R >> 2)), static_cast<int>((G << 2) | (G >> 4)),
            static_cast<int>((B << 3) | (B >> 2))};
  }
  // Compares every pixel of the shown bitmap with the frame: 320 by 480 words of two bytes, 307200
  // bytes. The bitmap's bytes are read blue, green, red and turned round to match PhoneRgb; the
  // first mismatch ends the helper with its coordinates.
  static void ExpectPhoneView(const TBitmap& Shown, const std::string& Frame) {
    ASSERT_EQ(Shown.Width(), 320);
    ASSERT_EQ(Shown.Height(), 480);
    ASSERT_EQ(Frame.size(), 307200u);
    TBitmap& Rows = const_cast<TBitmap&>(Shown);
    for (int Y = 0; Y < 480; ++Y)
      for (int X = 0; X < 320; ++X) {
        // Word offset in the frame: pixel (1, 1) starts at (1 * 320 + 1) * 2 = 642.
        const std::size_t I = (static_cast<std::size_t>(Y) * 320 + X) * 2;
        // Low byte first; each char is widened through uint8_t so bytes of 0x80 and up do not
        // sign-extend into the word.
        const unsigned Word = static_cast<std::uint8_t>(Frame[I]) | static_cast<std::uint8_t>(Frame[I + 1]) << 8;
        const std::uint8_t* P = Rows.ScanLine(Y) + X * 3;
        ASSERT_EQ((std::array<int, 3>{P[2], P[1], P[0]}), PhoneRgb(Word)) << X << "," << Y;
      }
  }
  // Makes a package from the bundled picture through the blank button and returns where the
  // program is expected to have written it; callers check that it exists.
  fs::path SamplePackage() {
    Click(Form1->btnBlank, U8(ProgramDir / U8Path("猛虎.jpg")));
    return ProgramDir / "MENGHU_128K.supk";
  }
};

TEST_F(WindowPreviewTest, TheNewControlsStartAtTheDesignsBehaviourAndTheWindowGrewByTheStrip) {
  EXPECT_EQ(Form1->Width(), 815);
  EXPECT_EQ(Form1->Height(), 527 + kOptionStripHeight);
  for (TComboBox* Box : {Form1->cbFit, Form1->cbCrop, Form1->cbTurn, Form1->cbDither}) EXPECT_EQ(Box->ItemIndex(), 0);
  EXPECT_EQ(Form1->cbFit->Text(), "原样（不缩放，要求320*480）");
  EXPECT_FALSE(Form1->cbMakeItFit->Checked());
  EXPECT_FALSE(Form1->btnGenerate->Enabled());
  EXPECT_FALSE(Form1->btnRestore->Enabled());
  EXPECT_FALSE(Form1->cbCrop->Enabled());
  const TFrameOptions O = Form1->FrameOptions();
  EXPECT_EQ(O.Fit.Mode, TFitMode::AsIs);
  EXPECT_EQ(O.Dither, TDither::None);
  EXPECT_FALSE(O.MakeItFit);
  EXPECT_TRUE(Form1->AcceptsDroppedFiles());
  // The strip lies below the design's controls and within the window.
  for (TControl* C : std::vector<TControl*>{Form1->cbFit, Form1->cbMakeItFit, Form1->btnPreview, Form1->lblInfo}) {
    // Each strip control must start at 486 or further down and end within the window's added
    // height.
    EXPECT_GE(C->Top(), 486);
    EXPECT_LE(C->Top() + C->Height(), 500 + kOptionStripHeight);
  }
}

// A dropped picture only previews: no dialog, no message box and no package until Generate is
// clicked.
TEST_F(WindowPreviewTest, ADroppedPictureShowsThePhonesPixelsAndGenerateMakesItsPackage) {
  const fs::path Picture = Pictures() / U8Path("拖放 图.bmp");
  const TRgbPicture Rgb = NoisyPicture(320, 480, 40);
  SaveBmp(Rgb, Picture);
  DropFiles(*Form1, {U8(Picture)});
  EXPECT_EQ(DialogsShown, 0);
  // The streamed message is evaluated only when the check fails, so Boxes[0] is read only when a
  // box exists.
  EXPECT_TRUE(Boxes.empty()) << Boxes[0].Text;
  EXPECT_EQ(Form1->PreviewFile(), U8(Picture));
  ASSERT_NE(Form1->PhoneViewBitmap(), nullptr);
  ExpectPhoneView(*Form1->PhoneViewBitmap(), ExpectedFrame(Rgb));
  ASSERT_NE(Form1->j_bmp0->Shown(), nullptr);
  EXPECT_TRUE(Form1->j_bmp0->Visible());
  EXPECT_FALSE(Form1->b_bmp0->Visible());
  EXPECT_EQ(Form1->lblInfo->Caption().rfind("压缩后 ", 0), 0u) << Form1->lblInfo->Caption();
  EXPECT_NE(Form1->lblInfo->Caption().find("128K"), std::string::npos);
  ExpectOnlyTheTools();
  EXPECT_FALSE(fs::exists(ProgramDir / "TUOFANGTU_128K.supk"));

  // The picture view shows the picture as read, in its own control.
  Form1->cbPhoneView->Click();
  EXPECT_TRUE(Form1->b_bmp0->Visible());
  EXPECT_FALSE(Form1->j_bmp0->Visible());

  ASSERT_TRUE(Form1->btnGenerate->Enabled());
  Form1->btnGenerate->Click();
  EXPECT_EQ(DialogsShown, 0);
  ExpectCompletion("TUOFANGTU_128K.supk", "128K");
  const std::string Frame = ExpectedFrame(Rgb);
  CheckPackage(ProgramDir / "TUOFANGTU_128K.supk", "128K", "YuanTu.bmp", Picture, &Frame);
  ExpectOnlyTheTools();
}

// A 480 by 320 picture shown as it is keeps its width and draws the size warning; covering it
// yields a 320 by 480 view with no warning.
TEST_F(WindowPreviewTest, ChangingTheFitRefreshesThePreviewWithoutTheSizeWarning) {
  const fs::path Picture = Pictures() / "wide.bmp";
  SaveBmp(NoisyPicture(480, 320, 20), Picture);
  Form1->LoadPreview(U8(Picture));
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].Text, std::string(kWrongSizeMessage));
  ASSERT_NE(Form1->PhoneViewBitmap(), nullptr);
  EXPECT_EQ(Form1->PhoneViewBitmap()->Width(), 480);

  Boxes.clear();
  Form1->cbFit->SetItemIndex(2);  // cover
  // SetItemIndex does not fire OnChange, as the toolkit tests require, so the handler is called by
  // hand.
  Form1->OptionsChange(Form1->cbFit);
  EXPECT_TRUE(Boxes.empty());
  EXPECT_TRUE(Form1->cbCrop->Enabled());
  ASSERT_NE(Form1->PhoneViewBitmap(), nullptr);
  EXPECT_EQ(Form1->PhoneViewBitmap()->Width(), 320);
  EXPECT_EQ(Form1->PhoneViewBitmap()->Height(), 480);
  ExpectOnlyTheTools();
}

TEST_F(WindowPreviewTest, APreviewTooLargeForTheCheckedButtonNamesItsLimit) {
  const fs::path Picture = Pictures() / "busy.bmp";
  SaveBmp(NoisyPicture(320, 480, 230), Picture);
  Form1->LoadPreview(U8(Picture));
  EXPECT_NE(Form1->lblInfo->Caption().find("160K"), std::string::npos) << Form1->lblInfo->Caption();
  // A click on another capacity button tells the preview anew.
  Form1->rb128->Click();
  EXPECT_NE(Form1->lblInfo->Caption().find("131064"), std::string::npos) << Form1->lblInfo->Caption();
  // Generate may not be enabled while the label names 128K.
  EXPECT_FALSE(Form1->btnGenerate->Enabled() && Form1->lblInfo->Caption().find("128K") != std::string::npos);
  EXPECT_TRUE(Boxes.empty());
}

// Drops a package, then a picture saved from it, then a backup, then junk; each step reports one
// message box and sets whether Restore is enabled.
TEST_F(WindowPreviewTest, DroppedPackagesAndImagesAreOpenedAndABackupBecomesARestorePackage) {
  const fs::path Package = SamplePackage();
  ASSERT_TRUE(fs::exists(Package));
  Boxes.clear();
  DropFiles(*Form1, {U8(Package)});
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].Text.rfind("MENGHU_128K.supk：升级包", 0), 0u) << Boxes[0].Text;
  EXPECT_NE(Boxes[0].Text.find("可以在手机的恢复模式中安装。"), std::string::npos) << Boxes[0].Text;
  EXPECT_FALSE(Form1->btnRestore->Enabled());
  ASSERT_NE(Form1->j_bmp0->Shown(), nullptr);
  EXPECT_EQ(Form1->j_bmp0->Shown()->Width(), 320);

  // Its pictures saved beside the packages, as the phone shows them: made into a package
  // again, the BMP gives back the package's frame.
  ASSERT_TRUE(Form1->btnSaveSlots->Enabled());
  Boxes.clear();
  Form1->btnSaveSlots->Click();
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].Text.rfind("图片已保存：", 0), 0u) << Boxes[0].Text;
  const fs::path Saved = ProgramDir / "MENGHU_128K-slot0-0x00000.bmp";
  ASSERT_TRUE(fs::exists(Saved));
  EXPECT_TRUE(fs::exists(ProgramDir / "MENGHU_128K-slot0-0x00000.png"));
  const std::string Logo = Entry(Package, "logo_new.img");
  // The frame is the logo entry's payload: the Le32 length read at byte 4 gives how many gzip
  // bytes follow from byte 8, which are then unpacked.
  const std::string Frame = Gunzip(Logo.substr(8, Le32(Logo, 4)));
  Boxes.clear();
  Click(Form1->btnBlank, U8(Saved));
  ExpectCompletion("MENGHU_128K-SLOT0-0X00000_128K.supk", "128K");
  const fs::path Again = ProgramDir / "MENGHU_128K-SLOT0-0X00000_128K.supk";
  const std::string LogoAgain = Entry(Again, "logo_new.img");
  // The saved BMP, made into a package again, must give back exactly the same frame.
  EXPECT_TRUE(Gunzip(LogoAgain.substr(8, Le32(LogoAgain, 4))) == Frame);

  const fs::path Backup = Pictures() / "logo-0001.img";
  WriteAll(Backup, Entry(Package, "logo_new.img"));
  Boxes.clear();
  DropFiles(*Form1, {U8(Backup)});
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_NE(Boxes[0].Text.find("第一屏镜像"), std::string::npos) << Boxes[0].Text;
  ASSERT_TRUE(Form1->btnRestore->Enabled());
  Boxes.clear();
  Form1->btnRestore->Click();
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].Text.rfind("恢复包已生成：", 0), 0u) << Boxes[0].Text;
  const fs::path Restore = ProgramDir / "RESTORE_logo-0001.supk";
  ASSERT_TRUE(fs::exists(Restore));
  // The restore package must carry the backup's bytes unchanged and pass the external zip's test.
  EXPECT_EQ(Entry(Restore, "logo_new.img"), ReadAll(Backup));
  EXPECT_TRUE(ExternalZipTest(Restore));

  const fs::path Junk = Pictures() / "junk.dat";
  WriteAll(Junk, "neither a package nor an image");
  Boxes.clear();
  DropFiles(*Form1, {U8(Junk)});
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_NE(Boxes[0].Text.find(std::string(kUnknownFileMessage)), std::string::npos) << Boxes[0].Text;
  // Restore, enabled by the backup drop, must be disabled again by an unknown file.
  EXPECT_FALSE(Form1->btnRestore->Enabled());
}

// Space and Return on each enabled new control must show nothing and write nothing: the program
// directory's listing stays as before. Disabled ones, such as the crop list at start, are skipped.
TEST_F(WindowPreviewTest, SpaceAndEnterOnTheNewControlsNeverStartARun) {
  const std::vector<std::string> Before = FilesIn(ProgramDir);
  for (TControl* C : std::vector<TControl*>{Form1->cbFit, Form1->cbCrop, Form1->cbTurn, Form1->cbMakeItFit,
                                            Form1->cbDither, Form1->cbPhoneView}) {
    if (!C->Enabled()) continue;
    C->SetFocus();
    Form1->PressKey(vkSpace);
    Form1->PressKey(vkReturn);
  }
  EXPECT_EQ(DialogsShown, 0);
  EXPECT_TRUE(Boxes.empty());
  EXPECT_EQ(FilesIn(ProgramDir), Before);
}

}  // namespace
