// Opening a package, a logo image or a backup: the slots and pictures it shows, what keeps it
// from installing, and the message for anything else.
#include "Inspect.h"

#include "AssemblyFixture.h"
#include "BmpMaker.h"
#include "FileNames.h"
#include "GzipCheck.h"
#include "KnownUpdaters.h"
#include "LogoImage.h"
#include "PictureIntake.h"
#include "Png.h"
#include "Rgb565.h"
#include "Sha256.h"

#include <cstring>

namespace {
// 320 × 480 pixels at two bytes each.
constexpr std::size_t kFrameBytes = 307200;

// A raw frame that compresses well and holds every value of each channel: red by the row,
// green and blue by the column; Seed shifts them.
std::string Frame(unsigned Seed) {
  std::string F(kFrameBytes, '\0');
  for (unsigned Y = 0; Y < 480; ++Y)
    for (unsigned X = 0; X < 320; ++X) {
      // An RGB565 word: red comes from the row in steps of 15 rows (32 levels over 480 rows),
      // green from the column modulo 64, and blue from the column in steps of 10 (32 levels). With
      // Seed 0, Y 30 and X 65 this gives red 2, green 1, blue 6, which is 0x1026.
      const unsigned Word = ((Y / 15 + Seed) % 32) << 11 | ((X + 3 * Seed) % 64) << 5 | (X / 10 + Seed) % 32;
      // Stored little-endian, low byte first, as the slot decoder reads it.
      F[(Y * 320 + X) * 2] = static_cast<char>(Word & 0xFF);
      F[(Y * 320 + X) * 2 + 1] = static_cast<char>(Word >> 8);
    }
  return F;
}

std::string Gzip(const std::string& Data) {
  const TBytes Member = ZlibGzip(TBytes(Data.begin(), Data.end()), 9);
  return std::string(Member.begin(), Member.end());
}

std::uint32_t Le32(const std::string& B, std::size_t At) {
  // Little-endian. The top byte is widened to 32 bits before the 24-bit shift, because a promoted
  // int would overflow for bytes of 0x80 and above.
  return static_cast<std::uint8_t>(B[At]) | static_cast<std::uint8_t>(B[At + 1]) << 8 |
         static_cast<std::uint8_t>(B[At + 2]) << 16 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(B[At + 3])) << 24;
}

// Writes a slot at Offset of Image: "OGOL", L, the member and 0xFF after it up to Room bytes.
void PutSlot(std::string& Image, std::size_t Offset, const std::string& Member, std::uint32_t L, std::size_t Room) {
  std::string Slot = "OGOL";
  // L is written separately from the member, so tests can record a length that disagrees with the
  // bytes.
  for (int I = 0; I < 4; ++I) Slot += static_cast<char>(L >> (8 * I));
  Slot += Member;
  // Pads with 0xFF up to Room. A Room of 0 adds no padding.
  Slot.resize(std::max(Room, Slot.size()), '\xFF');
  // The slot is cut at the end of Image, so the image never grows. A slot near the end is kept
  // only up to the file's size.
  Image.replace(Offset, std::min(Slot.size(), Image.size() - Offset), Slot.substr(0, Image.size() - Offset));
}
void PutSlot(std::string& Image, std::size_t Offset, const std::string& Member) {
  // The default room of 65536 matches the smallest slot spacing used below.
  PutSlot(Image, Offset, Member, static_cast<std::uint32_t>(Member.size()), 65536);
}

// The colour the phone shows for a word: each channel's bits repeated from the top.
TRgb Widened(unsigned Word) {
  // A 5-bit channel becomes 8 bits by repeating its top bits. Red 16 gives 128 + 4 = 132, and
  // green 32 (6 bits) gives 128 + 2 = 130, as in the 0x8410 case.
  const unsigned R = Word >> 11, G = (Word >> 5) & 63, B = Word & 31;
  return {static_cast<std::uint8_t>((R << 3) + (R >> 2)), static_cast<std::uint8_t>((G << 2) + (G >> 4)),
          static_cast<std::uint8_t>((B << 3) + (B >> 2))};
}

