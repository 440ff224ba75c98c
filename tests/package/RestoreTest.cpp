// A backup or a logo image made into a restore package with the real zip, and the inputs that
// are refused without anything published.
#include "Restore.h"

#include "AssemblyFixture.h"
#include "GzipCheck.h"
#include "Inspect.h"
#include "VersionDescription.h"

namespace {
// The version description of a restore package, written out here on its own.
const std::string kRestoreVersion =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<version>\n"
    "    <software version=\"     restore\"/>\n"
    "         <device name=\"U830 第一屏\"/>\n"
    "   <manufacturer name=\"     vemol\"/>\n"
    "    <wipe_data value=\"false\"/>\n"
    "\n"
    "    <build_time value=\"20111024.211837\"/>\n"
    "</version>\n";

// A backup of a larger partition: the base image, then more slots and bytes of every value.
std::string Backup() {
  // The filler brings the whole to 1024 × 1024 bytes, given a base image of 262144 bytes; the
  // inspection below expects exactly that ImageSize.
  std::string B = Resource("LOGO_NEW") + Pattern(1024 * 1024 - 262144, 7);
  // 262144 + 65536 = 327680 lies inside the filler. The inspection expects a fourth slot found
  // there that is not decoded.
  B.replace(262144 + 65536, 4, "OGOL");  // a slot header whose length is garbage
  return B;
}

// Each test gets the zip program installed from the embedded resource and the working files
// removed, so the listings can show just what a run leaves behind.
class RestoreTest : public AssemblyTest {
protected:
  void SetUp() override {
    AssemblyTest::SetUp();
    // Without the embedded template no package can be made, so every test of this fixture skips.
    if (Resource("SUPK").empty()) GTEST_SKIP() << "the template package is not embedded in this build";
    WriteAll(Paths->ZipProgram, Resource("ZIP"));
    SetExecutable(Paths->ZipProgram);
    for (const std::string& F :
         {Paths->LogoImage, Paths->PictureCopy, Paths->VersionDescription, Paths->ReadmeCopy("128K")})
      DeleteFile(F);
  }

  // The sources live in their own temporary folder, never in Dir, so they never appear in the
  // listings of the program directory.
  std::string Input(const std::string& Name, const std::string& Bytes) {
    WriteAll(Inputs.Path() + Name, Bytes);
    return Inputs.Path() + Name;
  }

  // Made in the program directory, the current directory, as the window does.
  std::string Make(const std::string& Source) {
    SetCurrentDir(Dir.string());
    return MakeRestorePackage(*Paths, Source, Paths->BasePath);
  }

  // Returns the Exception's message, or "(no exception)" so that a comparison of messages fails
  // readably when the package is made.
  std::string Refusal(const std::string& Source) {
    try {
      Make(Source);
    } catch (const Exception& E) {
      return E.Message();
    }
    return "(no exception)";
  }

