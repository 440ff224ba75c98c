// The assembly's cases that need Linux's own tools: unzip as the reference, and packages
// damaged with the shell's tools and the real zip.
#include "AssemblyFixture.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <sstream>

namespace {
int Shell(const std::string& Command) { return std::system(Command.c_str()); }

TEST_F(AssemblyTest, UnzipAcceptsThePublishedPackage) {
  MakeCompleteWorkingPackage();
  if (IsSkipped()) return;
  const std::string Target = Paths->UpdatePackage("X_128K.supk");
  PublishPackage(*Paths, Target, "128K");
  EXPECT_EQ(Shell("unzip -tqq '" + Target + "'"), 0);
}

TEST_F(AssemblyTest, TheRealZipsPackagePassesUnzip) {
  if (Resource("SUPK").empty()) GTEST_SKIP() << "the template package is not embedded in this build";
  const std::string Target = PublishWithRealZip();
  EXPECT_EQ(Shell("unzip -tqq '" + Target + "'"), 0);
  EXPECT_EQ(Shell("unzip -l '" + Target + "' | grep -q 'META-INF/com/google/android/update-binary'"), 0);
}

// The working package takes the package's name by a rename; where the package goes to another
// file system (the user's folders), the checked bytes are copied there instead.
TEST_F(AssemblyTest, APackageOnAnotherFileSystemIsACheckedCopy) {
  MakeCompleteWorkingPackage();
  if (IsSkipped()) return;
  const fs::path Shm = "/dev/shm";
  struct stat Here {
  }, There{};
  if (::stat(Dir.c_str(), &Here) != 0 || ::stat(Shm.c_str(), &There) != 0 || Here.st_dev == There.st_dev)
    GTEST_SKIP() << "no second file system at " << Shm;
  const fs::path Folder = Shm / ("u830-assembly-" + std::to_string(::getpid()));
  fs::create_directories(Folder);
  const std::string Target = (Folder / "X_128K.supk").string();
  WriteAll(Target, "an earlier package");
  const std::string Made = ReadAll(Paths->WorkingPackage);
  PublishPackage(*Paths, Target, "128K");
  EXPECT_EQ(ReadAll(Target), Made);
  EXPECT_EQ(FilesIn(Folder), (std::vector<std::string>{"X_128K.supk"}));  // no partial file left
  EXPECT_EQ(Shell("unzip -tqq '" + Target + "'"), 0);
  fs::remove_all(Folder);
}

struct BrokenCase {
  const char* Name;
  const char* ZipFiles;  // what the working package holds
  const char* Mangle;    // shell command run in temp/ after zipping, or ""
  const char* Mentions;  // a part of the message
  bool Fresh = false;    // a new archive instead of the template package
};
void PrintTo(const BrokenCase& C, std::ostream* Os) { *Os << C.Name; }

class BrokenPackageTest : public AssemblyTest, public testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenPackageTest, IsRefusedAndTheEarlierPackageStays) {
  const BrokenCase& C = GetParam();
  std::vector<std::string> Files;
  for (std::istringstream Names(C.ZipFiles); Names >> Files.emplace_back();) {
  }
  Files.pop_back();
  MakeWorkingPackage(Files, C.Fresh);
  if (IsSkipped()) return;
  if (*C.Mangle) {
    ASSERT_EQ(Shell("cd '" + (Dir / "temp").string() + "' && " + C.Mangle), 0);
  }
  const std::string Target = Paths->UpdatePackage("X_128K.supk");
  WriteAll(Target, "an earlier package");
  try {
    PublishPackage(*Paths, Target, "128K");
    FAIL() << "a broken package was published";
  } catch (const Exception& E) {
    EXPECT_NE(E.Message().find(C.Mentions), std::string::npos) << E.Message();
  }
  EXPECT_EQ(ReadAll(Target), "an earlier package");
  EXPECT_EQ(FilesIn(Dir), (std::vector<std::string>{"X_128K.supk", "temp"})) << "a partial copy was left";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenPackageTest,
    testing::Values(
        BrokenCase{"NoLogo", "YuanTu.jpg version.xml 128K.txt", "", "logo_new.img"},
        BrokenCase{"NoReadme", "logo_new.img YuanTu.jpg version.xml", "", "128K.txt"},
        BrokenCase{"NoPicture", "logo_new.img version.xml 128K.txt", "", "YuanTu.jpg"},
        BrokenCase{"NoVersion", "logo_new.img YuanTu.jpg 128K.txt", "", "version.xml"},
        // The logo image changed after zipping: the package holds another one.
        BrokenCase{"StaleLogo", "logo_new.img YuanTu.jpg version.xml 128K.txt",
                   "printf 'X' | dd of=logo_new.img bs=1 seek=100 conv=notrunc status=none", "logo_new.img"},
        BrokenCase{"ShortLogo", "logo_new.img YuanTu.jpg version.xml 128K.txt",
                   "head -c 1000 logo_new.img > short && mv short logo_new.img && zip -qj tempSupk.zip logo_new.img",
                   "logo_new.img"},
        BrokenCase{"Truncated", "logo_new.img YuanTu.jpg version.xml 128K.txt",
                   "head -c 3000 tempSupk.zip > t && mv t tempSupk.zip", "zip"},
        // A flipped byte in the deflated logo entry: its checksum no longer matches.
        BrokenCase{"CorruptEntry", "logo_new.img YuanTu.jpg version.xml 128K.txt",
                   "perl -0777 -pi -e '$i = index($_, \"logo_new.img\") + 200; "
                   "substr($_, $i, 1) = chr(ord(substr($_, $i, 1)) ^ 0xFF)' tempSupk.zip",
                   "logo_new.img"},
        // The zip program made a new archive instead of filling the template package.
        BrokenCase{"FreshArchive", "logo_new.img YuanTu.jpg version.xml 128K.txt", "", "缺少 META-INF/", true},
        BrokenCase{"MissingDirectory", "logo_new.img YuanTu.jpg version.xml 128K.txt",
                   "zip -qd tempSupk.zip META-INF/com/", "缺少 META-INF/com/"},
        // Same size, other bytes: only a comparison of the contents sees these.
        BrokenCase{"UpdateBinaryChanged", "logo_new.img YuanTu.jpg version.xml 128K.txt",
                   "mkdir -p META-INF/com/google/android && unzip -p tempSupk.zip "
                   "META-INF/com/google/android/update-binary | tr '\\000' '\\001' > "
                   "META-INF/com/google/android/update-binary && zip -q tempSupk.zip "
                   "META-INF/com/google/android/update-binary",
                   "update-binary 与模板升级包中的不同"},
        BrokenCase{"UpdaterScriptChanged", "logo_new.img YuanTu.jpg version.xml 128K.txt",
                   "mkdir -p META-INF/com/google/android && unzip -p tempSupk.zip "
                   "META-INF/com/google/android/updater-script | sed 's/logo/LOGO/' > "
                   "META-INF/com/google/android/updater-script && zip -q tempSupk.zip "
                   "META-INF/com/google/android/updater-script",
                   "updater-script 与模板升级包中的不同"},
        BrokenCase{"TwelfthEntry", "logo_new.img YuanTu.jpg version.xml 128K.txt",
                   "printf 'extra' > extra.txt && zip -qj tempSupk.zip extra.txt", "多出条目 extra.txt"},
        BrokenCase{"EncryptedEntry", "logo_new.img YuanTu.jpg version.xml 128K.txt",
                   "zip -qj -P secret tempSupk.zip 128K.txt", "128K.txt 已加密"},
        // A twelfth entry renamed in place to the name of another one.
        BrokenCase{"DuplicateName", "logo_new.img YuanTu.jpg version.xml 128K.txt",
                   "cp 128K.txt 128K.txu && zip -qj tempSupk.zip 128K.txu && "
                   "perl -0777 -pi -e 's/128K\\.txu/128K.txt/g' tempSupk.zip",
                   "128K.txt 重复"},
        // The local header's name differs from the central directory's.
        BrokenCase{"InconsistentHeaders", "logo_new.img YuanTu.jpg version.xml 128K.txt",
                   "perl -0777 -pi -e 's/128K\\.txt/128K.txu/' tempSupk.zip", "无法作为 zip 打开"}),
    [](const testing::TestParamInfo<BrokenCase>& I) { return I.param.Name; });

}  // namespace