// The picture shows the frame, every pixel.
void ExpectShows(const TSlotInfo& Slot, const std::string& F) {
  // ASSERT stops at the first bad pixel instead of reporting up to 153600 failures.
  ASSERT_TRUE(Slot.Decoded) << Slot.Problem;
  ASSERT_TRUE(Slot.Picture);
  TBitmap& P = *Slot.Picture;
  ASSERT_EQ(P.Width(), 320);
  ASSERT_EQ(P.Height(), 480);
  ASSERT_EQ(P.PixelFormat(), pf24bit);
  for (int Y = 0; Y < 480; ++Y) {
    const std::uint8_t* Row = P.ScanLine(Y);
    for (int X = 0; X < 320; ++X) {
      const std::size_t At = (static_cast<std::size_t>(Y) * 320 + X) * 2;
      const TRgb Want = Widened(static_cast<std::uint8_t>(F[At]) | static_cast<std::uint8_t>(F[At + 1]) << 8);
      // A 24-bit row is stored blue, green, red, so the bytes are reversed to compare with the
      // expected colour.
      ASSERT_EQ((TRgb{Row[X * 3 + 2], Row[X * 3 + 1], Row[X * 3]}), Want) << X << ", " << Y;
    }
  }
}

// Returns the thrown message, or a fixed text when nothing is thrown, so EXPECT_EQ shows what
// actually happened.
std::string Message(const std::string& File) {
  try {
    InspectFile(File);
  } catch (const Exception& E) {
    return E.Message();
  }
  return "(no exception)";
}

bool HasLine(const std::vector<std::string>& Lines, const std::string& Part) {
  return std::any_of(Lines.begin(), Lines.end(),
                     [&](const std::string& L) { return L.find(Part) != std::string::npos; });
}

std::string Joined(const std::vector<std::string>& Lines) {
  std::string S;
  for (const std::string& L : Lines) S += L + "\n";
  return S;
}

TEST(SlotPicture, WordsWidenByRepeatingTheirTopBits) {
  struct {
    unsigned Word;
    TRgb Colour;
  } const Cases[] = {{0x0000, {0, 0, 0}},   {0xFFFF, {255, 255, 255}}, {0xF800, {255, 0, 0}},
                     {0x07E0, {0, 255, 0}}, {0x001F, {0, 0, 255}},     {0x8410, {132, 130, 132}},
                     {0x0821, {8, 4, 8}},   {0x7BEF, {123, 125, 123}}};
  // Only the first eight pixels are set; the rest of the frame is black.
  std::string F(kFrameBytes, '\0');
  for (std::size_t I = 0; I < std::size(Cases); ++I) {
    F[2 * I] = static_cast<char>(Cases[I].Word & 0xFF);
    F[2 * I + 1] = static_cast<char>(Cases[I].Word >> 8);
  }
  const std::shared_ptr<TBitmap> P = FramePicture(reinterpret_cast<const std::uint8_t*>(F.data()));
  for (std::size_t I = 0; I < std::size(Cases); ++I) {
    const std::uint8_t* Px = P->ScanLine(0) + I * 3;
    EXPECT_EQ((TRgb{Px[2], Px[1], Px[0]}), Cases[I].Colour) << std::hex << Cases[I].Word;
  }
}

class InspectImageTest : public testing::Test {
protected:
  // Writes the bytes into the test's temporary folder and returns the full path for InspectFile.
  std::string Write(const std::string& Name, const std::string& Bytes) {
    WriteAll(Dir.Path() + Name, Bytes);
    return Dir.Path() + Name;
  }
  TTempDir Dir;
};

