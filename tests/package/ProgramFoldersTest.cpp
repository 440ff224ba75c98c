// The probe of the program folder and the user's folders, on every system.
#include "ProgramFolders.h"
#include "SysUtils.h"
#include "TestFiles.h"
#include "UserFolders.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {
TEST(ProgramFolders, AWritableFolderTakesTheProbeAndKeepsNothing) {
  const TTempDir Dir;
  EXPECT_TRUE(CanCreateFileIn(Dir.Path()));
  EXPECT_TRUE(std::filesystem::is_empty(U8Path(Dir.Path())));
  const TProgramFolders F = ChooseProgramFolders(Dir.Path());
  EXPECT_FALSE(F.PerUser);
  EXPECT_EQ(F.PackageDir, Dir.Path());
  EXPECT_EQ(F.WorkBase, Dir.Path());
  EXPECT_TRUE(std::filesystem::is_empty(U8Path(Dir.Path())));
}

TEST(ProgramFolders, AMissingFolderTakesNoFile) {
  const TTempDir Dir;
  EXPECT_FALSE(CanCreateFileIn(Dir.Path() + "missing/"));
  EXPECT_FALSE(DirectoryExists(Dir.Path() + "missing"));
}

// The system's folders are absolute ('/' on Linux, a drive on Windows), end in no separator,
// and are named with '/' between their parts, as the program's names are.
TEST(UserFolders, AreAbsoluteFoldersWithoutATrailingSeparator) {
  for (const std::string& Folder : {UserFilesFolder(), UserWorkFolder()}) {
    ASSERT_GT(Folder.size(), 1u) << Folder;
    EXPECT_TRUE(Folder[0] == '/' || (Folder.size() > 2 && Folder[1] == ':' && Folder[2] == '/')) << Folder;
    EXPECT_NE(Folder.back(), '/') << Folder;
    EXPECT_EQ(Folder.find('\\'), std::string::npos) << Folder;
    EXPECT_EQ(SystemPathOf(Folder).size(), Folder.size());
  }
}
}  // namespace
