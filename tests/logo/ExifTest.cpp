#include "Exif.h"
#include "JpegMaker.h"
#include "SysUtils.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
const TBytes& SmallJpeg() {
  static const TBytes Jpeg = EncodeJpeg(16, 8, PseudoRandomBytes(16 * 8 * 3, 4), TJpegKind::Baseline);
  return Jpeg;
}

int OrientationOf(const TBytes& File) { return ExifOrientation(File.data(), File.size()); }

class ExifOrientations : public testing::TestWithParam<std::tuple<int, bool>> {};

TEST_P(ExifOrientations, AreReadInBothByteOrders) {
  const auto [Orientation, Motorola] = GetParam();
  EXPECT_EQ(OrientationOf(WithExifOrientation(SmallJpeg(), Orientation, Motorola)), Orientation);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExifOrientations, testing::Combine(testing::Range(1, 9), testing::Bool()));

TEST(ExifOrientation, AJfifSegmentMayComeFirst) {
  const TBytes Jfif{'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
  const TBytes WithBoth = WithSegment(WithExifOrientation(SmallJpeg(), 6), 0xE0, Jfif);
  EXPECT_EQ(OrientationOf(WithBoth), 6);
}

TEST(ExifOrientation, OtherApp1SegmentsAreSkipped) {
  const std::string Xmp = "http://ns.adobe.com/xap/1.0/";
  TBytes Payload(Xmp.begin(), Xmp.end());
  Payload.push_back(0);
  const TBytes WithXmp = WithSegment(WithExifOrientation(SmallJpeg(), 8), 0xE1, Payload);
  EXPECT_EQ(OrientationOf(WithXmp), 8);
}

// The offset of the orientation entry's value in WithExifOrientation's Intel segment: the
// start marker (2), the segment's marker and length (4), "Exif\0\0" (6), the TIFF header (8),
// the entry count (2), the make entry (12), then tag, type and count (8).
constexpr std::size_t kValueAt = 2 + 4 + 6 + 8 + 2 + 12 + 8;
constexpr std::size_t kTiffAt = 2 + 4 + 6;

struct TBadExif {
  const char* Name;
  std::function<TBytes()> Make;
};
void PrintTo(const TBadExif& C, std::ostream* Os) { *Os << C.Name; }

TBytes Six() { return WithExifOrientation(SmallJpeg(), 6); }
TBytes Changed(std::size_t At, std::uint8_t Value) {
  TBytes B = Six();
  B[At] = Value;
  return B;
}

class ExifDistrusted : public testing::TestWithParam<TBadExif> {};

// Anything the reader cannot be sure of gives 0: the picture stays as stored.
TEST_P(ExifDistrusted, GivesNoOrientation) { EXPECT_EQ(OrientationOf(GetParam().Make()), 0); }

INSTANTIATE_TEST_SUITE_P(
    Cases, ExifDistrusted,
    testing::Values(TBadExif{"NoExif", [] { return SmallJpeg(); }}, TBadExif{"Empty", [] { return TBytes(); }},
                    TBadExif{"NotAJpeg", [] { return TBytes{'I', 'I', 42, 0, 8, 0, 0, 0}; }},
                    TBadExif{"ValueNine", [] { return Changed(kValueAt, 9); }},
                    TBadExif{"ValueZero", [] { return Changed(kValueAt, 0); }},
                    TBadExif{"TypeLong", [] { return Changed(kValueAt - 6, 4); }},
                    TBadExif{"TwoValues", [] { return Changed(kValueAt - 4, 2); }},
                    TBadExif{"ByteOrderUnknown", [] { return Changed(kTiffAt, 'X'); }},
                    TBadExif{"MagicWrong", [] { return Changed(kTiffAt + 2, 43); }},
                    TBadExif{"DirectoryOutside", [] { return Changed(kTiffAt + 5, 0x40); }},
                    TBadExif{"DirectoryInHeader", [] { return Changed(kTiffAt + 4, 4); }},
                    TBadExif{"TooManyEntries", [] { return Changed(kTiffAt + 8, 200); }},
                    TBadExif{"IdentifierWrong", [] { return Changed(kTiffAt - 2, 'x'); }},
                    TBadExif{"SegmentLongerThanFile",
                             [] {
                               TBytes B = Six();
                               B.resize(kValueAt + 4);
                               return B;
                             }},
                    TBadExif{"SegmentLengthOne", [] { return Changed(5, 1); }},
                    TBadExif{"ExifAfterPictureData",
                             [] {
                               TBytes Jpeg = SmallJpeg();
                               const TBytes Exif = Six();
                               // The segment moved behind the picture data, before the end marker: the
                               // reader stops at the start of scan.
                               Jpeg.insert(
                                   Jpeg.end() - 2, Exif.begin() + 2,
                                   Exif.begin() + 2 + static_cast<std::ptrdiff_t>(Exif.size() - SmallJpeg().size()));
                               return Jpeg;
                             }}),
    [](const testing::TestParamInfo<TBadExif>& I) { return std::string(I.param.Name); });

// Every prefix of a good file is read without reaching past its end (AddressSanitizer
// checks the reads of the exact copy) and gives 0 or the whole file's answer.
TEST(ExifOrientation, EveryPrefixIsSafe) {
  const TBytes Whole = WithExifOrientation(SmallJpeg(), 7, true);
  for (std::size_t N = 0; N < 80; ++N) {
    const TBytes Prefix(Whole.begin(), Whole.begin() + static_cast<std::ptrdiff_t>(N));
    const int O = OrientationOf(Prefix);
    EXPECT_TRUE(O == 0 || O == 7) << N;
  }
}

TEST(ExifOrientation, OfAFile) {
  TTempDir Dir;
  WriteBytes(Dir.Path() + "/a.jpg", WithExifOrientation(SmallJpeg(), 3));
  EXPECT_EQ(ExifOrientationOfFile(Dir.Path() + "/a.jpg"), 3);
  EXPECT_EQ(ExifOrientationOfFile(Dir.Path() + "/missing.jpg"), 0);
  EXPECT_EQ(ExifOrientationOfFile(Dir.Path()), 0);  // a folder
}
}  // namespace
