/*
 * Checks the portable file and string helpers. Names are split into folder, name and extension,
 * letters are upper-cased only for ASCII, and substrings are replaced. File operations on
 * directories, delete, current folder, copy and rename each run against a fresh temporary folder.
 * Copy failures must surface as EFOpenError or EFCreateError, while ForceDirectories, DeleteFile
 * and SetCurrentDir report only through their bool result.
 */
#include "Classes.h"
#include "Exceptions.h"
#include "SysUtils.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

namespace {
// One name and the four results expected from it; an empty string means that part is absent.
struct TNameCase {
  const char* Name;
  const char* Path;
  const char* FileName;
  const char* Ext;
  const char* WithoutExt;
};

class FileNameParts : public testing::TestWithParam<TNameCase> {};

TEST_P(FileNameParts, SplitLikeThePlatform) {
  const TNameCase& C = GetParam();
  EXPECT_EQ(ExtractFilePath(C.Name), C.Path);
  EXPECT_EQ(ExtractFileName(C.Name), C.FileName);
  EXPECT_EQ(ExtractFileExt(C.Name), C.Ext);
  // Changing the extension to "" strips it, so WithoutExt is Name minus Ext; for example, "name."
  // loses only its final dot.
  EXPECT_EQ(ChangeFileExt(C.Name, ""), C.WithoutExt);
}

// The extension starts at the last dot after the last '/' or ':'. In "a.b:c" the dot sits before
// the colon, so there is no extension; in "/a.dir/noext" the dot in the folder is ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileNameParts,
    testing::Values(TNameCase{"/pics/tiger.JPG", "/pics/", "tiger.JPG", ".JPG", "/pics/tiger"},
                    TNameCase{"./temp/YuanTu.jpg", "./temp/", "YuanTu.jpg", ".jpg", "./temp/YuanTu"},
                    TNameCase{"./temp/tempYuanTu.JPG.gz", "./temp/", "tempYuanTu.JPG.gz", ".gz",
                              "./temp/tempYuanTu.JPG"},
                    TNameCase{"/a.dir/noext", "/a.dir/", "noext", "", "/a.dir/noext"},
                    TNameCase{"D:tiger.bmp", "D:", "tiger.bmp", ".bmp", "D:tiger"},
                    TNameCase{"a.b:c", "a.b:", "c", "", "a.b:c"}, TNameCase{"name.", "", "name.", ".", "name"},
                    TNameCase{"/pics/my photo.jpeg", "/pics/", "my photo.jpeg", ".jpeg", "/pics/my photo"},
                    TNameCase{"猛虎.jpg", "", "猛虎.jpg", ".jpg", "猛虎"}, TNameCase{"", "", "", "", ""}));

TEST(Strings, UpperCaseChangesOnlyAsciiLetters) {
  EXPECT_EQ(UpperCase("photo.jpg"), "PHOTO.JPG");
  EXPECT_EQ(UpperCase("猛虎.Bmp"), "猛虎.BMP");
  // A byte of 0x80 or above passes unchanged, so multibyte UTF-8 sequences are never altered.
  EXPECT_EQ(UpperCase("\xE9z"), "\xE9Z");
}

TEST(Strings, StringReplaceAllRemovesEveryOccurrence) {
  EXPECT_EQ(StringReplaceAll("MENG HU  X", " ", ""), "MENGHUX");
  // Matches are taken left to right without overlap: "aaa" yields one "aa" replaced by "b", then
  // the leftover "a".
  EXPECT_EQ(StringReplaceAll("aaa", "aa", "b"), "ba");
  // An empty pattern replaces nothing instead of matching at every position.
  EXPECT_EQ(StringReplaceAll("abc", "", "x"), "abc");
}

TEST(Files, DirectoriesAreMadeWithTheirParents) {
  TTempDir Dir;
  EXPECT_TRUE(ForceDirectories(Dir.Path() + "a b/c/temp"));
  EXPECT_TRUE(DirectoryExists(Dir.Path() + "a b/c/temp"));
  EXPECT_TRUE(ForceDirectories(Dir.Path() + "a b/c/temp"));  // already there
  WriteBytes(Dir.Path() + "file", {1});
  // A path through an existing file cannot be made, and only the false result reports it.
  EXPECT_FALSE(ForceDirectories(Dir.Path() + "file/sub"));
  EXPECT_TRUE(FileExists(Dir.Path() + "file"));
  EXPECT_FALSE(FileExists(Dir.Path() + "a b"));  // a directory is not a file
}

