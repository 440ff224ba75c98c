// The same picture gives the same bytes on Linux and on Windows: the raw frame, the logo image
// (the gzip member's header aside, which holds a time and the system) and every entry of the
// package. The digests were taken on Linux; the Windows build must meet them.
#include "Assembly.h"
#include "BmpMaker.h"
#include "Capacity.h"
#include "Classes.h"
#include "Compress.h"
#include "Graphics.h"
#include "GzipCheck.h"
#include "Jpeg.h"
#include "JpegMaker.h"
#include "LogoImage.h"
#include "PictureIntake.h"
#include "Rgb565.h"
#include "RunPaths.h"
#include "Sha256.h"
#include "SysUtils.h"
#include "TestFiles.h"
#include "ZipCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {
TEST(Sha256, KnownDigests) {
  EXPECT_EQ(Sha256Hex(std::string()), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256Hex(std::string("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // Two blocks: the length no longer fits after the marker.
  EXPECT_EQ(Sha256Hex(std::string("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  EXPECT_EQ(Sha256Hex(std::string(1000000, 'a')), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

struct TSamePicture {
  const char* Name;
  const char* Extension;
  TBytes (*Make)();
  const char* Picture;  // the picture file's digest: made alike on both systems
  const char* Frame;    // the raw frame
  const char* Image;    // the logo image without the gzip member's header and the length
  const char* Entries;  // every entry of the package, "name digest" a line
  const char* Label;
};
void PrintTo(const TSamePicture& C, std::ostream* Os) { *Os << C.Name; }

TBytes NoisyBmp(int NoisyRows) {
  TBytes Bmp = MakeBmp(MakeSolid(320, 480, {10, 20, 30}), TBmpKind::Bits24);
  const TBytes Noise = PseudoRandomBytes(static_cast<std::size_t>(NoisyRows) * 960, 21);
  std::copy(Noise.begin(), Noise.end(), Bmp.end() - static_cast<std::ptrdiff_t>(Noise.size()));
  return Bmp;
}

// The size of a gzip member's header: the fixed ten bytes and the optional fields FLG names.
std::size_t GzipHeaderSize(const TBytes& M) {
  std::size_t At = 10;
  const std::uint8_t Flags = M.at(3);
  if (Flags & 4) At += 2 + (M.at(At) | M.at(At + 1) << 8);
  for (const std::uint8_t Field : {8, 16})  // name, comment: zero-terminated
    if (Flags & Field) At = static_cast<std::size_t>(std::find(M.begin() + At, M.end(), 0) - M.begin()) + 1;
  if (Flags & 2) At += 2;
  return At;
}

std::string EntryDigests(const std::map<std::string, std::string>& Entries) {
  std::string Lines;
  for (const auto& [Name, Data] : Entries) Lines += Name + " " + Sha256Hex(Data) + "\n";
  return Lines;
}

class SamePictureTest : public testing::TestWithParam<TSamePicture> {
protected:
  void TearDown() override { SetCurrentDir(OldDir); }
  TTempDir Dir;
  std::string OldDir = GetCurrentDir();
};

// The whole run as the window makes it, with the gzip and zip programs the program embeds.
TEST_P(SamePictureTest, GivesTheBytesThatLinuxGives) {
  const TSamePicture& C = GetParam();
  ASSERT_TRUE(SetCurrentDir(Dir.Path()));
  const RunPaths Paths(Dir.Path(), std::string("picture") + C.Extension);
  ASSERT_TRUE(ForceDirectories(Paths.WorkDir));
  for (const auto& [Name, Path] : {std::pair{"gzip", Paths.GzipProgram}, std::pair{"zip", Paths.ZipProgram}}) {
    TResourceStream Program(Name, "file");
    Program.SaveToFile(Path, true);
  }
  const TBytes Picture = C.Make();
  WriteBytes(Paths.PictureCopy, Picture);

  std::unique_ptr<TGraphic> Source;
  if (PictureKindOf(Paths.PictureCopy) == TPictureKind::Bmp)
    Source = std::make_unique<TBitmap>();
  else
    Source = std::make_unique<TJPEGImage>();
  Source->LoadFromFile(Paths.PictureCopy);
  TBitmap Work;
  DrawIntoWorkBitmap(Work, *Source);
  TRowBuffer RowBuffer{};
  std::uint8_t* ScanPtr = nullptr;
  std::uint16_t* RowPtr = nullptr;
  SaveRgb565(Work, Paths.RawFrame, RowBuffer, ScanPtr, RowPtr);

  std::unique_ptr<TFileStream> Compressed = CompressFrame(Paths.GzipProgram, Paths.RawFrame);
  const std::int64_t L = Compressed->Size();
  const TCapacityChoice Choice = ChooseCapacity(true, false, false, L);
  ASSERT_TRUE(Choice.Accepted);
  const std::string Label(Choice.Capacity.Label);
  WriteVersionAndReadme(Paths, Choice.Capacity.PayloadLimit, Label);
  {
    TResourceStream Base("logo_new", "file");
    WriteLogoImage(Base, *Compressed, Choice.Capacity, Paths.LogoImage);
  }
  Compressed.reset();
  FillWorkingPackage(Paths, Label);
  const std::string Package = Paths.UpdatePackage("X_" + Label + ".supk");
  PublishPackage(Paths, Package, Label);

  const TBytes Frame = ReadBytes(Paths.RawFrame);
  const TBytes Image = ReadBytes(Paths.LogoImage);
  const TBytes Member(Image.begin() + 8, Image.begin() + 8 + L);
  EXPECT_EQ(ZlibGunzip(Member), Frame);
  TBytes Fields(Image.begin(), Image.begin() + 4);  // "OGOL"; the length follows the header
  Fields.insert(Fields.end(), Image.begin() + 8 + static_cast<std::ptrdiff_t>(GzipHeaderSize(Member)), Image.end());
  std::map<std::string, std::string> Entries = ZipEntries(Package);
  ASSERT_TRUE(ZipIsConsistent(Package));
  EXPECT_EQ(Entries.at("logo_new.img"), std::string(Image.begin(), Image.end()));
  Entries["logo_new.img"] = std::string(Fields.begin(), Fields.end());  // its time stamp aside

  EXPECT_EQ(Label, C.Label);
  EXPECT_EQ(Sha256Hex(Picture), C.Picture);
  EXPECT_EQ(Sha256Hex(Frame), C.Frame);
  EXPECT_EQ(Sha256Hex(Fields), C.Image);
  EXPECT_EQ(Sha256Hex(EntryDigests(Entries)), C.Entries) << EntryDigests(Entries);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, SamePictureTest,
    testing::Values(TSamePicture{"Bmp24Pattern", ".bmp",
                                 [] { return MakeBmp(MakePattern(320, 480, 256, 11), TBmpKind::Bits24); },
                                 "68024808427797b056033d409ca71a17d79afbde9b3b908bb186a89950773eca",
                                 "234fcc253cc903de1d8c8b34d0bf25a807709cd0d98372b471b7735150dc2dd3",
                                 "f19d0059f2e42fde1a8607ab221c4fe945a5146a08882d9b6fc36d083fb6a399",
                                 "43d70a902e48855ca6298e26c2978256cefd8ea4201ecbc8e1ae2c9e70114104", "128K"},
                    TSamePicture{"Bmp8Rle", ".BMP",
                                 [] { return MakeBmp(MakePattern(320, 480, 200, 12), TBmpKind::Rle8); },
                                 "789c651f18bc6ef3ad58748a656f40e01f8e4e0bb7c64e243f87d0a6ecd6f36a",
                                 "b80f7cd9390a444751a80ed50d74130f6f255a88593dd9da8a7ecbddc28faf3d",
                                 "335c227284edc9225436b29ad3308b25e7676ade15d0e77e1269dbf64537b00c",
                                 "5a437ee23a507986aa0cf28d68b9fda2cbb2bd95d52711325ddc36573e540581", "128K"},
                    TSamePicture{"JpegPhoto", ".jpg",
                                 [] { return EncodeJpeg(320, 480, PhotoLikeRgb(320, 480, 5), TJpegKind::Baseline); },
                                 "2289c486b0870ab1b9223af4e45ceaf1f15098e837ebe82f87ea942d6090f1e5",
                                 "67d5ce22804be36dcf66d5ce6942272ebb6addbdde6f4d3492382075af50e335",
                                 "272fbd9d758e3b2a1d37924ee52e987443c3e3cfa4ec5f3254858b7fac3446a2",
                                 "1c1d0ac3bbf23e159e9166fc1ad02d7fbfb6c5d8f69209e8f31571418eaffa26", "256K"},
                    TSamePicture{"JpegProgressiveSmall", ".JPG",
                                 [] { return EncodeJpeg(100, 60, PhotoLikeRgb(100, 60, 6), TJpegKind::Progressive); },
                                 "b74c60a32798752edd9f5666e6fb594b3c623d90196e70be6eed690f245d7d57",
                                 "7e096f08bbc55dd056955d246aa39c727e7dcac3e53dc065c4ed1f884ba574fa",
                                 "5a2bc842181ffe71c4946bc1a5461a4531945680084b42cf9babb17410f87cfd",
                                 "51aea57492d71fc9ee5914732c21ebe5d85d1d7620dff07af72aefae4fea5ad6", "128K"},
                    TSamePicture{"Bmp24Noisy", ".bmp", [] { return NoisyBmp(330); },
                                 "a0c42ed1bb679873f927e896845d5aa869716edc9744dac5629233628273a8b8",
                                 "d55d1375c525d498c661745ec32bc410c392bcf95bcc815faa4a77dce20e7060",
                                 "62dc4d4ad06dde21fb64ddaf9abb219e892cbcb4dfe43b040f6cb2824935e386",
                                 "860cd808cfd65a7fa83296cbb5eb8c2544698ce26408114818acd46547358d05", "256K"}),
    [](const testing::TestParamInfo<TSamePicture>& I) { return std::string(I.param.Name); });
}  // namespace
