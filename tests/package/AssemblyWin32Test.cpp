// zip.exe is an ANSI program: in a Chinese program directory it must reach the working files
// under code page 1252 as under 936 (ctest runs this under both; U830_EXPECT_ANSI_CODE_PAGE
// names the one expected).
#include "AssemblyFixture.h"

#include <cstdlib>

namespace {
TEST(ChineseProgramDirectory, TheRealZipFillsTheTemplatePackage) {
  if (const char* Expected = std::getenv("U830_EXPECT_ANSI_CODE_PAGE")) {
    ASSERT_EQ(std::to_string(AnsiCodePage()), Expected);
  }
  TTempDir Temp;
  const std::string Base = Temp.Path() + "猛虎 程序/";
  ASSERT_TRUE(ForceDirectories(Base + "temp"));
  const RunPaths Paths(Base, "/pics/x.jpg");
  WriteAll(Paths.LogoImage, Pattern(262144, 1));
  WriteAll(Paths.PictureCopy, Pattern(5000, 2));
  WriteAll(Paths.VersionDescription, Pattern(248, 3));
  WriteAll(Paths.ReadmeCopy("128K"), Pattern(1200, 4));
  WriteAll(Paths.WorkingPackage, Resource("SUPK"));
  WriteAll(Paths.ZipProgram, Resource("ZIP"));
  const std::string Old = GetCurrentDir();
  ASSERT_TRUE(SetCurrentDir(Base));
  try {
    FillWorkingPackage(Paths, "128K");
    PublishPackage(Paths, Paths.UpdatePackage("X_128K.supk"), "128K");
  } catch (...) {
    SetCurrentDir(Old);
    throw;
  }
  SetCurrentDir(Old);
  const std::map<std::string, std::string> Entries = ZipEntries(Paths.UpdatePackage("X_128K.supk"));
  ASSERT_FALSE(Entries.empty());
  EXPECT_EQ(Entries.at("logo_new.img"), ReadAll(Paths.LogoImage));
  EXPECT_EQ(Entries.at("128K.txt"), ReadAll(Paths.ReadmeCopy("128K")));
}
}  // namespace

#include "Restore.h"

namespace {
// The backup's Chinese name never reaches zip.exe: it gets the working files' names alone.
TEST(ChineseProgramDirectory, TheRealZipMakesARestorePackage) {
  if (const char* Expected = std::getenv("U830_EXPECT_ANSI_CODE_PAGE")) {
    ASSERT_EQ(std::to_string(AnsiCodePage()), Expected);
  }
  TTempDir Temp;
  const std::string Base = Temp.Path() + "猛虎 程序/";
  ASSERT_TRUE(ForceDirectories(Base + "temp"));
  const RunPaths Paths(Base);
  WriteAll(Paths.ZipProgram, Resource("ZIP"));
  const std::string Backup = Resource("LOGO_NEW") + Pattern(70000, 8);
  WriteAll(Temp.Path() + "手机 备份.img", Backup);
  const std::string Old = GetCurrentDir();
  ASSERT_TRUE(SetCurrentDir(Base));
  std::string Package;
  try {
    Package = MakeRestorePackage(Paths, Temp.Path() + "手机 备份.img", Base);
  } catch (...) {
    SetCurrentDir(Old);
    throw;
  }
  SetCurrentDir(Old);
  EXPECT_EQ(Package, Base + "RESTORE_手机 备份.supk");
  const std::map<std::string, std::string> Entries = ZipEntries(Package);
  ASSERT_EQ(Entries.size(), 9u);
  EXPECT_TRUE(Entries.at("logo_new.img") == Backup);
}
}  // namespace