TEST_F(InspectImageTest, TheBaseLogoImageShowsItsThreeSlots) {
  const std::string Base = Resource("LOGO_NEW");
  const TInspection R = InspectFile(Write("logo_new.img", Base));
  EXPECT_EQ(R.Kind, TInspection::LogoImage);
  EXPECT_TRUE(R.WouldInstall) << Joined(R.Problems);
  EXPECT_EQ(R.FileSize, 262144);
  ASSERT_EQ(R.Slots.size(), 3u);
  const std::size_t Offsets[] = {0, 131072, 196608};
  for (std::size_t I = 0; I < 3; ++I) {
    const TSlotInfo& S = R.Slots[I];
    EXPECT_EQ(S.Offset, static_cast<std::int64_t>(Offsets[I]));
    // The recorded member length sits at offset 4 of each slot, after the four magic bytes.
    const std::uint32_t L = Le32(Base, Offsets[I] + 4);
    EXPECT_EQ(S.MemberSize, L);
    EXPECT_EQ(S.Fits, "128K");
    EXPECT_EQ(S.Problem, "");
    const TBytes Member(Base.begin() + Offsets[I] + 8, Base.begin() + Offsets[I] + 8 + L);
    // Decompresses the base image's own member, so the expected picture comes from the file
    // itself.
    const TBytes F = ZlibGunzip(Member);
    ExpectShows(S, std::string(F.begin(), F.end()));
  }
}

TEST_F(InspectImageTest, ABackupLargerThanTheImageListsEverySlot) {
  std::string Backup = Resource("LOGO_NEW");
  // Grows the base image to 1 MiB with 0xFF, leaving its three slots at the start.
  Backup.resize(1024 * 1024, '\xFF');
  const std::string Far = Frame(3);
  // 524288 is a multiple of 65536, so this slot is found.
  PutSlot(Backup, 524288, Gzip(Far));
  // Not on a slot boundary: not a slot.
  PutSlot(Backup, 600000, Gzip(Frame(4)));
  const TInspection R = InspectFile(Write("备份 1.img", Backup));
  EXPECT_EQ(R.Kind, TInspection::Backup);
  EXPECT_TRUE(R.WouldInstall) << Joined(R.Problems);
  EXPECT_EQ(R.FileSize, 1024 * 1024);
  std::vector<std::int64_t> Offsets;
  for (const TSlotInfo& S : R.Slots) Offsets.push_back(S.Offset);
  EXPECT_EQ(Offsets, (std::vector<std::int64_t>{0, 131072, 196608, 524288}));
  ExpectShows(R.Slots.back(), Far);
}

TEST_F(InspectImageTest, ASlotIsTheSmallestCapacityWhoseLimitItsMemberIsBelow) {
  struct {
    std::uint32_t L;
    const char* Fits;
  } const Cases[] = {{131063, "128K"}, {131064, "160K"}, {163830, "160K"},
                     {163831, "256K"}, {262135, "256K"}, {262136, ""}};
  for (const auto& C : Cases) {
    // A member of L bytes: a stored gzip member that is no frame, padded inside L.
    std::string Image(1024 * 1024, '\xFF');
    // The member is L bytes of 'x', not gzip, so only the size decides the label. A Room of 0
    // keeps the image at 1 MiB.
    PutSlot(Image, 0, std::string(C.L, 'x'), C.L, 0);
    const TInspection R = InspectFile(Write("a.img", Image));
    ASSERT_FALSE(R.Slots.empty());
    EXPECT_EQ(R.Slots[0].MemberSize, C.L);
    EXPECT_EQ(R.Slots[0].Fits, C.Fits) << C.L;
  }
}

struct TSlotFault {
  const char* Name;
  std::string (*Make)();  // the logo image
  const char* Problem;    // a part of the slot's problem
};
void PrintTo(const TSlotFault& C, std::ostream* Os) { *Os << C.Name; }

