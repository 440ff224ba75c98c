#pragma once
// The BMP reader's fixtures: the picture kinds every system reads, shared by the test against
// the pixels written and, on Linux, the cross-check against Qt's reader.
#include "BmpMaker.h"
#include "Classes.h"
#include "Exceptions.h"
#include "Graphics.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

inline std::uint32_t Get32(const TBytes& B, std::size_t At) {
  return B[At] | B[At + 1] << 8 | B[At + 2] << 16 | static_cast<std::uint32_t>(B[At + 3]) << 24;
}
inline void Set32(TBytes& B, std::size_t At, std::uint32_t V) {
  for (int I = 0; I < 4; ++I) B[At + I] = static_cast<std::uint8_t>(V >> (8 * I));
}

inline std::string LoadFailure(const TBytes& File) {
  TBitmap B;
  TBytesStream Stream(File);
  try {
    B.LoadFromStream(Stream);
  } catch (const Exception& E) {
    EXPECT_TRUE(B.Empty()) << "a refused file left a picture";
    return E.Message();
  }
  return "(no exception)";
}

inline TRgb Ours(TBitmap& B, int X, int Y) {
  const std::uint8_t* P = B.ScanLine(Y) + X * 3;
  return {P[2], P[1], P[0]};
}

struct TReadCase {
  const char* Name;
  TBmpSpec Spec;
  std::size_t Colours;
  bool Holes = false;  // stretches of black entry 0: RLE deltas and early ends of lines
  // Qt's reader knows no 52- and 56-byte headers, and scales fields wider than 8 bits to
  // nothing; these are checked against the pixels written alone.
  bool QtReads = true;
};

inline TBmpSpec Spec(std::uint32_t InfoSize, int Bits, std::uint32_t Compression = 0) {
  TBmpSpec S;
  S.InfoSize = InfoSize;
  S.Bits = Bits;
  S.Compression = Compression;
  return S;
}
inline TBmpSpec Masked(TBmpSpec S, std::uint32_t R, std::uint32_t G, std::uint32_t B) {
  S.Masks[0] = R, S.Masks[1] = G, S.Masks[2] = B;
  return S;
}
inline TBmpSpec TopDown(TBmpSpec S) {
  S.TopDown = true;
  return S;
}
inline TBmpSpec Used(TBmpSpec S, std::uint32_t Colours) {
  S.ColoursUsed = Colours;
  return S;
}
inline TBmpSpec NoisyTop(TBmpSpec S) {
  S.RandomTopByte = true;
  return S;
}

