// The one-call inflation says yes only to data that is exactly right: every other case must go
// to the slower check, which names the fault. The data is made by zlib, independently.
#include "WholeInflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace {
using TBytes = std::vector<std::uint8_t>;

// WindowBits as zlib takes them: 16 + 15 for a gzip member, -15 for a raw deflate stream.
TBytes Deflated(const TBytes& Data, int WindowBits) {
  z_stream Z{};
  EXPECT_EQ(deflateInit2(&Z, 9, Z_DEFLATED, WindowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
  TBytes Out(deflateBound(&Z, static_cast<uLong>(Data.size())) + 32);
  Z.next_in = const_cast<std::uint8_t*>(Data.data());
  Z.avail_in = static_cast<uInt>(Data.size());
  Z.next_out = Out.data();
  Z.avail_out = static_cast<uInt>(Out.size());
  EXPECT_EQ(deflate(&Z, Z_FINISH), Z_STREAM_END);
  Out.resize(Z.total_out);
  deflateEnd(&Z);
  return Out;
}

TBytes Frame() {
  TBytes F(307200);
  for (std::size_t I = 0; I < F.size(); ++I) F[I] = static_cast<std::uint8_t>((I * 7) ^ (I >> 9));
  return F;
}

struct TCase {
  const char* Name;
  std::function<TBytes(TBytes)> Mangle;  // of the compressed bytes
  std::ptrdiff_t OutSizeChange;          // the room given against the data's size
  bool Right;
  // A byte after a raw stream's end is not the stream's: only the output's size and CRC-32
  // count there.
  bool RawRight = Right;
};
void PrintTo(const TCase& C, std::ostream* Os) { *Os << C.Name; }

TBytes Flip(TBytes B, std::size_t FromEnd) {
  B[B.size() - FromEnd] ^= 0x01;
  return B;
}
TBytes Same(TBytes B) { return B; }

const TCase kCases[] = {
    {"Whole", Same, 0, true},
    {"RoomForMore", Same, +1, false},
    {"RoomForLess", Same, -1, false},
    {"Truncated", [](TBytes B) { return TBytes(B.begin(), B.end() - 3); }, 0, false},
    {"TrailingByte",
     [](TBytes B) {
       B.push_back(0);
       return B;
     },
     0, false, true},
    {"FlippedNearTheEnd", [](TBytes B) { return Flip(B, 9); }, 0, false},
    {"Empty", [](TBytes) { return TBytes{}; }, 0, false},
};

class GzipMember : public testing::TestWithParam<TCase> {};

TEST_P(GzipMember, IsTakenOnlyWhenExactlyRight) {
  const TCase& C = GetParam();
  const TBytes Data = Frame();
  const TBytes In = C.Mangle(Deflated(Data, 16 + 15));
  TBytes Out(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(Data.size()) + C.OutSizeChange));
  EXPECT_EQ(InflateGzipMemberInto(In.data(), In.size(), Out.data(), Out.size()), C.Right);
  if (C.Right) {
    EXPECT_EQ(Out, Data);
  }
}
INSTANTIATE_TEST_SUITE_P(Cases, GzipMember, testing::ValuesIn(kCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(GzipMember, TheCrcAndLengthFieldsAreChecked) {
  const TBytes Data = Frame();
  const TBytes Member = Deflated(Data, 16 + 15);
  TBytes Out(Data.size());
  for (const std::size_t FromEnd : {8u, 4u})  // CRC-32, then ISIZE
    EXPECT_FALSE(InflateGzipMemberInto(Flip(Member, FromEnd).data(), Member.size(), Out.data(), Out.size())) << FromEnd;
}

class DeflateStream : public testing::TestWithParam<TCase> {};

TEST_P(DeflateStream, IsTakenOnlyWhenExactlyRightWithItsCrc) {
  const TCase& C = GetParam();
  const TBytes Data = Frame();
  const auto Crc = static_cast<std::uint32_t>(crc32(0, Data.data(), static_cast<uInt>(Data.size())));
  const TBytes In = C.Mangle(Deflated(Data, -15));
  TBytes Out(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(Data.size()) + C.OutSizeChange));
  EXPECT_EQ(InflateDeflateInto(In.data(), In.size(), Out.data(), Out.size(), Crc), C.RawRight);
  if (C.RawRight) {
    EXPECT_EQ(Out, Data);
    EXPECT_FALSE(InflateDeflateInto(In.data(), In.size(), Out.data(), Out.size(), Crc ^ 1)) << "another CRC-32";
  }
}
INSTANTIATE_TEST_SUITE_P(Cases, DeflateStream, testing::ValuesIn(kCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });
}  // namespace
