// Opening update packages: one the program made, and the same one damaged in each way that
// keeps the recovery from installing it.
#include "Inspect.h"

#include "AssemblyFixture.h"
#include "Classes.h"
#include "GzipCheck.h"
#include "LogoImage.h"

namespace {
// Compresses at level 9 and returns the gzip member as a string, so it can be compared by size
// with the length a slot records and written into an image.
std::string Gzip(const std::string& Data) {
  const TBytes Member = ZlibGzip(TBytes(Data.begin(), Data.end()), 9);
  return std::string(Member.begin(), Member.end());
}

// A frame of stripes, the picture of the program's package.
std::string StripedFrame() {
  // 307200 bytes is 320 × 480 pixels at two bytes each. Each 640-byte row adds 37 to every byte,
  // and the column adds 0 to 6, so byte 0 is 0 and byte 1 is 1. The cast to char keeps only the
  // low eight bits.
  std::string F(307200, '\0');
  for (std::size_t I = 0; I < F.size(); ++I) F[I] = static_cast<char>((I / 640) * 37 + (I % 7));
  return F;
}

// True when any line contains Part. Problems and notes are matched by a fragment, not by the whole
// sentence.
bool HasLine(const std::vector<std::string>& Lines, const std::string& Part) {
  return std::any_of(Lines.begin(), Lines.end(),
                     [&](const std::string& L) { return L.find(Part) != std::string::npos; });
}

// Puts the lines one per row so that a failed expectation prints all of them.
std::string Joined(const std::vector<std::string>& Lines) {
  std::string S;
  for (const std::string& L : Lines) S += L + "\n";
  return S;
}

// A package as a run makes it: the logo image of a frame over the base image, the capacity's
// version description and readme, the real zip over the template package.
class InspectPackageTest : public AssemblyTest {
protected:
  // Every test, including each damage case below, starts from a freshly built package and changes
  // its own copy in place.
  void SetUp() override {
    AssemblyTest::SetUp();
    // The package is built over the embedded template. With no template there is nothing to
    // inspect, so the test is skipped rather than failed.
    if (Resource("SUPK").empty()) GTEST_SKIP() << "the template package is not embedded in this build";
    // Member is kept so that tests can compare slot 0's recorded size with it.
    Member = Gzip(StripedFrame());
    {
      // The braces end both streams' lifetimes before the version description, readme and package
      // are written.
      TResourceStream Base("logo_new", "file");
      TBytesStream Compressed(std::vector<std::uint8_t>(Member.begin(), Member.end()));
      WriteLogoImage(Base, Compressed, kCapacity128K, Paths->LogoImage);
    }
    WriteVersionAndReadme(*Paths, kCapacity128K.PayloadLimit, "128K");
    Package = PublishWithRealZip();
  }

