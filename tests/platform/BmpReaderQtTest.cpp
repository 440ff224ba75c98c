// The BMP reader against Qt's, picture for picture: Linux only, where Qt is.
#include "BmpReaderCases.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>

namespace {
TBytes CutAt(TBytes B, std::size_t Size) {
  B.resize(Size);
  return B;
}

QImage QtRead(const TBytes& File) {
  QByteArray Bytes(reinterpret_cast<const char*>(File.data()), static_cast<qsizetype>(File.size()));
  QBuffer Buffer(&Bytes);
  QImageReader Reader(&Buffer, "bmp");
  return Reader.read().convertToFormat(QImage::Format_RGB32);
}

class BmpReaderQtKinds : public ReadKindTest {};

TEST_P(BmpReaderQtKinds, ReadsEveryPixelAsQtsReaderDoes) {
  const TReadCase& C = std::get<0>(GetParam());
  const QImage Qt = QtRead(File);
  if (C.QtReads) {
    ASSERT_FALSE(Qt.isNull()) << "Qt's reader refuses the fixture";
    ASSERT_EQ(Qt.size(), QSize(Picture.Width, Picture.Height));
  }
  int Wrong = 0;
  for (int Y = 0; Y < Picture.Height; ++Y)
    for (int X = 0; X < Picture.Width; ++X) {
      const TRgb Got = Ours(B, X, Y);
      const TRgb Want = StoredColour(Picture.At(X, Y), C.Spec);
      // Qt leaves the pixels that RLE data skips as they happen to be in memory.
      const bool Skippable = C.Holes && Picture.Index[static_cast<std::size_t>(Y) * Picture.Width + X] == 0;
      const QRgb Q = C.QtReads && !Skippable ? Qt.pixel(X, Y) : qRgb(Want.R, Want.G, Want.B);
      const TRgb FromQt{static_cast<std::uint8_t>(qRed(Q)), static_cast<std::uint8_t>(qGreen(Q)),
                        static_cast<std::uint8_t>(qBlue(Q))};
      if ((!(Got == Want) || !(Got == FromQt)) && Wrong++ < 5)
        ADD_FAILURE() << "pixel (" << X << ", " << Y << "): ours " << int(Got.R) << "," << int(Got.G) << ","
                      << int(Got.B) << " written " << int(Want.R) << "," << int(Want.G) << "," << int(Want.B) << " Qt "
                      << int(FromQt.R) << "," << int(FromQt.G) << "," << int(FromQt.B);
    }
  EXPECT_EQ(Wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, BmpReaderQtKinds,
                         testing::Combine(testing::ValuesIn(ReadCases()), testing::ValuesIn(ReadSizes())),
                         ReadCaseName);

TEST(BmpReader, OddButWholeRleDataIsRead) {
  struct TCase {
    TBytes File;
    std::vector<std::pair<int, int>> Skipped;  // (x, y), y from the top: black
  };
  // End of line on the last row before the end of bitmap; a delta to the very end of a row
  // followed by an end of line; an RLE4 run alternating two colours.
  const TCase Cases[] = {{SmallRle(false, {4, 1, 0, 0, 2, 2, 2, 3, 0, 0, 0, 1}), {}},
                         {SmallRle(false, {2, 1, 0, 2, 2, 0, 0, 0, 4, 3, 0, 1}), {{2, 1}, {3, 1}}},
                         {SmallRle(true, {4, 0x12, 0, 0, 0, 4, 0x34, 0x56, 0, 0, 0, 1}), {}}};
  for (const TCase& C : Cases) {
    TBitmap B;
    TBytesStream Stream(C.File);
    B.LoadFromStream(Stream);
    const QImage Qt = QtRead(C.File);
    ASSERT_FALSE(Qt.isNull());
    for (int Y = 0; Y < 2; ++Y)
      for (int X = 0; X < 4; ++X) {
        const TRgb Got = Ours(B, X, Y);
        const bool Skipped = std::find(C.Skipped.begin(), C.Skipped.end(), std::pair{X, Y}) != C.Skipped.end();
        // Qt leaves skipped pixels as they happen to be in memory.
        EXPECT_EQ(qRgb(Got.R, Got.G, Got.B), Skipped ? qRgb(0, 0, 0) : Qt.pixel(X, Y)) << X << "," << Y;
      }
  }
}

// What Qt's reader still made a picture of, and the one cut that kept most of the file.
TEST(BmpReader, QtsReaderAcceptedTheHalfLengthPicture) {
  const TBytes Whole = MakeBmp(MakePattern(320, 480, 256, 3), Spec(40, 24));
  EXPECT_FALSE(QtRead(CutAt(Whole, Whole.size() / 2)).isNull());
  EXPECT_EQ(LoadFailure(CutAt(Whole, Whole.size() / 2)), "Bitmap image is not valid");
}

}  // namespace

namespace {
// What TBitmap saves, Qt reads as the same picture.
TEST(BitmapSave, QtsReaderReadsTheSavedPicture) {
  TBitmap B;
  B.SetPixelFormat(pf24bit);
  B.SetWidth(37);
  B.SetHeight(23);
  for (int Y = 0; Y < 23; ++Y)
    for (int X = 0; X < 37 * 3; ++X) B.ScanLine(Y)[X] = static_cast<std::uint8_t>(X * 5 + Y * 31);
  TTempDir Dir;
  B.SaveToFile(Dir.Path() + "a.bmp");
  const QImage Qt = QtRead(ReadBytes(Dir.Path() + "a.bmp"));
  ASSERT_EQ(Qt.size(), QSize(37, 23));
  for (int Y = 0; Y < 23; ++Y)
    for (int X = 0; X < 37; ++X) {
      const std::uint8_t* P = B.ScanLine(Y) + X * 3;
      ASSERT_EQ(Qt.pixel(X, Y), qRgb(P[2], P[1], P[0])) << X << ", " << Y;
    }
}
}  // namespace
