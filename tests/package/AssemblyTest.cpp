/*
 * Checks, on every system, the assembly's last steps: publishing the working package under the
 * package's name, deleting the working files, writing a capacity's version description and readme,
 * filling the template package with zip, finding embedded resources by name, and the table of
 * known updaters. Each AssemblyTest case starts from the fixture's program directory, whose logo
 * image, picture copy, version description and readme already hold patterned bytes.
 * MakeCompleteWorkingPackage zips those four into a copy of the embedded template. Cases that need
 * the template skip when this build doesn't embed it, and cases that run zip first make the
 * program directory current.
 */
#include "AssemblyFixture.h"
#include "KnownUpdaters.h"
#include "Sha256.h"

namespace {
// The earlier package must give way to exactly the working package's bytes, and the result must
// read as a consistent zip.
TEST_F(AssemblyTest, PublishReplacesAnEarlierPackageWithTheCheckedOne) {
  MakeCompleteWorkingPackage();
  const std::string Target = Paths->UpdatePackage("X_128K.supk");
  WriteAll(Target, "an earlier package");
  // Read before publishing: the working package takes the target's name by a rename where it can,
  // so afterwards its old path may hold nothing.
  const std::string Made = ReadAll(Paths->WorkingPackage);
  PublishPackage(*Paths, Target, "128K");
  EXPECT_EQ(ReadAll(Target), Made);
  EXPECT_TRUE(ZipIsConsistent(Target));
  // FilesIn lists only the top of the program directory, sorted; a backup or partial copy left
  // beside the target would show up here.
  EXPECT_EQ(FilesIn(Dir), (std::vector<std::string>{"X_128K.supk", "temp"}));
}

// With no working package, publishing fails when it opens the working package, and the target is
// never created.
TEST_F(AssemblyTest, MissingWorkingPackageIsAnOpenError) {
  const std::string Target = Paths->UpdatePackage("X_128K.supk");
  EXPECT_THROW(PublishPackage(*Paths, Target, "128K"), EFOpenError);
  EXPECT_FALSE(fs::exists(Target));
}

// The working package, the raw and compressed frames and the other working files all go; only the
// two programs in temp survive, listed in sorted order.
TEST_F(AssemblyTest, CleanUpLeavesOnlyTheTwoPrograms) {
  WriteAll(Dir / "temp/gzip.exe", "g");
  WriteAll(Dir / "temp/zip.exe", "z");
  WriteAll(Paths->RawFrame, "raw");
  WriteAll(Paths->CompressedFrame, "gz");
  MakeCompleteWorkingPackage();
  DeleteWorkingFiles(*Paths, "128K");
  EXPECT_EQ(FilesIn(Dir / "temp"), (std::vector<std::string>{"gzip.exe", "zip.exe"}));
}

// Limit is the capacity's payload limit, Label names the readme copy, and Resource is the
// description's name, whose embedded copy is looked up in upper case.
struct VersionCase {
  std::int64_t Limit;
  const char* Label;
  const char* Resource;
};
void PrintTo(const VersionCase& C, std::ostream* Os) { *Os << C.Label; }

class VersionTest : public AssemblyTest, public testing::WithParamInterface<VersionCase> {};

TEST_P(VersionTest, WritesTheCapacitysDescriptionAndTheReadme) {
  const VersionCase& C = GetParam();
  EXPECT_EQ(VersionDescriptionName(C.Limit), C.Resource);
  // Being longer than any description, it shows that writing truncates the file rather than
  // overwriting only its start.
  WriteAll(Paths->VersionDescription, std::string(1000, 'x'));  // a longer leftover
  WriteVersionAndReadme(*Paths, C.Limit, C.Label);
  const std::string Version = ReadAll(Paths->VersionDescription);
  EXPECT_EQ(Version.size(), 248u);
  // The embedded name is the upper-case spelling of the name VersionDescriptionName returns;
  // version160, for example, is stored as VERSION160.
  EXPECT_EQ(Version, Resource(UpperCase(C.Resource).c_str()));
  // The readme copy holds the embedded README whatever the capacity; only its file name follows
  // the label.
  EXPECT_EQ(ReadAll(Paths->ReadmeCopy(C.Label)), Resource("README"));
}

// Each limit must pick its own capacity's description.
INSTANTIATE_TEST_SUITE_P(Capacities, VersionTest,
                         testing::Values(VersionCase{131064, "128K", "version128"},
                                         VersionCase{163831, "160K", "version160"},
                                         VersionCase{262136, "256K", "version256"}));

// The fake zip writes an interruption message and exits with status 9; the error must carry the
// program's name, that status and the tool's own words.
TEST_F(AssemblyTest, FailingZipEndsTheAssembly) {
  if (Resource("SUPK").empty()) GTEST_SKIP() << "the template package is not embedded in this build";
  InstallFakeTool(Paths->ZipProgram, "err zip error: Interrupted (aborting)\nexit 9\n");
  SetCurrentDir(Dir.string());
  try {
    FillWorkingPackage(*Paths, "128K");
    FAIL() << "a failed zip went unnoticed";
  } catch (const EProgramError& E) {
    EXPECT_NE(E.Message().find("zip.exe"), std::string::npos) << E.Message();
    EXPECT_NE(E.Message().find("9"), std::string::npos) << E.Message();
    EXPECT_NE(E.Message().find("Interrupted"), std::string::npos) << E.Message();
  }
}

// Unlike the fake, the embedded zip really writes the package: the template's update-binary stays
// in, and the logo and picture entries equal the working files.
TEST_F(AssemblyTest, RealZipFillsTheTemplatePackage) {
  if (Resource("SUPK").empty()) GTEST_SKIP() << "the template package is not embedded in this build";
  const std::string Target = PublishWithRealZip();
  const std::map<std::string, std::string> Entries = ZipEntries(Target);
  ASSERT_TRUE(ZipIsConsistent(Target));
  EXPECT_EQ(Entries.count("META-INF/com/google/android/update-binary"), 1u);
  EXPECT_EQ(Entries.at("logo_new.img"), ReadAll(Paths->LogoImage));
  EXPECT_EQ(Entries.at("YuanTu.jpg"), ReadAll(Paths->PictureCopy));
}
}  // namespace

