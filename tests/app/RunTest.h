/*
 * Extends the window fixture with checks of what a whole run leaves: a package compared entry by
 * entry with the template and resources, the completion box, and the files in the program and temp
 * folders. Pictures live in a sibling of the program folder, which TearDown removes. RunLockTest
 * can take the run lock in-process and plant an earlier state, so tests can show that a refused
 * run changed nothing. Le32 reads the logo image's length field for both this fixture and the
 * option tests.
 */
#pragma once
// Whole runs: the fixture that checks what a run leaves.
#include "AppTestSupport.h"

#include "RunPaths.h"
#include "SysUtils.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

// Reads four bytes little-endian. The top byte is widened to 32 bits before its shift, so a value
// of 0x80 or more is not shifted into an int's sign bit.
inline std::uint32_t Le32(const std::string& S, std::size_t At) {
  return static_cast<std::uint8_t>(S[At]) | static_cast<std::uint8_t>(S[At + 1]) << 8 |
         static_cast<std::uint8_t>(S[At + 2]) << 16 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(S[At + 3])) << 24;
}

class RunTest : public WindowFixture {
protected:
  fs::path Pictures() {
    // The folder sits beside the program folder, not inside it, so pictures never appear in the
    // program folder's file lists.
    const fs::path P = ProgramDir.parent_path() / (ProgramDir.filename().string() + "-pictures");
    fs::create_directories(P);
    return P;
  }
  void TearDown() override {
    WindowFixture::TearDown();
    // The pictures folder is removed after the base TearDown has run.
    fs::remove_all(Pictures());
  }

  static std::string Entry(const fs::path& Package, const std::string& Name) { return ZipEntry(Package, Name); }

  // The package a run left, checked entry by entry against the template package, the data
  // files and the picture.
  void CheckPackage(const fs::path& Package, const std::string& Label, const std::string& PictureEntry,
                    const fs::path& Picture, const std::string* Frame) {
    ASSERT_TRUE(fs::exists(Package)) << U8(Package);
    EXPECT_TRUE(ZipIntact(Package));
    EXPECT_TRUE(ExternalZipTest(Package));
    // The template is written from the SUPK resource only for this comparison and is removed at
    // the end.
    const fs::path Template = ProgramDir.parent_path() / "template.zip";
    WriteAll(Template, ResourceBytes("SUPK"));
    for (const char* Name : {"META-INF/com/google/android/update-binary", "META-INF/com/google/android/updater-script"})
      EXPECT_EQ(Entry(Package, Name), Entry(Template, Name)) << Name;
    const std::vector<std::string> Names = ZipEntryNames(Package);
    // There are 11 entries, 7 of them under META-INF/. The other four are the version file, the
    // readme, the picture and the logo image.
    EXPECT_EQ(Names.size(), 11u);
    EXPECT_EQ(
        std::count_if(Names.begin(), Names.end(), [](const std::string& N) { return N.rfind("META-INF/", 0) == 0; }),
        7);
    // Any label other than 128K or 160K is treated as 256K.
    const std::string Version = Label == "128K" ? "VERSION128" : Label == "160K" ? "VERSION160" : "VERSION256";
    EXPECT_EQ(Entry(Package, "version.xml"), ResourceBytes(Version.c_str()));
    EXPECT_EQ(Entry(Package, Label + ".txt"), ResourceBytes("README"));
    EXPECT_EQ(Entry(Package, PictureEntry), ReadAll(Picture));

    const std::string Logo = Entry(Package, "logo_new.img");
    const std::string Base = ResourceBytes("LOGO_NEW");
    // The logo image is 262144 bytes: "OGOL", the gzip length at offset 4, the gzip member from
    // offset 8, 0xFF padding up to the capacity's limit, then the base image's own bytes.
    ASSERT_EQ(Logo.size(), 262144u);
    EXPECT_EQ(Logo.substr(0, 4), "OGOL");
    const std::uint32_t L = Le32(Logo, 4);
    // The payload must be strictly under the capacity's limit.
    const std::size_t Limit = Label == "128K" ? 131064 : Label == "160K" ? 163831 : 262136;
    ASSERT_LT(L, Limit);
    // The member is gunzipped by the external gzip and by the fixture, so both decoders must agree
    // on it.
    const std::string Raw = ExternalGunzip(ProgramDir.parent_path(), Logo.substr(8, L));
    EXPECT_EQ(Raw.size(), 307200u);
    EXPECT_TRUE(Gunzip(Logo.substr(8, L)) == Raw);
    if (Frame) {
      EXPECT_TRUE(Raw == *Frame) << "the frame in the package is not the picture's";
    }
    // For example, a 128K package with a 100000-byte member has 31064 bytes of 0xFF starting at
    // offset 100008.
    EXPECT_EQ(Logo.substr(8 + L, Limit - L), std::string(Limit - L, '\xFF'));
    // From 8+Limit up to 262144, the image is the LOGO_NEW resource unchanged.
    EXPECT_EQ(Logo.substr(8 + Limit), Base.substr(8 + Limit));
    fs::remove(Template);
  }

