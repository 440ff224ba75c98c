// The choice between the program directory and the user's folders, on Linux: a program folder
// that takes no file (a read-only mount; as root, permission bits stop nothing) sends the
// program to $XDG_DATA_HOME and $XDG_CACHE_HOME, or their defaults under the home folder.
#include "Exceptions.h"
#include "ProgramFolders.h"
#include "SysUtils.h"
#include "SystemTestFiles.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {
class ProgramFoldersTest : public testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(ForceDirectories(Program)); }
  // Every file and folder under Dir, relative to it.
  static std::vector<std::string> Tree(const std::string& Dir) {
    std::vector<std::string> Names;
    for (const auto& E : fs::recursive_directory_iterator(Dir)) Names.push_back(fs::relative(E.path(), Dir).string());
    std::sort(Names.begin(), Names.end());
    return Names;
  }

  TTempDir Dir;
  const std::string Program = Dir.Path() + "program/";
  const std::string Home = Dir.Path() + "home";
  TEnvironmentVariable HomeVar{"HOME", Home.c_str()};
};

TEST_F(ProgramFoldersTest, AWritableProgramFolderServesForEverything) {
  const std::string Data = Dir.Path() + "data", Cache = Dir.Path() + "cache";
  const TEnvironmentVariable D("XDG_DATA_HOME", Data.c_str()), C("XDG_CACHE_HOME", Cache.c_str());
  const TProgramFolders F = ChooseProgramFolders(Program);
  EXPECT_FALSE(F.PerUser);
  EXPECT_EQ(F.PackageDir, Program);
  EXPECT_EQ(F.WorkBase, Program);
  // The probe is gone and the user's folders were not touched.
  EXPECT_TRUE(Tree(Dir.Path()) == std::vector<std::string>{"program"});
}

struct UserFolderCase {
  const char* Name;
  const char* DataHome;   // nullptr: unset; "=" prefix: relative to the temp folder
  const char* CacheHome;  // likewise
  const char* Package;    // expected, relative to the temp folder
  const char* Work;
};
void PrintTo(const UserFolderCase& C, std::ostream* Os) { *Os << C.Name; }

class UserFoldersTest : public ProgramFoldersTest, public testing::WithParamInterface<UserFolderCase> {
protected:
  std::string Value(const char* V) const {
    if (!V) return {};
    return V[0] == '=' ? Dir.Path() + (V + 1) : V;
  }
};

TEST_P(UserFoldersTest, AReadOnlyProgramFolderSendsTheFilesToTheUsersFolders) {
  const UserFolderCase& C = GetParam();
  const std::string DataValue = Value(C.DataHome), CacheValue = Value(C.CacheHome);
  const TEnvironmentVariable D("XDG_DATA_HOME", C.DataHome ? DataValue.c_str() : nullptr);
  const TEnvironmentVariable K("XDG_CACHE_HOME", C.CacheHome ? CacheValue.c_str() : nullptr);
  const TReadOnlyFolder ReadOnly(Program);
  if (!ReadOnly.Made()) GTEST_SKIP() << "no read-only program folder: " << ReadOnly.Reason();
  ASSERT_FALSE(CanCreateFileIn(Program));

  const TProgramFolders F = ChooseProgramFolders(Program);
  EXPECT_TRUE(F.PerUser);
  EXPECT_EQ(F.PackageDir, Dir.Path() + C.Package);
  EXPECT_EQ(F.WorkBase, Dir.Path() + C.Work);
  EXPECT_TRUE(DirectoryExists(F.PackageDir));
  EXPECT_TRUE(DirectoryExists(F.WorkBase));
  EXPECT_TRUE(fs::is_empty(Program));
}

INSTANTIATE_TEST_SUITE_P(
    Xdg, UserFoldersTest,
    testing::Values(UserFolderCase{"Set", "=data", "=cache/", "data/u830logo/", "cache/u830logo/"},
                    UserFolderCase{"Unset", nullptr, nullptr, "home/.local/share/u830logo/", "home/.cache/u830logo/"},
                    // A relative value is no base directory and is ignored.
                    UserFolderCase{"Relative", "data", "cache", "home/.local/share/u830logo/", "home/.cache/u830logo/"},
                    UserFolderCase{"Empty", "", "", "home/.local/share/u830logo/", "home/.cache/u830logo/"}),
    [](const testing::TestParamInfo<UserFolderCase>& I) { return std::string(I.param.Name); });

TEST_F(ProgramFoldersTest, AUserFolderThatCannotBeMadeIsAnError) {
  // The data home lies under a plain file: no folder can be made there.
  WriteBytes(Dir.Path() + "file", {});
  const std::string Data = Dir.Path() + "file/data";
  const TEnvironmentVariable D("XDG_DATA_HOME", Data.c_str());
  const TReadOnlyFolder ReadOnly(Program);
  if (!ReadOnly.Made()) GTEST_SKIP() << "no read-only program folder: " << ReadOnly.Reason();
  try {
    ChooseProgramFolders(Program);
    FAIL() << "no error";
  } catch (const EOSError& E) {
    EXPECT_NE(std::string(E.what()).find(Data + "/u830logo/"), std::string::npos) << E.what();
  }
}
}  // namespace