std::string ImageWithMember(const std::string& Member, std::uint32_t L) {
  std::string Image = Resource("LOGO_NEW");
  // A room of 131072 overwrites slot 0 up to where slot 1 starts, so the base image's later slots
  // stay intact.
  PutSlot(Image, 0, Member, L, 131072);
  return Image;
}
std::string ImageWithMember(const std::string& Member) {
  // Records the true length; the other overload lets a case record a false one.
  return ImageWithMember(Member, static_cast<std::uint32_t>(Member.size()));
}

class SlotFaultTest : public InspectImageTest, public testing::WithParamInterface<TSlotFault> {};

TEST_P(SlotFaultTest, TheSlotIsListedWithItsReasonAndNotDecoded) {
  const TSlotFault& C = GetParam();
  const TInspection R = InspectFile(Write("logo_new.img", C.Make()));
  EXPECT_EQ(R.Kind, TInspection::LogoImage);
  EXPECT_FALSE(R.WouldInstall);
  ASSERT_FALSE(R.Slots.empty());
  EXPECT_EQ(R.Slots[0].Offset, 0);
  EXPECT_FALSE(R.Slots[0].Decoded);
  EXPECT_FALSE(R.Slots[0].Picture);
  EXPECT_NE(R.Slots[0].Problem.find(C.Problem), std::string::npos) << R.Slots[0].Problem;
  // A fault in slot 0 also shows up among the file's problems.
  EXPECT_TRUE(HasLine(R.Problems, "第一屏")) << Joined(R.Problems);
  // The slots after it are still shown.
  EXPECT_TRUE(R.Slots.back().Decoded);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SlotFaultTest,
    testing::Values(
        TSlotFault{"OneByteShort", [] { return ImageWithMember(Gzip(Frame(1).substr(1))); }, "解压出 307199 字节"},
        TSlotFault{"OneByteLong", [] { return ImageWithMember(Gzip(Frame(1) + "x")); }, "解压出 307201 字节"},
        TSlotFault{"TwoFrames", [] { return ImageWithMember(Gzip(Frame(1) + Frame(2))); }, "超过 307200 字节"},
        TSlotFault{"Empty", [] { return ImageWithMember(Gzip("")); }, "解压出 0 字节"},
        TSlotFault{"WrongCrc",
                   [] {
                     std::string M = Gzip(Frame(1));
                     // A gzip member ends with the CRC-32 and then the 4-byte input size, so size
                     // - 8 is the first CRC byte.
                     M[M.size() - 8] ^= 1;
                     return ImageWithMember(M);
                   },
                   "CRC-32"},
        TSlotFault{"Cut", [] { return ImageWithMember(Gzip(Frame(1)).substr(0, 500)); }, "截断"},
        TSlotFault{"NotGzip", [] { return ImageWithMember(std::string(2000, 'z')); }, "不是 gzip"},
        TSlotFault{"ZeroLength", [] { return ImageWithMember("", 0); }, "为 0"},
        TSlotFault{"PastTheEnd", [] { return ImageWithMember(Gzip(Frame(1)), 300000); }, "超出了文件末尾"}),
    [](const testing::TestParamInfo<TSlotFault>& I) { return std::string(I.param.Name); });

TEST_F(InspectImageTest, AnImageShorterThanThePartitionDoesNotInstall) {
  std::string Image(100000, '\xFF');
  // The file is shorter than the 262144-byte partition, yet its one slot still decodes.
  PutSlot(Image, 0, Gzip(Frame(2)));
  const TInspection R = InspectFile(Write("short.img", Image));
  EXPECT_EQ(R.Kind, TInspection::LogoImage);
  EXPECT_FALSE(R.WouldInstall);
  EXPECT_TRUE(HasLine(R.Problems, "只有 100000 字节")) << Joined(R.Problems);
  ASSERT_EQ(R.Slots.size(), 1u);
  ExpectShows(R.Slots[0], Frame(2));
}

