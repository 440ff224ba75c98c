// The same picture gives the same bytes on Linux and on Windows: the raw frame, the logo image
// (the gzip member's header aside, which holds a time and the system) and every entry of the
// package. The digests were taken on Linux; the Windows build must meet them.
#include "Assembly.h"
#include "BmpMaker.h"
#include "Capacity.h"
#include "Classes.h"
#include "Compress.h"
#include "Fit.h"
#include "Graphics.h"
#include "GzipCheck.h"
#include "Jpeg.h"
#include "JpegMaker.h"
#include "PngMaker.h"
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
// Our SHA-256 must give these fixed digests before the digests in the table below mean anything.
// The empty input is a single padding block, and "abc" with its padding fits in one block.
TEST(Sha256, KnownDigests) {
  EXPECT_EQ(Sha256Hex(std::string()), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256Hex(std::string("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // Two blocks: the length no longer fits after the marker.
  EXPECT_EQ(Sha256Hex(std::string("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  // A million bytes are exactly 15625 blocks of 64, so the marker and the length take a whole
  // extra block.
  EXPECT_EQ(Sha256Hex(std::string(1000000, 'a')), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

// One run's inputs and expected results: Make builds the picture in memory, the four digests are
// compared after a full run, and Label is the capacity the run must choose.
struct TSamePicture {
  const char* Name;
  const char* Extension;
  TBytes (*Make)();
  const char* Picture;  // the picture file's digest: made alike on both systems
  const char* Frame;    // the raw frame
  const char* Image;    // the logo image without the gzip member's header and the length
  const char* Entries;  // every entry of the package, "name digest" a line
  const char* Label;
  TFitOptions Fit = {};  // as is unless a case fits the picture to the screen
};
void PrintTo(const TSamePicture& C, std::ostream* Os) { *Os << C.Name; }

// Starts from a solid 320×480 24-bit BMP and overwrites its last NoisyRows×960 bytes with
// pseudo-random bytes; 960 is one row of 320 pixels at three bytes each, so 330 rows give 316800
// bytes of noise, which compress far worse than the solid colour.
TBytes NoisyBmp(int NoisyRows) {
  TBytes Bmp = MakeBmp(MakeSolid(320, 480, {10, 20, 30}), TBmpKind::Bits24);
  const TBytes Noise = PseudoRandomBytes(static_cast<std::size_t>(NoisyRows) * 960, 21);
  std::copy(Noise.begin(), Noise.end(), Bmp.end() - static_cast<std::ptrdiff_t>(Noise.size()));
  return Bmp;
}

// Gradients with grain and sharp-edged tiles, in integers only (no libm whose last bits
// might differ between the systems): red, green, blue bytes.
TBytes TiledRgb(int Width, int Height, std::uint32_t Seed) {
  // One grain byte per pixel, fixed by the seed, so both systems draw the same picture.
  const TBytes Grain = PseudoRandomBytes(static_cast<std::size_t>(Width) * Height, Seed);
  TBytes R(static_cast<std::size_t>(Width) * Height * 3);
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X) {
      const std::size_t I = static_cast<std::size_t>(Y) * Width + X;
      const int Noise = Grain[I] % 16;
      // The ramp reaches at most 238 and the grain at most 15, so the sum, 253 at worst, never
      // wraps a byte.
      R[I * 3] = static_cast<std::uint8_t>(X * 239 / Width + Noise);
      R[I * 3 + 1] = static_cast<std::uint8_t>(Y * 239 / Height + Noise);
      // Blue is a checkerboard of 5 tiles across and 7 down: tiles whose column plus row is odd
      // are a flat 220, the others 30 plus the grain. The grain adds only to 30, because the
      // conditional binds looser than the addition. The last column of the top row is tile 4 + 0,
      // an even sum, so it is grainy.
      R[I * 3 + 2] = static_cast<std::uint8_t>((X * 5 / Width + Y * 7 / Height) % 2 ? 220 : 30 + Noise);
    }
  return R;
}

// A nonzero Orientation adds an EXIF orientation tag to the encoded JPEG; zero leaves the JPEG
// untagged.
TBytes TiledJpeg(int Width, int Height, std::uint32_t Seed, int Orientation = 0) {
  const TBytes Jpeg = EncodeJpeg(Width, Height, TiledRgb(Width, Height, Seed), TJpegKind::Baseline);
  return Orientation ? WithExifOrientation(Jpeg, Orientation) : Jpeg;
}

// Red, green, blue and an alpha that fades from left to right.
TBytes FadingPng(int Width, int Height) {
  // The seed is fixed, so every fading PNG of one size is the same.
  const TBytes Rgb = TiledRgb(Width, Height, 31);
  TBytes Rgba;
  for (int I = 0; I < Width * Height; ++I) {
    Rgba.insert(Rgba.end(), Rgb.begin() + I * 3, Rgb.begin() + I * 3 + 3);
    // Alpha is 0 in the first column and 255 in the last; with a Width of 300, column 150 gets
    // 150×255/299 = 127. Width must be above 1, or this divides by zero.
    Rgba.push_back(static_cast<std::uint8_t>(I % Width * 255 / (Width - 1)));
  }
  TPngSpec S;
  S.Width = Width;
  S.Height = Height;
  // Colour type 6 is truecolour with alpha, matching the four bytes per pixel in Rgba.
  S.ColorType = 6;
  return EncodePng(S, Rgba);
}

// Every other option keeps its default.
TFitOptions Fitted(TFitMode Mode, TCropAnchor Crop = TCropAnchor::Centre, TTurn Turn = TTurn::FromExif) {
  TFitOptions O;
  O.Mode = Mode;
  O.Crop = Crop;
  O.Turn = Turn;
  return O;
}

// Takes the options by value and returns the changed copy, so it can wrap Fitted, as the PNG case
// does.
TFitOptions OnBackground(TFitOptions O, std::uint8_t R, std::uint8_t G, std::uint8_t B) {
  O.Background[0] = R;
  O.Background[1] = G;
  O.Background[2] = B;
  return O;
}

// The size of a gzip member's header: the fixed ten bytes and the optional fields FLG names.
std::size_t GzipHeaderSize(const TBytes& M) {
  std::size_t At = 10;
  const std::uint8_t Flags = M.at(3);
  // The extra field's two-byte length is little-endian; the shift binds tighter than the |, so the
  // second byte is the high one. A length of 6 moves At from 10 to 18.
  if (Flags & 4) At += 2 + (M.at(At) | M.at(At + 1) << 8);
  for (const std::uint8_t Field : {8, 16})  // name, comment: zero-terminated
    if (Flags & Field) At = static_cast<std::size_t>(std::find(M.begin() + At, M.end(), 0) - M.begin()) + 1;
  // The header's two-byte CRC comes after every other optional field.
  if (Flags & 2) At += 2;
  return At;
}

// The map is ordered by name, so the text and its digest don't depend on the order in which zip
// stored the entries.
std::string EntryDigests(const std::map<std::string, std::string>& Entries) {
  std::string Lines;
  for (const auto& [Name, Data] : Entries) Lines += Name + " " + Sha256Hex(Data) + "\n";
  return Lines;
}

class SamePictureTest : public testing::TestWithParam<TSamePicture> {
protected:
  // OldDir is taken when the test object is built, before the run changes directory; restoring it
  // here comes before Dir is destroyed with the object, so the temporary directory isn't the
  // current one when it goes.
  void TearDown() override { SetCurrentDir(OldDir); }
  TTempDir Dir;
  std::string OldDir = GetCurrentDir();
};

// The whole run as the window makes it, with the gzip and zip programs the program embeds.
TEST_P(SamePictureTest, GivesTheBytesThatLinuxGives) {
  const TSamePicture& C = GetParam();
  // The run works with the program directory as the current directory, as the zip step needs.
  ASSERT_TRUE(SetCurrentDir(Dir.Path()));
  // The cases vary the extension's case and spelling (.BMP, .jpeg, .jpe) under the same picture
  // copy name.
  const RunPaths Paths(Dir.Path(), std::string("picture") + C.Extension);
  ASSERT_TRUE(ForceDirectories(Paths.WorkDir));
  // The whole run compresses and zips with the programs the build embeds, so both systems use the
  // same tools.
  for (const auto& [Name, Path] : {std::pair{"gzip", Paths.GzipProgram}, std::pair{"zip", Paths.ZipProgram}}) {
    TResourceStream Program(Name, "file");
    Program.SaveToFile(Path, true);
  }
  const TBytes Picture = C.Make();
  WriteBytes(Paths.PictureCopy, Picture);

  const std::unique_ptr<TGraphic> Source = NewGraphic(FitPictureKindOf(Paths.PictureCopy, C.Fit.Mode));
  // A picture kind that has no graphic class gives null.
  ASSERT_NE(Source, nullptr);
  Source->LoadFromFile(Paths.PictureCopy);
  TBitmap Work;
  PictureIntoWorkBitmap(Work, *Source, Paths.PictureCopy, C.Fit);
  TRowBuffer RowBuffer{};
  std::uint8_t* ScanPtr = nullptr;
  std::uint16_t* RowPtr = nullptr;
  // The work bitmap becomes the RGB565 raw frame; the row buffer and the two pointers are scratch
  // state passed to the call.
  SaveRgb565(Work, Paths.RawFrame, RowBuffer, ScanPtr, RowPtr);

  std::unique_ptr<TFileStream> Compressed = CompressFrame(Paths.GzipProgram, Paths.RawFrame);
  const std::int64_t L = Compressed->Size();
  // Here the compressed length L is the only input that differs between cases, so it alone decides
  // the capacity that each case's Label pins.
  const TCapacityChoice Choice = ChooseCapacity(true, false, false, L);
  ASSERT_TRUE(Choice.Accepted);
  const std::string Label(Choice.Capacity.Label);
  WriteVersionAndReadme(Paths, Choice.Capacity.PayloadLimit, Label);
  {
    // The base image's stream lives only while the logo image is written.
    TResourceStream Base("logo_new", "file");
    WriteLogoImage(Base, *Compressed, Choice.Capacity, Paths.LogoImage);
  }
  // The compressed frame's stream is closed before zip runs and the package is published.
  Compressed.reset();
  FillWorkingPackage(Paths, Label);
  const std::string Package = Paths.UpdatePackage("X_" + Label + ".supk");
  PublishPackage(Paths, Package, Label);

  // Frame and Image are read back from the files that the run left.
  const TBytes Frame = ReadBytes(Paths.RawFrame);
  const TBytes Image = ReadBytes(Paths.LogoImage);
  // The member starts after the logo image's first eight bytes and is L bytes long; gunzipping it
  // with zlib must give back the raw frame.
  const TBytes Member(Image.begin() + 8, Image.begin() + 8 + L);
  EXPECT_EQ(ZlibGunzip(Member), Frame);
  // Fields keeps bytes 0 to 3 and everything after the member's header, dropping bytes 4 to 7 and
  // the header itself. With a plain ten-byte header, that is the first four bytes and then
  // everything from byte 18 on.
  TBytes Fields(Image.begin(), Image.begin() + 4);  // "OGOL"; the length follows the header
  Fields.insert(Fields.end(), Image.begin() + 8 + static_cast<std::ptrdiff_t>(GzipHeaderSize(Member)), Image.end());
  std::map<std::string, std::string> Entries = ZipEntries(Package);
  ASSERT_TRUE(ZipIsConsistent(Package));
  // The package's logo entry must equal the logo file as a whole before Fields takes its place.
  EXPECT_EQ(Entries.at("logo_new.img"), std::string(Image.begin(), Image.end()));
  Entries["logo_new.img"] = std::string(Fields.begin(), Fields.end());  // its time stamp aside

  // The label is checked first: a different capacity would explain why the digests that follow
  // differ.
  EXPECT_EQ(Label, C.Label);
  EXPECT_EQ(Sha256Hex(Picture), C.Picture);
  EXPECT_EQ(Sha256Hex(Frame), C.Frame);
  EXPECT_EQ(Sha256Hex(Fields), C.Image);
  // On failure the lines are printed, so the entry whose digest changed can be seen.
  EXPECT_EQ(Sha256Hex(EntryDigests(Entries)), C.Entries) << EntryDigests(Entries);
}

// The three big Cover cases share one picture and so one picture digest; only the crop anchor
// differs, and with it the frame. The labels pin ChooseCapacity as well: the noisy BMP and the
// photo-like JPEG must land on 256K, the stretched and turned JPEG on 160K, and the rest on 128K.
INSTANTIATE_TEST_SUITE_P(
    Pictures, SamePictureTest,
    testing::Values(
        TSamePicture{"Bmp24Pattern", ".bmp", [] { return MakeBmp(MakePattern(320, 480, 256, 11), TBmpKind::Bits24); },
                     "68024808427797b056033d409ca71a17d79afbde9b3b908bb186a89950773eca",
                     "234fcc253cc903de1d8c8b34d0bf25a807709cd0d98372b471b7735150dc2dd3",
                     "f19d0059f2e42fde1a8607ab221c4fe945a5146a08882d9b6fc36d083fb6a399",
                     "43d70a902e48855ca6298e26c2978256cefd8ea4201ecbc8e1ae2c9e70114104", "128K"},
        TSamePicture{"Bmp8Rle", ".BMP", [] { return MakeBmp(MakePattern(320, 480, 200, 12), TBmpKind::Rle8); },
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
                     "860cd808cfd65a7fa83296cbb5eb8c2544698ce26408114818acd46547358d05", "256K"},
        // Fitted to the screen: scaled, cut and turned alike on both systems.
        TSamePicture{"JpegLandscapeContain", ".jpg", [] { return TiledJpeg(480, 320, 41); },
                     "7ea314c113a909ff6a727c2e8fa07e1446764f60496efb28794edf73ecd18f9f",
                     "3d42be72695e6add7336e7018c021b571a5b25e7e1381bf98d91e0b960d693db",
                     "bb7ec024a1767b9eb4226c0c1d75c879bc60a5de923b28909a7abb4f33e6093a",
                     "02f1aee55c10c990b7abced8d4fa24313af5155139c2b2f32467a2222e3f8db6", "128K",
                     Fitted(TFitMode::Contain)},
        TSamePicture{"JpegBigCoverCentre", ".jpeg", [] { return TiledJpeg(4000, 3000, 42); },
                     "ea60d7a5d89789b6af1076000940e5c1fda0797d87045f9efcad49caa48cabfd",
                     "5f6eb9084051d9b3ff9384e7af904635790ab5df03342de54a855c880a7fe651",
                     "bf0edd610d4af4c00a56d372435e81b921174b92513e56f68a1d4e05f18ff7f4",
                     "5cf8a1f6ac458792735a2650642a7fb48c24da4e7fa42e62dae1c1fa82f87a31", "128K",
                     Fitted(TFitMode::Cover)},
        TSamePicture{"JpegBigCoverLeft", ".JPG", [] { return TiledJpeg(4000, 3000, 42); },
                     "ea60d7a5d89789b6af1076000940e5c1fda0797d87045f9efcad49caa48cabfd",
                     "e8c02ac6a87af4e391574e75e419454bf077b11838ae7911618b7c4631dee5f1",
                     "8ee20f769f4abcb68d164818ada946752cecf6902ccb4cae91ab915e035a9275",
                     "e696c083046d69b2b7a5a646ecd34f906ad55f505b08982da247265159691287", "128K",
                     Fitted(TFitMode::Cover, TCropAnchor::Left)},
        TSamePicture{"JpegBigCoverRight", ".jpg", [] { return TiledJpeg(4000, 3000, 42); },
                     "ea60d7a5d89789b6af1076000940e5c1fda0797d87045f9efcad49caa48cabfd",
                     "87f960ce392c806a297694cc3fff3f851063cdccef208545370d9cc951d2fc7e",
                     "2f925b5ff33bc95e8763c0c52c6d846e02cc7885a73a5130143094e166de041a",
                     "8eeebace4b5fd1529366771fd226301b2b8d5501d78fd6402881dbec05d0a904", "128K",
                     Fitted(TFitMode::Cover, TCropAnchor::Right)},
        TSamePicture{"JpegTallCoverTop", ".jpe", [] { return TiledJpeg(1200, 2400, 43); },
                     "6929e8605fc95dadf3b52a61b6d29b34d61b5df065f6a4815694790ddc988776",
                     "27087ce3d677fea84c5030e148717d4c2d94150ecdf0b718487b68a0bb90e0ff",
                     "3092598ade2ff63926462c350f9acee7c7e21bf2fa65c99a1dc1a3a85ac8ec19",
                     "5184a0cecc05b968fdf89cf13a5e434af126227c6b21ba01345b43dc445e2b31", "128K",
                     Fitted(TFitMode::Cover, TCropAnchor::Top)},
        TSamePicture{"JpegTallCoverBottom", ".jpg", [] { return TiledJpeg(1200, 2400, 43); },
                     "6929e8605fc95dadf3b52a61b6d29b34d61b5df065f6a4815694790ddc988776",
                     "fdd7df729e515dc3ea4d61a2e1be125eb97c6bb937fb7ecfabc7fed2e9fb4d22",
                     "55a7970c6d390db2ea85520031885b2f92525113f120f77e51f6f0a6d0d2b6a2",
                     "36205e35c660b6971dd0b9b0e5ad4e32dc039350fb9494c74883448cee31a2dc", "128K",
                     Fitted(TFitMode::Cover, TCropAnchor::Bottom)},
        TSamePicture{"JpegExifTurnedCover", ".jpg", [] { return TiledJpeg(640, 480, 44, 6); },
                     "983a24a391ea3204b6a131c9def8c8007064202449688a302a2f84253282de6a",
                     "43de099b25a719a1e8b7068e2dd161bf1d0c933edfda8c76c8b8f02b0cd72ef9",
                     "309b83cb5663975331a4c2a10d532d8a313b16454fab77bb7c7c1982685d9cfc",
                     "920ac109e30b417ab867b0de9b63c58ba525d0b1951dba325afda54b87d901bb", "128K",
                     Fitted(TFitMode::Cover)},
        TSamePicture{"JpegTurnedAnticlockwiseStretch", ".jpg", [] { return TiledJpeg(500, 300, 45); },
                     "d9f06eda33a7fd21b6ce04e9b9eb71a921e43a722cdc718dc0f4e33b2dbd4e56",
                     "03b7f2cd8498d57d7a159c743be8c2d094743bd92aee323a17e029191a521472",
                     "052e783abaa052ee9518d869a33564a3512d2b1a701651c8ff03fbb1243d18c0",
                     "2a32f39224e8868cbdbf176cfb8df0065fcf2616f9f4ba669d4c09ea176c330e", "160K",
                     Fitted(TFitMode::Stretch, TCropAnchor::Centre, TTurn::Ccw90)},
        TSamePicture{"PngFadingContain", ".png", [] { return FadingPng(300, 200); },
                     "c2228a2dfea302244043c294437fcc3ffe6c842df615806254dae1c6a9d53748",
                     "1fb598e6733e781200953bab02c1d138972d5a8a288e3f62b9b15ea9dd6e8d83",
                     "1cf602c77b09cd6ee04a95106d9b537e591a668ab46c9b3f982b243682ccaf84",
                     "c2011d5a200b5da0c2dd511392e80c6ca5ef8d17a5b8053a703c17e937a0360c", "128K",
                     OnBackground(Fitted(TFitMode::Contain), 30, 60, 90)},
        TSamePicture{"BmpSmallStretch", ".bmp", [] { return MakeBmp(MakePattern(60, 40, 8, 13), TBmpKind::Bits24); },
                     "44876cc75d3bb16be1ae33f1ec84bf21769f83ccb5bd2df31181f5c247253211",
                     "69ce101feefd746614cf624a6fd58a3cc6db12789ab1f6428d2e67964a77e6b4",
                     "756fdc2b27d38ceb933e82e3bc87ca482ca60a86b3266f7e3d47bb007089fef2",
                     "c41207cc52fecad69c420b40f03a3d7404961c366437a1a04c7b2f86cc0ece6b", "128K",
                     Fitted(TFitMode::Stretch)}),
    [](const testing::TestParamInfo<TSamePicture>& I) { return std::string(I.param.Name); });
}  // namespace
