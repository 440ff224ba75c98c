#include "Reduce.h"

#include "PhoneView.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <new>
#include <stdexcept>
#include <thread>

namespace {
// gzip's member around the deflate data: a 10-byte header (with the name, zero-terminated,
// when one is stored) and an 8-byte trailer.
constexpr std::int64_t kGzipHeaderAndTrailer = 18;
// Deflate's bits saved when a pixel repeats its left neighbour (the repeat continues a match
// at distance 2) and when it repeats the one above (distance one row), learnt on photos.
constexpr std::int64_t kLeftRepeatBits = 8;
constexpr std::int64_t kUpRepeatBits = 4;
// Strengths 1 .. kKeepGreenStrengths keep every green level and only repeat neighbours. Then
// green loses its lowest bit, first where the picture is busy (the eye misses it there and it
// saves most), over kPartGreenStrengths steps, then everywhere: that alone costs about 44 dB
// but saves more than the repeats reach at that quality.
constexpr int kKeepGreenStrengths = 16;
constexpr std::array<int, 8> kBusyThresholds{12, 8, 6, 5, 4, 3, 2, 1};
constexpr int kPartGreenStrengths = static_cast<int>(kBusyThresholds.size());

struct TSetting {
  int GreenStep;
  std::int64_t Lambda;  // squared 8-bit error a saved bit may cost, in 1/256
  // With GreenStep 2, the pixels whose green differs from its left and upper neighbours' by
  // less than this (together, in green levels) keep their lowest bit.
  int BusyThreshold;
};

// The strengths' settings, in integers so that every system reduces alike. The price of a bit
// rises by a constant factor a step: from 1 to 6 by 12.7 % keeping green; at 6 the green bit
// goes where the picture is busy, then everywhere; then from 6 to about 48 by 5.5 %. A step
// takes a photo's size down by 0 to 4 %.
std::array<TSetting, kMaxReduceStrength + 1> MakeSettings() {
  std::array<TSetting, kMaxReduceStrength + 1> S{};
  S[0] = {1, 0, 0};
  int I = 1;
  std::int64_t Lambda = 256;
  for (; I <= kKeepGreenStrengths; ++I) {
    S[static_cast<std::size_t>(I)] = {1, Lambda, 0};
    Lambda = (Lambda * 1127 + 500) / 1000;
  }
  Lambda = 6 * 256;
  for (const int Threshold : kBusyThresholds) S[static_cast<std::size_t>(I++)] = {2, Lambda, Threshold};
  for (; I <= kMaxReduceStrength; ++I) {
    S[static_cast<std::size_t>(I)] = {2, Lambda, 0};
    Lambda = (Lambda * 1055 + 500) / 1000;
  }
  return S;
}
const std::array<TSetting, kMaxReduceStrength + 1> kSettings = MakeSettings();

// log2(X) in 1/256, X >= 1, by integer squaring: the same on every system.
std::int64_t Log2Q8(std::uint64_t X) {
  const int Whole = std::bit_width(X) - 1;
  // The mantissa in [1, 2) as a 1.31 fixed-point number.
  std::uint64_t M = Whole >= 31 ? X >> (Whole - 31) : X << (31 - Whole);
  std::int64_t Result = static_cast<std::int64_t>(Whole) << 8;
  for (int Bit = 7; Bit >= 0; --Bit) {
    M = (M * M) >> 31;
    if (M >= (std::uint64_t{1} << 32)) {
      M >>= 1;
      Result |= std::int64_t{1} << Bit;
    }
  }
  return Result;
}

// The bits deflate's literal code spends on each byte value, in 1/256, from how often the
// frame holds it (both bytes of a word share one code).
std::array<std::int64_t, 256> LiteralBits(const std::vector<std::uint16_t>& Frame) {
  std::array<std::uint64_t, 256> Count{};
  for (const std::uint16_t W : Frame) {
    ++Count[W & 0xFF];
    ++Count[W >> 8];
  }
  const std::uint64_t Total = 2 * static_cast<std::uint64_t>(Frame.size());
  std::array<std::int64_t, 256> Bits{};
  // log2(Total / (Count + 1/2)) = log2(2 Total) - log2(2 Count + 1)
  for (std::size_t V = 0; V < 256; ++V) Bits[V] = Log2Q8(2 * Total) - Log2Q8(2 * Count[V] + 1);
  return Bits;
}

// Squared difference of two words in the phone's view, summed over the three channels.
std::int64_t WordError(std::uint16_t A, std::uint16_t B) {
  const int R = Expand5(static_cast<unsigned>(A >> 11)) - Expand5(static_cast<unsigned>(B >> 11));
  const int G = Expand6((A >> 5) & 0x3Fu) - Expand6((B >> 5) & 0x3Fu);
  const int Bl = Expand5(A & 0x1Fu) - Expand5(B & 0x1Fu);
  return R * R + G * G + Bl * Bl;
}

void CheckFrame(const std::vector<std::uint16_t>& Frame, int Width, int Height) {
  if (Width <= 0 || Height <= 0 ||
      static_cast<std::uint64_t>(Width) * static_cast<std::uint64_t>(Height) != Frame.size())
    throw std::invalid_argument("frame does not hold width x height words");
}

std::vector<std::uint16_t> Reduce(const std::vector<std::uint16_t>& Frame, int Width,
                                  const std::array<std::int64_t, 256>& Bits, TSetting Setting) {
  std::vector<std::uint16_t> Out(Frame.size());
  const std::size_t W = static_cast<std::size_t>(Width);
  for (std::size_t I = 0; I < Frame.size(); ++I) {
    const std::uint16_t Original = Frame[I];
    const bool HasLeft = I % W != 0, HasUp = I >= W;
    const std::uint16_t Left = HasLeft ? Out[I - 1] : 0, Up = HasUp ? Out[I - W] : 0;
    std::int64_t BestCost = std::numeric_limits<std::int64_t>::max();
    std::uint16_t Best = Original;
    auto Consider = [&](std::uint16_t Word) {
      std::int64_t Saved = 0;
      if (HasLeft && Word == Left)
        Saved = kLeftRepeatBits * 256;
      else if (HasUp && Word == Up)
        Saved = kUpRepeatBits * 256;
      const std::int64_t Cost =
          (WordError(Original, Word) << 16) + Setting.Lambda * (Bits[Word & 0xFFu] + Bits[Word >> 8] - Saved);
      if (Cost < BestCost) {
        BestCost = Cost;
        Best = Word;
      }
    };
    const unsigned Green = (Original >> 5) & 0x3Fu;
    unsigned Step = static_cast<unsigned>(Setting.GreenStep);
    if (Setting.BusyThreshold > 0) {
      const int G = static_cast<int>(Green);
      const int Busy = (HasLeft ? std::abs(G - static_cast<int>((Frame[I - 1] >> 5) & 0x3Fu)) : 0) +
                       (HasUp ? std::abs(G - static_cast<int>((Frame[I - W] >> 5) & 0x3Fu)) : 0);
      if (Busy < Setting.BusyThreshold) Step = 1;
    }
    const unsigned Low = Green / Step * Step;
    const unsigned High = std::min(63u, Low + Step);
    const std::uint16_t Rest = static_cast<std::uint16_t>(Original & ~0x07E0u);
    Consider(static_cast<std::uint16_t>(Rest | (Low << 5)));
    Consider(static_cast<std::uint16_t>(Rest | (High << 5)));
    if (HasLeft) Consider(Left);
    if (HasUp) Consider(Up);
    Out[I] = Best;
  }
  return Out;
}

class TDeflater {
public:
  TDeflater() {
    // Level 9 with the largest window and memory: the settings nearest to gzip -9's output.
    if (deflateInit2(&FStream, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK) throw std::bad_alloc();
  }
  ~TDeflater() { deflateEnd(&FStream); }
  TDeflater(const TDeflater&) = delete;
  TDeflater& operator=(const TDeflater&) = delete;
  z_stream& operator*() { return FStream; }

private:
  z_stream FStream{};
};

std::int64_t RawDeflateSize(const std::vector<std::uint16_t>& Words) {
  TDeflater Deflater;
  z_stream& S = *Deflater;
  // The words go in as little-endian bytes a block at a time, so a large frame is not copied
  // whole; what comes out is only counted.
  constexpr std::size_t kBlockWords = 32 * 1024;
  std::vector<std::uint8_t> In(kBlockWords * 2), Out(64 * 1024);
  std::size_t Next = 0;
  int Status = Z_OK;
  while (Status != Z_STREAM_END) {
    if (S.avail_in == 0 && Next < Words.size()) {
      const std::size_t Count = std::min(kBlockWords, Words.size() - Next);
      for (std::size_t I = 0; I < Count; ++I) {
        In[2 * I] = static_cast<std::uint8_t>(Words[Next + I] & 0xFF);
        In[2 * I + 1] = static_cast<std::uint8_t>(Words[Next + I] >> 8);
      }
      Next += Count;
      S.next_in = In.data();
      S.avail_in = static_cast<uInt>(Count * 2);
    }
    S.next_out = Out.data();
    S.avail_out = static_cast<uInt>(Out.size());
    Status = deflate(&S, Next == Words.size() ? Z_FINISH : Z_NO_FLUSH);
    if (Status != Z_OK && Status != Z_STREAM_END && Status != Z_BUF_ERROR) throw std::bad_alloc();
  }
  return static_cast<std::int64_t>(S.total_out);
}

// How much a typical photo's compressed size falls at each strength: -log(size / unreduced
// size) in 1/10000, the mean over nine camera photos cropped to 320 x 480. The search steers
// by it; a frame that falls faster or slower only takes a round more.
constexpr std::array<int, kMaxReduceStrength + 1> kTypicalLogDrop{
    0,    1,    1,    5,    18,   65,   206,  573,  734,  813,  876,  942,   1051,  1190, 1245, 1296, 1361,
    1382, 1413, 1466, 1519, 1604, 1739, 1940, 2190, 2515, 2569, 2678, 2813,  2973,  3297, 3603, 3834, 3985,
    4171, 4390, 4559, 4707, 4854, 4996, 5202, 5430, 5696, 6013, 6322, 6547,  6792,  7017, 7205, 7422, 7617,
    7819, 7988, 8166, 8334, 8534, 8756, 8950, 9131, 9355, 9587, 9802, 10017, 10276, 10501};
double TypicalLogDrop(int Strength) { return kTypicalLogDrop[static_cast<std::size_t>(Strength)] / 10000.0; }

}  // namespace

std::vector<std::uint16_t> ReduceFrame(const std::vector<std::uint16_t>& Frame, int Width, int Height, int Strength) {
  CheckFrame(Frame, Width, Height);
  Strength = std::clamp(Strength, 0, kMaxReduceStrength);
  if (Strength == 0) return Frame;
  return Reduce(Frame, Width, LiteralBits(Frame), kSettings[static_cast<std::size_t>(Strength)]);
}

std::int64_t EstimateGzipSize(const std::vector<std::uint16_t>& Words, const std::string& StoredName) {
  const std::int64_t Name = StoredName.empty() ? 0 : static_cast<std::int64_t>(StoredName.size()) + 1;
  return RawDeflateSize(Words) + kGzipHeaderAndTrailer + Name;
}

TReduction ReduceToFit(const std::vector<std::uint16_t>& Frame, int Width, int Height, std::int64_t PayloadLimit,
                       const std::string& StoredName, int MinStrength, std::int64_t UnreducedSize) {
  CheckFrame(Frame, Width, Height);
  MinStrength = std::clamp(MinStrength, 0, kMaxReduceStrength);
  if (UnreducedSize > 0 && UnreducedSize < PayloadLimit && MinStrength == 0) {
    TReduction AsItIs;
    AsItIs.Words = Frame;
    AsItIs.Psnr = std::numeric_limits<double>::infinity();
    AsItIs.EstimatedSize = UnreducedSize;
    AsItIs.Fits = true;
    return AsItIs;
  }
  if (UnreducedSize > 0) MinStrength = std::max(MinStrength, 1);
  const std::array<std::int64_t, 256> Bits = LiteralBits(Frame);
  // The estimated sizes of the strengths tried; only the chosen one's words are kept, made
  // again at the end, so that a large frame is held a few times at most.
  std::map<int, std::int64_t> Probes;
  // The sizes the search steers by: the probes', and the unreduced frame's when the caller
  // knows it (its gzip's size, which fits no more than the estimate would).
  std::map<int, std::int64_t> Sizes;
  if (UnreducedSize > 0) Sizes[0] = UnreducedSize;
  int Rounds = 0;
  auto Fits = [&](int Strength) {
    const std::int64_t Room = Strength == 0 ? PayloadLimit : PayloadLimit - kReduceEstimateMargin;
    return Probes.at(Strength) < Room;
  };
  // Up to two strengths at a time, one on a thread of its own.
  auto Evaluate = [&](std::vector<int> Strengths) {
    std::sort(Strengths.begin(), Strengths.end());
    Strengths.erase(std::unique(Strengths.begin(), Strengths.end()), Strengths.end());
    std::erase_if(Strengths, [&](int S) { return Probes.contains(S); });
    std::vector<std::int64_t> Results(Strengths.size());
    auto Run = [&](std::size_t K) {
      const int S = Strengths[K];
      Results[K] =
          S == 0 ? EstimateGzipSize(Frame, StoredName)
                 : EstimateGzipSize(Reduce(Frame, Width, Bits, kSettings[static_cast<std::size_t>(S)]), StoredName);
    };
    if (Strengths.size() == 2) {
      std::exception_ptr Failure;
      std::thread Other([&] {
        try {
          Run(1);
        } catch (...) {
          Failure = std::current_exception();
        }
      });
      try {
        Run(0);
      } catch (...) {
        Other.join();
        throw;
      }
      Other.join();
      if (Failure) std::rethrow_exception(Failure);
    } else {
      for (std::size_t K = 0; K < Strengths.size(); ++K) Run(K);
    }
    for (std::size_t K = 0; K < Strengths.size(); ++K) {
      Sizes[Strengths[K]] = Results[K];
      Probes[Strengths[K]] = Results[K];
    }
    if (!Strengths.empty()) ++Rounds;
  };

  // The strength that fits lies in (Lo, Hi]: Lo is known not to fit (or lies below the
  // search), Hi fits (or lies beyond the strongest).
  int Lo = MinStrength - 1, Hi = kMaxReduceStrength + 1;
  auto Update = [&] {
    for (const auto& [S, Probe] : Probes) {
      if (Fits(S))
        Hi = std::min(Hi, S);
      else
        Lo = std::max(Lo, S);
    }
    Lo = std::min(Lo, Hi - 1);
  };
  const double Goal = std::log(static_cast<double>(std::max<std::int64_t>(1, PayloadLimit - kReduceEstimateMargin)));
  // The first strength whose size the line through the two known points A and B, the log of
  // the size against the typical curve, puts below the goal; with one point, a line of the
  // typical slope times Slope through it. Mid-way between Lo and Hi when the points tell nothing.
  auto Predict = [&](std::map<int, std::int64_t>::const_iterator A, std::map<int, std::int64_t>::const_iterator B,
                     double Slope = 1) {
    const double Pa = TypicalLogDrop(A->first), La = std::log(static_cast<double>(A->second));
    if (B != Sizes.end() && B != A) {
      const double Pb = TypicalLogDrop(B->first), Lb = std::log(static_cast<double>(B->second));
      if (!(Pb > Pa && Lb < La)) return (Lo + Hi + 1) / 2;
      Slope = (La - Lb) / (Pb - Pa);
    }
    for (int S = Lo + 1; S < Hi; ++S)
      if (La - Slope * (TypicalLogDrop(S) - Pa) < Goal) return S;
    return Hi;
  };
  // First round: with the unreduced size known, the strengths at which a typical photo and one
  // whose size falls slower (as a dense one's does) would fit, so that the two mostly enclose
  // the answer; else the weakest strength and one that takes a typical photo down by a fifth.
  constexpr int kFirstGuess = 24;
  constexpr double kSlowDrop = 0.7;
  if (Sizes.contains(0)) {
    const int Typical = std::clamp(Predict(Sizes.find(0), Sizes.end()), MinStrength, kMaxReduceStrength);
    const int Slow = std::clamp(Predict(Sizes.find(0), Sizes.end(), kSlowDrop), Typical + 1, kMaxReduceStrength);
    Evaluate({std::min(Typical, Slow - 1), Slow});
  } else {
    Evaluate({MinStrength, std::min(std::max(MinStrength + 1, kFirstGuess), kMaxReduceStrength)});
  }
  Update();
  while (Hi - Lo > 1) {
    if (Hi - Lo <= 3) {
      std::vector<int> Open;
      for (int S = Lo + 1; S < Hi; ++S) Open.push_back(S);
      Evaluate(Open);
    } else {
      // The two points around the goal, else the two strongest tried (both too large).
      auto B = Sizes.find(Hi);
      auto A = Sizes.find(Lo);
      if (A == Sizes.end()) A = Sizes.begin();
      if (B == Sizes.end() && A != Sizes.begin()) {
        B = A;
        --A;
      }
      int Guess = Predict(A, B);
      // The guess and the step below it: when the line is right, this round ends the search.
      Guess = std::clamp(Guess, Lo + 2, Hi - 1);
      Evaluate({Guess - 1, Guess});
    }
    Update();
  }

  TReduction Result;
  const bool Found = Hi <= kMaxReduceStrength;
  Result.Strength = Found ? Hi : kMaxReduceStrength;
  if (!Probes.contains(Result.Strength)) Evaluate({Result.Strength});
  Result.Fits = Found;
  Result.Rounds = Rounds;
  Result.EstimatedSize = Probes.at(Result.Strength);
  if (Result.Strength == 0) {
    Result.Words = Frame;
    Result.Psnr = std::numeric_limits<double>::infinity();
  } else {
    Result.Words = Reduce(Frame, Width, Bits, kSettings[static_cast<std::size_t>(Result.Strength)]);
    Result.Psnr = FramePsnr(Frame, Result.Words);
  }
  return Result;
}