TEST_F(InspectImageTest, OnlyTheFirstSixteenPicturesAreDecoded) {
  std::string Backup(2 * 1024 * 1024, '\xFF');
  const std::string Member = Gzip(Frame(5));
  // 2 MiB in steps of 65536 gives 32 slots.
  for (std::size_t At = 0; At < Backup.size(); At += 65536) PutSlot(Backup, At, Member);
  const TInspection R = InspectFile(Write("many.img", Backup));
  ASSERT_EQ(R.Slots.size(), 32u);
  // Only the first kMaxDecodedSlots are decoded. The last slot's problem mentions 16, and this
  // limit does not stop installation.
  for (std::size_t I = 0; I < R.Slots.size(); ++I) EXPECT_EQ(R.Slots[I].Decoded, I < kMaxDecodedSlots) << I;
  EXPECT_NE(R.Slots.back().Problem.find("16"), std::string::npos) << R.Slots.back().Problem;
  EXPECT_TRUE(R.WouldInstall);
}

struct TUnknownCase {
  const char* Name;
  std::string (*Make)();
  const char* Reason;  // what follows the message in brackets, or "" for none
};
void PrintTo(const TUnknownCase& C, std::ostream* Os) { *Os << C.Name; }

class UnknownFileTest : public InspectImageTest, public testing::WithParamInterface<TUnknownCase> {};

TEST_P(UnknownFileTest, IsToldInAClearMessage) {
  const TUnknownCase& C = GetParam();
  const std::string Want =
      std::string(kUnknownFileMessage) + (*C.Reason ? std::string("（") + C.Reason + "）" : std::string());
  EXPECT_EQ(Message(Write("x.img", C.Make())), Want);
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnknownFileTest,
    testing::Values(TUnknownCase{"Empty", [] { return std::string(); }, "文件是空的"},
                    TUnknownCase{"Random", [] { return Pattern(300000, 9); }, ""},
                    TUnknownCase{"Text", [] { return std::string("OGO"); }, ""},
                    TUnknownCase{"Jpeg", [] { return Resource("MENGHU"); }, ""},
                    TUnknownCase{"AlmostZip", [] { return std::string("PK\x03\x05 and more"); }, ""},
                    TUnknownCase{"LowerCaseMagic", [] { return std::string("ogol") + Pattern(262140, 1); }, ""}),
    [](const testing::TestParamInfo<TUnknownCase>& I) { return std::string(I.param.Name); });

TEST_F(InspectImageTest, AHugeFileIsRefusedFromItsSize) {
  const std::string File = Write("huge.img", "OGOL");
  // The file is grown to one byte over the limit, so it is refused by size: 16777217 against
  // 16777216.
  fs::resize_file(U8Path(File), kMaxInspectedFileSize + 1);
  EXPECT_EQ(Message(File), std::string(kUnknownFileMessage) + "（文件有 16777217 字节，超过了 16777216 字节）");
}

TEST_F(InspectImageTest, AFolderIsAnOpenError) {
  fs::create_directories(U8Path(Dir.Path() + "folder.img"));
  EXPECT_THROW(InspectFile(Dir.Path() + "folder.img"), EFOpenError);
}

// The picture saved as a BMP or a PNG comes back as the same frame: the BMP through the
// program's intake, the PNG through the platform's PNG reader.
class SavedPictureTest : public InspectImageTest, public testing::WithParamInterface<const char*> {};