  std::string Member;
  std::string Package;
};

// The unchanged package is the baseline: a 262144-byte image with slots at 0, 131072 and 196608,
// no problems and no notes.
TEST_F(InspectPackageTest, APackageTheProgramMadeShowsItsSlotsAndWouldInstall) {
  const TInspection R = InspectFile(Package);
  EXPECT_EQ(R.Kind, TInspection::Package);
  EXPECT_TRUE(R.WouldInstall) << Joined(R.Problems);
  EXPECT_TRUE(R.Problems.empty());
  EXPECT_TRUE(R.Notes.empty()) << Joined(R.Notes);
  EXPECT_EQ(R.CapacityLabel, "128K");
  EXPECT_EQ(R.PictureEntry, "YuanTu.jpg");
  EXPECT_EQ(R.ImageSize, 262144);
  ASSERT_EQ(R.Slots.size(), 3u);
  EXPECT_EQ(R.Slots[0].Offset, 0);
  EXPECT_EQ(R.Slots[0].MemberSize, static_cast<std::int64_t>(Member.size()));
  EXPECT_EQ(R.Slots[0].Fits, "128K");
  EXPECT_EQ(R.Slots[1].Offset, 131072);
  EXPECT_EQ(R.Slots[2].Offset, 196608);
  for (const TSlotInfo& S : R.Slots) EXPECT_TRUE(S.Decoded) << S.Offset << ": " << S.Problem;
  // The first slot shows the frame: its first pixel's word, widened.
  const std::string F = StripedFrame();
  // Bytes 0 and 1 of the frame are 0 and 1, so the little-endian word is 0x0100. Its top five bits
  // are 0, so the expected red is 0.
  const unsigned Word = static_cast<std::uint8_t>(F[0]) | static_cast<std::uint8_t>(F[1]) << 8;
  // The bitmap stores blue, green, red, so Px[2] is the red channel.
  const std::uint8_t* Px = R.Slots[0].Picture->ScanLine(0);
  EXPECT_EQ(Px[2], ((Word >> 11) << 3) | ((Word >> 11) >> 2));
}

TEST_F(InspectPackageTest, EachCapacitysDescriptionGivesItsLabel) {
  for (const TCapacity& C : {kCapacity160K, kCapacity256K}) {
    // Swaps in each capacity's own version description. The label must follow the description,
    // since the logo image stays the 128K one.
    ZipPut(Package, "version.xml", Resource(UpperCase(VersionDescriptionName(C.PayloadLimit)).c_str()));
    EXPECT_EQ(InspectFile(Package).CapacityLabel, C.Label);
  }
}

TEST_F(InspectPackageTest, AnUnknownVersionAndAnExtraEntryAreToldButDoNotStopIt) {
  std::string Version = Resource("VERSION128");
  // Replaces the first "128k" only. That is enough for the description to match no known capacity.
  Version.replace(Version.find("128k"), 4, "999k");
  ZipPut(Package, "version.xml", Version);
  ZipPut(Package, "extra.txt", "extra");
  const TInspection R = InspectFile(Package);
  EXPECT_TRUE(R.WouldInstall) << Joined(R.Problems);
  // An unknown description gives an empty label, and it is reported as a note rather than a
  // problem.
  EXPECT_EQ(R.CapacityLabel, "");
  EXPECT_TRUE(HasLine(R.Notes, "999k")) << Joined(R.Notes);
  EXPECT_TRUE(HasLine(R.Notes, "extra.txt")) << Joined(R.Notes);
}

TEST_F(InspectPackageTest, ALabelSmallerThanTheFirstSlotNeedsIsTold) {
  // Starts from the logo image on disk, then changes the header of slot 0 and its member.
  std::string Image = ReadAll(Paths->LogoImage);
  // Two thirds noise: the member needs the 256K slot.
  const TBytes Noise = PseudoRandomBytes(200000, 3);
  std::string Frame(Noise.begin(), Noise.end());
  Frame.resize(307200, '\0');
  const std::string Large = Gzip(Frame);
  // By the boundaries in the slot-capacity test, a member above 163831 and below 262136 bytes fits
  // only 256K. These asserts keep the case from sliding into another label.
  ASSERT_GT(Large.size(), 163831u);
  ASSERT_LT(Large.size(), 262136u);
  // Writes the new length little-endian after the four magic bytes. Three bytes suffice because
  // the length is below 262136, and the fourth is 0.
  Image.replace(4, 4,
                std::string{static_cast<char>(Large.size()), static_cast<char>(Large.size() >> 8),
                            static_cast<char>(Large.size() >> 16), 0});
  // The member starts at byte 8 and runs past 131072, so it overwrites at least the header of the
  // slot there. Only slot 0 is checked.
  Image.replace(8, Large.size(), Large);
  ZipPut(Package, "logo_new.img", Image);
  const TInspection R = InspectFile(Package);
  EXPECT_TRUE(R.WouldInstall) << Joined(R.Problems);
  EXPECT_EQ(R.Slots.at(0).Fits, "256K");
  EXPECT_EQ(R.CapacityLabel, "128K");
  // The label and the slot disagree. This is a note, not a problem, so the package still installs.
  EXPECT_EQ(R.Notes, (std::vector<std::string>{"version.xml 标的容量是 128K，第一屏却需要 256K"}));
}

struct TDamage {
  const char* Name;
  // Changes the package file in place. The second argument is the path of the logo image built in
  // SetUp, for cases that rebuild that entry.
  void (*Apply)(const std::string& Package, const std::string& LogoImage);
  const char* Problem;  // a part of one of the problems
};
// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const TDamage& C, std::ostream* Os) { *Os << C.Name; }

// Flips a byte of the entry's stored data in the archive's bytes.
void FlipStoredByte(const std::string& Package, const std::string& Entry, std::size_t Into) {
  std::string Zip = ReadAll(Package);
  // Walks every local file header signature. The search resumes 4 bytes past each hit, so a
  // signature-like run inside data is also tried and then rejected by the name check.
  for (std::size_t At = Zip.find("PK\x03\x04"); At != std::string::npos; At = Zip.find("PK\x03\x04", At + 4)) {
    // The name length is a little-endian 16-bit value at offset 26 of the local header, and the
    // extra-field length is at 28. The file name follows at offset 30.
    const std::size_t NameLength = static_cast<std::uint8_t>(Zip[At + 26]) | static_cast<std::uint8_t>(Zip[At + 27])
                                                                                 << 8;
    const std::size_t ExtraLength = static_cast<std::uint8_t>(Zip[At + 28]) | static_cast<std::uint8_t>(Zip[At + 29])
                                                                                  << 8;
    if (Zip.compare(At + 30, NameLength, Entry) != 0) continue;
    // Data begins right after the name and the extra field. XOR with 0x55 changes that byte of the
    // stored data but leaves its length alone, so the archive still opens and only that entry's
    // data check fails.
    Zip[At + 30 + NameLength + ExtraLength + Into] ^= 0x55;
    WriteAll(Package, Zip);
    return;
  }
  // Reaching here means no header carried the name, so the case fails instead of testing an
  // unchanged package.
  FAIL() << Entry << " not found";
}

std::string ScriptOf(const std::string& Package) {
  // at() throws if the package has no updater script, instead of returning an empty one.
  return ZipEntries(Package).at("META-INF/com/google/android/updater-script");
}

class DamagedPackageTest : public InspectPackageTest, public testing::WithParamInterface<TDamage> {};

// Each damage must be reported as a problem while the file is still recognised as a package.
TEST_P(DamagedPackageTest, GivesItsFindingAndWouldNotInstall) {
  const TDamage& C = GetParam();
  C.Apply(Package, Paths->LogoImage);
  const TInspection R = InspectFile(Package);
  EXPECT_EQ(R.Kind, TInspection::Package);
  EXPECT_FALSE(R.WouldInstall);
  EXPECT_TRUE(HasLine(R.Problems, C.Problem)) << Joined(R.Problems);
}

INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedPackageTest,
    testing::Values(
        TDamage{"Truncated",
                [](const std::string& P, const std::string&) {
                  const std::string Zip = ReadAll(P);
                  // Keeps only the first half of the bytes, so the end of the archive is lost and
                  // the zip cannot be opened at all.
                  WriteAll(P, Zip.substr(0, Zip.size() / 2));
                },
                "无法作为 zip 打开"},
        TDamage{"LogoEntryChanged",
                [](const std::string& P, const std::string&) { FlipStoredByte(P, "logo_new.img", 500); },
                "logo_new.img 的数据损坏"},
        TDamage{"ScriptEntryChanged",
                [](const std::string& P, const std::string&) {
                  FlipStoredByte(P, "META-INF/com/google/android/updater-script", 20);
                },
                "updater-script 的数据损坏"},
        TDamage{"ForeignUpdater",
                [](const std::string& P, const std::string&) {
                  // A binary with the ELF magic but a digest the program does not know.
                  ZipPut(P, "META-INF/com/google/android/update-binary",
                         "\x7f"
                         "ELF someone else's updater");
                },
                "update-binary 不是本程序的更新程序"},
        TDamage{"UpdaterScriptChanged",
                [](const std::string& P, const std::string&) {
                  std::string Script = ScriptOf(P);
                  // Turns the first `logo")` into `boot")`, so the script targets another
                  // partition while keeping its length.
                  Script.replace(Script.find("logo\")"), 4, "boot");
                  ZipPut(P, "META-INF/com/google/android/updater-script", Script);
                },
                "updater-script 与模板升级包中的不同"},
        TDamage{"UpdaterScriptOneByteLonger",
                [](const std::string& P, const std::string&) {
                  // One trailing newline is enough to count as different, so the script is
                  // compared byte for byte.
                  ZipPut(P, "META-INF/com/google/android/updater-script", ScriptOf(P) + "\n");
                },
                "updater-script 与模板升级包中的不同"},
        TDamage{"LogoImageTooShort",
                [](const std::string& P, const std::string& Logo) {
                  // 200000 bytes is below the 262144 the message requires.
                  ZipPut(P, "logo_new.img", ReadAll(Logo).substr(0, 200000));
                },
                "logo_new.img 只有 200000 字节，至少应有 262144 字节"},
        TDamage{"BadFirstSlot",
                [](const std::string& P, const std::string& Logo) {
                  std::string Image = ReadAll(Logo);
                  // Byte 108 lies past the 8-byte slot header, inside the compressed data, so the
                  // member no longer decodes.
                  Image[8 + 100] ^= 0x55;  // inside the member's deflate data
                  ZipPut(P, "logo_new.img", Image);
                },
                "logo_new.img 的第一屏无法解出"},
        TDamage{"NoMagic",
                [](const std::string& P, const std::string& Logo) {
                  // Keeps everything after the first four bytes and replaces the magic with the
                  // same letters in the other order.
                  ZipPut(P, "logo_new.img", "LOGO" + ReadAll(Logo).substr(4));
                },
                "logo_new.img 不以 \"OGOL\" 开头"},
        TDamage{"NoLogoImage", [](const std::string& P, const std::string&) { ZipDelete(P, "logo_new.img"); },
                "缺少 logo_new.img"},
        TDamage{"NoDirectory", [](const std::string& P, const std::string&) { ZipDelete(P, "META-INF/com/"); },
                "缺少 META-INF/com/"},
        TDamage{
            "NoUpdater",
            [](const std::string& P, const std::string&) { ZipDelete(P, "META-INF/com/google/android/update-binary"); },
            "缺少 META-INF/com/google/android/update-binary"}),
    [](const testing::TestParamInfo<TDamage>& I) { return std::string(I.param.Name); });

// An unknown updater is the only problem, and inspection still goes on to list the three slots and
// the label.
TEST_F(InspectPackageTest, AForeignUpdaterIsNotCalledBroken) {
  ZipPut(Package, "META-INF/com/google/android/update-binary",
         "\x7f"
         "ELF someone else's updater");
  const TInspection R = InspectFile(Package);
  EXPECT_EQ(R.Problems, (std::vector<std::string>{"META-INF/com/google/android/update-binary 不是本程序的更新程序"}));
  EXPECT_EQ(R.Slots.size(), 3u);
  EXPECT_EQ(R.CapacityLabel, "128K");
}
}  // namespace
