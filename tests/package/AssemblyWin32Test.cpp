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