#include "Sha256.h"

namespace {
// The digests that the cross-platform table holds come from our own SHA-256: coreutils agrees.
TEST(Sha256, AgreesWithSha256sum) {
  TTempDir Dir;
  for (const std::size_t Size : {0u, 1u, 55u, 56u, 63u, 64u, 65u, 119u, 120u, 100000u}) {
    const TBytes Data = PseudoRandomBytes(Size, static_cast<std::uint32_t>(Size) + 1);
    WriteBytes(Dir.Path() + "data", Data);
    ASSERT_EQ(Shell("sha256sum '" + Dir.Path() + "data' | cut -c1-64 > '" + Dir.Path() + "sum'"), 0);
    const TBytes Sum = ReadBytes(Dir.Path() + "sum");
    EXPECT_EQ(Sha256Hex(Data) + "\n", std::string(Sum.begin(), Sum.end())) << Size;
  }
}
}  // namespace

#include "Restore.h"

namespace {
// unzip, the independent reader, takes the restore package whole, and extracts the backup.
TEST_F(AssemblyTest, UnzipAcceptsARestorePackage) {
  if (Resource("SUPK").empty()) GTEST_SKIP() << "the template package is not embedded in this build";
  WriteAll(Paths->ZipProgram, Resource("ZIP"));
  SetExecutable(Paths->ZipProgram);
  const std::string Backup = Resource("LOGO_NEW") + Pattern(300000, 5);
  WriteAll(Dir / "备份 a.img", Backup);
  SetCurrentDir(Dir.string());
  const std::string Package = MakeRestorePackage(*Paths, (Dir / "备份 a.img").string(), Paths->BasePath);
  EXPECT_EQ(Shell("unzip -tqq '" + Package + "'"), 0);
  ASSERT_EQ(Shell("unzip -p '" + Package + "' logo_new.img > '" + (Dir / "out.img").string() + "'"), 0);
  EXPECT_TRUE(ReadAll(Dir / "out.img") == Backup);
}
}  // namespace