TEST(Files, DeleteReportsOnlyThroughItsResult) {
  TTempDir Dir;
  WriteBytes(Dir.Path() + "x", {1});
  EXPECT_TRUE(DeleteFile(Dir.Path() + "x"));
  EXPECT_FALSE(FileExists(Dir.Path() + "x"));
  EXPECT_FALSE(DeleteFile(Dir.Path() + "x"));
}

TEST(Files, CurrentDirectoryCanBeSetAndRead) {
  TTempDir Dir;
  const std::string Old = GetCurrentDir();
  ASSERT_TRUE(SetCurrentDir(Dir.Path()));
  // GetCurrentDir returns no trailing '/', while Dir.Path() ends with one.
  EXPECT_EQ(GetCurrentDir() + "/", Dir.Path());
  EXPECT_EQ(ExpandFileName("./temp/../temp/a"), Dir.Path() + "temp/a");
  EXPECT_FALSE(SetCurrentDir(Dir.Path() + "missing"));
  // Restores the folder so later tests resolve relative names as before.
  SetCurrentDir(Old);
}

TEST(CopyFile, ReplacesTheTargetWhole) {
  TTempDir Dir;
  const TBytes Data = PseudoRandomBytes(70000, 3);
  WriteBytes(Dir.Path() + "src", Data);
  // A copy that overwrote without truncating would leave the last 30000 bytes of 9s behind.
  WriteBytes(Dir.Path() + "dst", TBytes(100000, 9));  // longer than the source
  CopyFileA(Dir.Path() + "src", Dir.Path() + "dst", false);
  EXPECT_EQ(ReadBytes(Dir.Path() + "dst"), Data);
}

TEST(CopyFile, OntoItselfLeavesTheFileIntact) {
  TTempDir Dir;
  const TBytes Data = PseudoRandomBytes(1000, 4);
  WriteBytes(Dir.Path() + "src", Data);
  // "./src" spells the same file differently; a copy that emptied the target before reading would
  // lose the data.
  CopyFileA(Dir.Path() + "src", Dir.Path() + "./src", false);
  EXPECT_EQ(ReadBytes(Dir.Path() + "src"), Data);
}

TEST(CopyFile, FailuresRaiseThePlatformsErrors) {
  TTempDir Dir;
  EXPECT_THROW(CopyFileA(Dir.Path() + "missing.jpg", Dir.Path() + "dst", false), EFOpenError);
  EXPECT_FALSE(FileExists(Dir.Path() + "dst"));  // nothing made for a missing source
  ForceDirectories(Dir.Path() + "d");
  EXPECT_THROW(CopyFileA(Dir.Path() + "d", Dir.Path() + "dst", false), EFOpenError);
  WriteBytes(Dir.Path() + "src", {1, 2});
  EXPECT_THROW(CopyFileA(Dir.Path() + "src", Dir.Path() + "no/dst", false), EFCreateError);
  WriteBytes(Dir.Path() + "dst", {3});
  // With the fail-if-exists flag set, an existing target is refused and keeps its one byte.
  EXPECT_THROW(CopyFileA(Dir.Path() + "src", Dir.Path() + "dst", true), EFCreateError);
  EXPECT_EQ(ReadBytes(Dir.Path() + "dst"), TBytes{3});
}

TEST(Files, RenameReplacesAndFailsWithBothNames) {
  TTempDir Dir;
  WriteBytes(Dir.Path() + "a", {1});
  WriteBytes(Dir.Path() + "b", {2});
  RenameFile(Dir.Path() + "a", Dir.Path() + "b");
  EXPECT_EQ(ReadBytes(Dir.Path() + "b"), TBytes{1});
  try {
    // "a" was already moved onto "b" above, so this rename has no source.
    RenameFile(Dir.Path() + "a", Dir.Path() + "c");
    FAIL();
  } catch (const EOSError& E) {
    EXPECT_NE(E.Message().find(Dir.Path() + "a"), std::string::npos);
    EXPECT_NE(E.Message().find(Dir.Path() + "c"), std::string::npos);
  }
}

TEST(Files, ApplicationExeNameIsThisProgram) {
  EXPECT_EQ(ExtractFileName(ApplicationExeName()), "platform_tests" U830_EXE_SUFFIX);
}
}  // namespace