  // Checks only the last box, so earlier warnings are allowed.
  void ExpectCompletion(const std::string& OutputName, const std::string& Label) {
    ASSERT_FALSE(Boxes.empty());
    const Seam::MessageBoxRecord& Done = Boxes.back();
    EXPECT_EQ(Done.Text, "完成了!\r\r新文件名为 " + OutputName + "\r版本为" + Label);
    EXPECT_EQ(Done.Caption, "完成了!");
    EXPECT_EQ(Done.Type, unsigned(MB_OK | MB_ICONINFORMATION));
    EXPECT_TRUE(Done.OwnedByWindow);
  }

  void ExpectOnlyTheTools() {
    // After a completed run, temp holds only the tools and the lock file; the picture copy and the
    // work files are gone.
    EXPECT_EQ(FilesIn(ProgramDir / "temp"), (std::vector<std::string>{"gzip.exe", "run.lock", "zip.exe"}));
  }

  // True if any box carries the completion caption, wherever it appears among the boxes.
  bool Completed() const {
    for (const auto& B : Boxes)
      if (B.Caption == "完成了!") return true;
    return false;
  }
};

// Every file under Dir with its bytes, to show that a refused run changed nothing.
inline std::map<std::string, std::string> Snapshot(const fs::path& Dir) {
  // Keys are paths relative to Dir, so two snapshots of the same folder compare equal when no file
  // was added, removed or changed.
  std::map<std::string, std::string> Files;
  for (const auto& E : fs::recursive_directory_iterator(Dir))
    if (E.is_regular_file()) Files[U8(fs::relative(E.path(), Dir))] = ReadAll(E.path());
  return Files;
}

class RunLockTest : public RunTest {
protected:
  // The picture path is empty; only the lock's path is used.
  RunPaths Paths() const { return RunPaths(U8(ProgramDir / ""), ""); }

  // The state a second copy of the program finds: an earlier package, leftovers of a failed
  // run in temp/, and the lock held by the other copy.
  void MakeEarlierState() {
    WriteAll(ProgramDir / "MENGHU_128K.supk", "the package of an earlier run");
    WriteAll(ProgramDir / "temp/YuanTu.jpg", "the other copy's picture");
    WriteAll(ProgramDir / "temp/tempYuanTu.jpg.gz", "the other copy's frame");
  }

  void ExpectBusyRefusal() {
    // Exactly one box: the busy message with the application's title and a plain OK.
    ASSERT_EQ(Boxes.size(), 1u) << Boxes[0].Text;
    EXPECT_EQ(Boxes[0].Text, kRunBusyMessage);
    EXPECT_EQ(Boxes[0].Caption, App->Title);
    EXPECT_EQ(Boxes[0].Type, unsigned(MB_OK));
  }

  // Taking the lock succeeds only when nobody holds it. The returned stream is released at the end
  // of the expression, so the check frees the lock again.
  bool LockIsFree() const { return LockRun(Paths()) != nullptr; }
};