TEST_P(SavedPictureTest, GivesBackTheSameFrame) {
  std::string Image = Resource("LOGO_NEW");
  const std::string Original = Frame(0);
  // Slot 0's room of 131072 stops at the base image's slot 1.
  PutSlot(Image, 0, Gzip(Original), static_cast<std::uint32_t>(Gzip(Original).size()), 131072);
  const TInspection R = InspectFile(Write("logo_new.img", Image));
  ASSERT_TRUE(R.WouldInstall) << Joined(R.Problems);

  const std::string Saved = Dir.Path() + "第一屏 0" + GetParam();
  SaveSlotPicture(R.Slots[0], Saved);
  // The save leaves no file ending in .tmp beside the picture.
  EXPECT_FALSE(fs::exists(U8Path(Saved + ".tmp")));
  TBitmap Work;
  if (UpperCase(ExtractFileExt(Saved)) == ".BMP") {
    ASSERT_EQ(PictureKindOf(Saved), TPictureKind::Bmp);
    TBitmap Picture;
    Picture.LoadFromFile(Saved);
    DrawIntoWorkBitmap(Work, Picture);
  } else {
    TPngImage Picture;
    Picture.LoadFromFile(Saved);
    ASSERT_EQ(Picture.Width(), 320);
    ASSERT_EQ(Picture.Height(), 480);
    DrawIntoWorkBitmap(Work, Picture);
  }
  TRowBuffer RowBuffer{};
  std::uint8_t* ScanPtr = nullptr;
  std::uint16_t* RowPtr = nullptr;
  // Converts the loaded picture back to raw RGB565. Because Frame holds every level of each
  // channel, any level lost in widening and narrowing shows up as a changed byte.
  SaveRgb565(Work, Dir.Path() + "frame.raw", RowBuffer, ScanPtr, RowPtr);
  const std::string Back = ReadAll(Dir.Path() + "frame.raw");
  ASSERT_EQ(Back.size(), Original.size());
  const auto Diff = std::mismatch(Back.begin(), Back.end(), Original.begin());
  EXPECT_TRUE(Diff.first == Back.end()) << "the frame changed on its way round, from byte "
                                        << (Diff.first - Back.begin());
}

INSTANTIATE_TEST_SUITE_P(Formats, SavedPictureTest, testing::Values(".bmp", ".png", ".PNG"),
                         [](const testing::TestParamInfo<const char*>& I) {
                           // The character after the dot tells the cases apart: 'b' for .bmp, 'p'
                           // for .png, 'P' for .PNG.
                           return std::string(I.param[1] == 'p' ? "Png" : I.param[1] == 'P' ? "UpperPng" : "Bmp");
                         });

TEST_F(InspectImageTest, SavingRefusesOtherFormatsAndUndecodedSlots) {
  const TInspection R = InspectFile(Write("logo_new.img", Resource("LOGO_NEW")));
  // An unsupported extension throws and writes nothing.
  EXPECT_THROW(SaveSlotPicture(R.Slots[0], Dir.Path() + "a.gif"), Exception);
  EXPECT_FALSE(fs::exists(U8Path(Dir.Path() + "a.gif")));
  TSlotInfo Broken = R.Slots[0];
  // A slot that was never decoded has no picture to save, so the save throws.
  Broken.Decoded = false;
  Broken.Picture.reset();
  EXPECT_THROW(SaveSlotPicture(Broken, Dir.Path() + "a.bmp"), Exception);
  EXPECT_FALSE(fs::exists(U8Path(Dir.Path() + "a.bmp")));
}

TEST(KnownUpdaters, TheTemplatesUpdaterIsOurs) {
  const std::string Template = Resource("SUPK");
  if (Template.empty()) GTEST_SKIP() << "the template package is not embedded in this build";
  TTempDir Dir;
  WriteAll(Dir.Path() + "supk.zip", Template);
  const std::map<std::string, std::string> Entries = ZipEntries(Dir.Path() + "supk.zip");
  // Fails when the template's update-binary changes, because its SHA-256 is no longer in the known
  // list.
  EXPECT_TRUE(IsKnownUpdater(Sha256Hex(Entries.at("META-INF/com/google/android/update-binary"))))
      << "a new updater: add its digest to KnownUpdaters.h";
  EXPECT_FALSE(IsKnownUpdater(Sha256Hex(std::string("not an updater"))));
}
}  // namespace