inline std::vector<TReadCase> ReadCases() {
  return {TReadCase{"Os2_1", Spec(12, 1), 2},
          TReadCase{"Os2_4", Spec(12, 4), 16},
          TReadCase{"Os2_8", Spec(12, 8), 256},
          TReadCase{"Os2_24", Spec(12, 24), 256},
          TReadCase{"Win_1", Spec(40, 1), 2},
          TReadCase{"Win_4", Spec(40, 4), 16},
          TReadCase{"Win_8", Spec(40, 8), 256},
          TReadCase{"Win_8_ShortPalette", Used(Spec(40, 8), 20), 20},
          TReadCase{"Win_8_TopDown", TopDown(Spec(40, 8)), 256},
          TReadCase{"Win_16_555", Spec(40, 16), 256},
          TReadCase{"Win_16_TopDown", TopDown(Spec(40, 16)), 256},
          TReadCase{"Win_24", Spec(40, 24), 256},
          TReadCase{"Win_24_TopDown", TopDown(Spec(40, 24)), 256},
          TReadCase{"Win_24_SparePalette", Used(Spec(40, 24), 16), 256},
          TReadCase{"Win_32_TopByteIgnored", NoisyTop(Spec(40, 32)), 256},
          TReadCase{"Fields40_16_565", Masked(Spec(40, 16, 3), 0xF800, 0x07E0, 0x001F), 256},
          TReadCase{"Fields40_16_444", Masked(Spec(40, 16, 3), 0x0F00, 0x00F0, 0x000F), 256},
          TReadCase{"Fields40_32", NoisyTop(Masked(Spec(40, 32, 3), 0xFF0000, 0xFF00, 0xFF)), 256},
          TReadCase{"Fields40_32_Swapped", Masked(Spec(40, 32, 3), 0xFF, 0xFF00, 0xFF0000), 256},
          TReadCase{"Fields40_32_TopDown", TopDown(Masked(Spec(40, 32, 3), 0xFF000000, 0xFF0000, 0xFF00)), 256},
          TReadCase{"Fields40_32_101010", Masked(Spec(40, 32, 3), 0x3FF00000, 0xFFC00, 0x3FF), 256, false, false},
          TReadCase{"V2_52_16_565", Masked(Spec(52, 16, 3), 0xF800, 0x07E0, 0x001F), 256, false, false},
          TReadCase{"V3_56_32", Masked(Spec(56, 32, 3), 0xFF0000, 0xFF00, 0xFF), 256, false, false},
          TReadCase{"V4_108_24", Spec(108, 24), 256},
          TReadCase{"V4_108_8", Spec(108, 8), 256},
          TReadCase{"V4_108_16_565", Masked(Spec(108, 16, 3), 0xF800, 0x07E0, 0x001F), 256},
          TReadCase{"V5_124_32", Masked(Spec(124, 32, 3), 0xFF0000, 0xFF00, 0xFF), 256},
          TReadCase{"V5_124_4", Spec(124, 4), 16},
          TReadCase{"Rle8", Spec(40, 8, 1), 256},
          TReadCase{"Rle8_Holes", Spec(40, 8, 1), 256, true},
          TReadCase{"Rle8_ShortPalette", Used(Spec(40, 8, 1), 9), 9, true},
          TReadCase{"Rle4", Spec(40, 4, 2), 16},
          TReadCase{"Rle4_Holes", Spec(40, 4, 2), 16, true},
          TReadCase{"Rle8_V5", Spec(124, 8, 1), 256, true}};
}

inline std::vector<std::pair<int, int>> ReadSizes() {
  return {std::pair{37, 23}, std::pair{320, 480}, std::pair{1, 1}};
}

// A case at one of the sizes: its picture written as the case's kind of file and read by ours,
// which must give the picture's size.
class ReadKindTest : public testing::TestWithParam<std::tuple<TReadCase, std::pair<int, int>>> {
protected:
  void SetUp() override {
    const auto& [C, Size] = GetParam();
    Picture = C.Holes ? MakePatternWithHoles(Size.first, Size.second, C.Colours, 7)
                      : MakePattern(Size.first, Size.second, C.Colours, 7);
    File = MakeBmp(Picture, C.Spec);
    TBytesStream Stream(File);
    B.LoadFromStream(Stream);
    ASSERT_EQ(B.Width(), Picture.Width);
    ASSERT_EQ(B.Height(), Picture.Height);
  }

  TTestPicture Picture;
  TBytes File;
  TBitmap B;
};

inline std::string ReadCaseName(const testing::TestParamInfo<std::tuple<TReadCase, std::pair<int, int>>>& Info) {
  return std::string(std::get<0>(Info.param).Name) + "_" + std::to_string(std::get<1>(Info.param).first) + "x" +
         std::to_string(std::get<1>(Info.param).second);
}

// The pixel data of an RLE file replaced by Data, with the sizes in the headers to match.
inline TBytes WithRle(TBytes File, const TBytes& Data) {
  File.resize(Get32(File, 10));
  File.insert(File.end(), Data.begin(), Data.end());
  Set32(File, 2, static_cast<std::uint32_t>(File.size()));
  Set32(File, 34, static_cast<std::uint32_t>(Data.size()));
  return File;
}

// A 4 × 2 RLE picture of 16 colours whose data is Data.
inline TBytes SmallRle(bool Four, const TBytes& Data) {
  return WithRle(MakeBmp(MakePattern(4, 2, 16, 1), Spec(40, Four ? 4 : 8, Four ? 2 : 1)), Data);
}