namespace {
// Name is the mixed-case spelling the program uses; Stored is the upper-case name the resource is
// kept under.
struct LookupCase {
  const char* Name;  // as the program spells it
  const char* Stored;
};

void PrintTo(const LookupCase& C, std::ostream* Os) { *Os << C.Name; }

class ResourceLookupTest : public testing::TestWithParam<LookupCase> {};

// Both spellings must give the same size and the same bytes.
TEST_P(ResourceLookupTest, IgnoresTheCaseOfTheName) {
  const LookupCase& C = GetParam();
  TResourceStream Stream(C.Name, "file");
  const std::string Stored = Resource(C.Stored);
  // An empty resource would let both comparisons pass without showing anything.
  ASSERT_FALSE(Stored.empty());
  EXPECT_EQ(Stream.Size(), static_cast<std::int64_t>(Stored.size()));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(Stream.Memory()), Stored.size()), Stored);
}

INSTANTIATE_TEST_SUITE_P(Names, ResourceLookupTest,
                         testing::Values(LookupCase{"Supk", "SUPK"}, LookupCase{"MengHu", "MENGHU"},
                                         LookupCase{"logo_new", "LOGO_NEW"}, LookupCase{"readme", "README"},
                                         LookupCase{"version160", "VERSION160"}, LookupCase{"gzip", "GZIP"}));

// The error repeats the name exactly as given, even a path-like or empty name, and the right name
// under another type is not found either.
TEST(ResourceLookup, AMissingNameIsReportedAsSpelt) {
  for (const char* Name : {"NoSuchFile", "../FILE/SUPK", ""}) {
    try {
      TResourceStream Stream(Name, "file");
      FAIL() << Name << " was found";
    } catch (const EResNotFound& E) {
      EXPECT_EQ(E.Message(), std::string("Resource ") + Name + " not found");
    }
  }
  EXPECT_THROW(TResourceStream("Supk", "bitmap"), EResNotFound);
}
}  // namespace

namespace {
// Packages made by every release are recognised by their updater: the table must end with the
// one the embedded template carries, and a digest names one release only.
TEST_F(AssemblyTest, KnownUpdatersEndWithTheTemplatesOwn) {
  if (Resource("SUPK").empty()) GTEST_SKIP() << "the template package is not embedded in this build";
  // The template is written out first because ZipEntries reads a file.
  WriteAll(Dir / "template.zip", Resource("SUPK"));
  const std::map<std::string, std::string> Entries = ZipEntries((Dir / "template.zip").string());
  const std::string& Updater = Entries.at("META-INF/com/google/android/update-binary");
  // The table's last entry must carry both the digest and the size of the template's
  // update-binary.
  EXPECT_EQ(Sha256Hex(Updater), kKnownUpdaters.back().Sha256);
  EXPECT_EQ(Updater.size(), kKnownUpdaters.back().Size);
  EXPECT_TRUE(IsKnownUpdater(Sha256Hex(Updater)));
  // One extra byte changes the digest, and the table must not hold that one.
  EXPECT_FALSE(IsKnownUpdater(Sha256Hex(Updater + "x")));
  for (std::size_t I = 0; I < kKnownUpdaters.size(); ++I) {
    const std::string_view D = kKnownUpdaters[I].Sha256;
    EXPECT_EQ(D.size(), 64u);
    EXPECT_EQ(D.find_first_not_of("0123456789abcdef"), std::string_view::npos) << D;
    // Each digest is compared with every earlier one, so each pair is checked once and any
    // duplicate fails.
    for (std::size_t J = 0; J < I; ++J) EXPECT_NE(kKnownUpdaters[J].Sha256, D);
  }
}
}  // namespace