  TTempDir Inputs;
};

// Only the last extension is dropped: "x.tar.gz" keeps ".tar", and the dot of the folder "/a.b" is
// not taken as an extension.
TEST(RestorePackageName, IsTheSourcesNameWithoutItsExtension) {
  EXPECT_EQ(RestorePackageName("/a/b/backup.img"), "RESTORE_backup.supk");
  EXPECT_EQ(RestorePackageName("/a/b/第一屏 备份.bin"), "RESTORE_第一屏 备份.supk");
  EXPECT_EQ(RestorePackageName("/a.b/logo"), "RESTORE_logo.supk");
  EXPECT_EQ(RestorePackageName("/a/x.tar.gz"), "RESTORE_x.tar.supk");
}

TEST(RestoreVersion, IsTheVersionDescriptionWithRestoreAsItsSoftwareVersion) {
  EXPECT_EQ(RestoreVersionDescription(), kRestoreVersion);
  // The padded value "     restore" reads back as the label "restore".
  EXPECT_EQ(LabelOfSoftwareVersion(*SoftwareVersionOf(kRestoreVersion)), "restore");
}

// Map keys come back sorted, so Names is in order. Only the image and version.xml come from the
// run; every other entry must equal the template's byte for byte.
TEST_F(RestoreTest, ABackupWithAChineseNameBecomesANineEntryPackageOfAllItsBytes) {
  const std::string Bytes = Backup();
  const std::string Package = Make(Input("手机 备份.img", Bytes));
  EXPECT_EQ(Package, Paths->BasePath + "RESTORE_手机 备份.supk");
  ASSERT_TRUE(ZipIsConsistent(Package));
  const std::map<std::string, std::string> Entries = ZipEntries(Package);
  std::map<std::string, std::string> Template;
  // ZipEntries reads only from a path, so the template is written out and then removed to keep the
  // listing of Dir exact.
  WriteAll(Dir / "supk.zip", Resource("SUPK"));
  Template = ZipEntries(U8String(Dir / "supk.zip"));
  fs::remove(Dir / "supk.zip");

  std::vector<std::string> Names;
  for (const auto& [Name, Data] : Entries) Names.push_back(Name);
  EXPECT_EQ(Names,
            (std::vector<std::string>{"META-INF/", "META-INF/com/", "META-INF/com/android/", "META-INF/com/google/",
                                      "META-INF/com/google/android/", "META-INF/com/google/android/update-binary",
                                      "META-INF/com/google/android/updater-script", "logo_new.img", "version.xml"}));
  // The comparison sits inside EXPECT_TRUE, so a failure prints the message alone rather than two
  // strings of 1 MiB.
  EXPECT_TRUE(Entries.at("logo_new.img") == Bytes) << "the package lost bytes of the backup";
  EXPECT_EQ(Entries.at("version.xml"), kRestoreVersion);
  for (const std::string& Name : Names)
    if (Name != "logo_new.img" && Name != "version.xml") {
      EXPECT_TRUE(Entries.at(Name) == Template.at(Name)) << Name;
    }

  // Nothing else is left: no working file, no partial package.
  EXPECT_EQ(FilesIn(Dir), (std::vector<std::string>{"RESTORE_手机 备份.supk", "temp"}));
  // After a successful run the lock file remains in temp next to the zip program.
  EXPECT_EQ(FilesIn(Dir / "temp"), (std::vector<std::string>{"run.lock", "zip.exe"}));

  const TInspection R = InspectFile(Package);
  EXPECT_TRUE(R.WouldInstall);
  EXPECT_EQ(R.CapacityLabel, "restore");
  EXPECT_EQ(R.PictureEntry, "");
  EXPECT_EQ(R.ImageSize, 1024 * 1024);
  EXPECT_TRUE(R.Notes.empty());
  // The fourth slot starts at the garbage header Backup wrote.
  ASSERT_EQ(R.Slots.size(), 4u);
  EXPECT_EQ(R.Slots[3].Offset, 262144 + 65536);
  EXPECT_FALSE(R.Slots[3].Decoded);
}

TEST_F(RestoreTest, ALogoImageOfThePartitionsSizeBecomesARestorePackage) {
  const std::string Package = Make(Input("logo_new.img", Resource("LOGO_NEW")));
  EXPECT_EQ(ExtractFileName(Package), "RESTORE_logo_new.supk");
  EXPECT_EQ(ZipEntries(Package).at("logo_new.img"), Resource("LOGO_NEW"));
}

// The earlier text file is replaced, and reading entries from it shows it is now the new package.
TEST_F(RestoreTest, AnEarlierPackageOfTheNameIsReplacedByTheCheckedOne) {
  const std::string Earlier = Paths->BasePath + "RESTORE_b.supk";
  WriteAll(Earlier, "an earlier package");
  Make(Input("b.img", Backup()));
  EXPECT_EQ(ZipEntries(Earlier).at("logo_new.img"), Backup());
}

struct TRefusedCase {
  const char* Name;
  // A plain function pointer: the table's capture-free lambdas convert to it.
  std::string (*Make)();
  const char* Message;  // a part of it
};
void PrintTo(const TRefusedCase& C, std::ostream* Os) { *Os << C.Name; }

class RestoreRefusedTest : public RestoreTest, public testing::WithParamInterface<TRefusedCase> {};

// Whatever the refusal, the earlier package keeps its text, no new file appears in Dir, and temp
// holds only zip.exe.
TEST_P(RestoreRefusedTest, NothingIsPublishedAndTheEarlierFileStays) {
  const TRefusedCase& C = GetParam();
  const std::string Earlier = Paths->BasePath + "RESTORE_in.supk";
  WriteAll(Earlier, "an earlier package");
  const std::string Why = Refusal(Input("in.img", C.Make()));
  EXPECT_NE(Why.find(C.Message), std::string::npos) << Why;
  EXPECT_EQ(ReadAll(Earlier), "an earlier package");
  EXPECT_EQ(FilesIn(Dir), (std::vector<std::string>{"RESTORE_in.supk", "temp"}));
  EXPECT_EQ(FilesIn(Dir / "temp"), (std::vector<std::string>{"zip.exe"}));
}

// Refused inputs are: plain text, an empty file, a JPEG, the template package itself, the image
// cut to 200000 bytes, and the image with one byte changed.
INSTANTIATE_TEST_SUITE_P(
    Inputs, RestoreRefusedTest,
    testing::Values(TRefusedCase{"Text", [] { return std::string("not an image at all"); }, "无法识别的文件"},
                    TRefusedCase{"Empty", [] { return std::string(); }, "无法识别的文件"},
                    TRefusedCase{"Jpeg", [] { return Resource("MENGHU"); }, "无法识别的文件"},
                    TRefusedCase{"Package", [] { return Resource("SUPK"); }, "是升级包"},
                    TRefusedCase{"ShortImage", [] { return Resource("LOGO_NEW").substr(0, 200000); },
                                 "只有 200000 字节"},
                    TRefusedCase{"BadFirstSlot",
                                 [] {
                                   std::string Image = Resource("LOGO_NEW");
                                   // XOR with 0x55 changes byte 208 (8 + 200), which by the case's
                                   // name lies in the first slot.
                                   Image[8 + 200] ^= 0x55;
                                   return Image;
                                 },
                                 "第一屏无法解出"}),
    [](const testing::TestParamInfo<TRefusedCase>& I) { return std::string(I.param.Name); });

TEST_F(RestoreTest, AFailingZipPublishesNothing) {
  // The fake zip prints an error and exits with 9. The run must throw EProgramError and leave none
  // of the three working files.
  InstallFakeTool(Paths->ZipProgram, "err zip error: Interrupted (aborting)\nexit 9\n");
  const std::string Earlier = Paths->BasePath + "RESTORE_b.supk";
  WriteAll(Earlier, "an earlier package");
  EXPECT_THROW(Make(Input("b.img", Backup())), EProgramError);
  EXPECT_EQ(ReadAll(Earlier), "an earlier package");
  EXPECT_EQ(FilesIn(Dir), (std::vector<std::string>{"RESTORE_b.supk", "temp"}));
  for (const std::string& F : {Paths->LogoImage, Paths->VersionDescription, Paths->WorkingPackage})
    EXPECT_FALSE(FileExists(F)) << F << " was left";
}

TEST_F(RestoreTest, AnotherRunInTheFolderIsWaitedFor) {
  // The lock is held for the whole test, so the run gets kRunBusyMessage and Dir shows nothing but
  // temp.
  const std::unique_ptr<TFileStream> Lock = LockRun(*Paths);
  ASSERT_TRUE(Lock);
  EXPECT_EQ(Refusal(Input("b.img", Backup())), kRunBusyMessage);
  EXPECT_EQ(FilesIn(Dir), (std::vector<std::string>{"temp"}));
}
}  // namespace
