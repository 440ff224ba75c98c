#pragma once
// "Make it fit": a frame whose compressed size is too large for the largest capacity allowed
// loses just enough detail to fit, and no more.
//
// A reduction changes a pixel only where that pays in compression: it may take the value of
// its left or upper neighbour (deflate then finds a longer repeat), or green one level up
// (a byte value the frame holds more often, or a repeat). From strength 17 on green also
// loses its lowest bit where the picture is busy, from 25 on everywhere, rounded to the level
// that repeats a neighbour where it can. Each change must save deflate enough bits for the
// squared error it adds; the strength sets the price of a bit and raises it in small steps,
// so the search stops at the first strength whose estimated size fits.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Strengths run from 0 (the frame unchanged) to kMaxReduceStrength.
inline constexpr int kMaxReduceStrength = 64;
// Room kept below the payload limit for a reduced frame: gzip's own deflate splits its blocks
// elsewhere than zlib's and may come out a few hundred bytes larger than the estimate.
inline constexpr std::int64_t kReduceEstimateMargin = 256;

struct TReduction {
  std::vector<std::uint16_t> Words;  // the frame to write; the unreduced one at strength 0
  int Strength = 0;
  double Psnr = 0;                 // against the unreduced frame, in the phone's view; +inf at 0
  std::int64_t EstimatedSize = 0;  // the gzip member's size, estimated
  bool Fits = false;               // the estimate fits (for strength > 0 with the margin to spare)
  int Rounds = 0;                  // rounds of the search, each compressing up to two strengths at once
};

// The frame reduced at Strength (0 .. kMaxReduceStrength; 0 gives Frame itself). Frame holds
// Width × Height words, top row first. The same frame and strength always give the same words.
std::vector<std::uint16_t> ReduceFrame(const std::vector<std::uint16_t>& Frame, int Width, int Height, int Strength);

// The size of the one-member gzip file that gzip -9 makes of Words (little-endian, as the raw
// frame holds them) when it stores StoredName in its header: zlib's level 9 raw deflate plus
// the 10-byte header, the name and its terminating zero, and the 8-byte trailer.
std::int64_t EstimateGzipSize(const std::vector<std::uint16_t>& Words, const std::string& StoredName);

// The weakest strength from MinStrength on whose frame fits PayloadLimit (the estimate below
// it; a reduced frame with kReduceEstimateMargin to spare), searched with zlib on two threads
// in a few rounds. StoredName is the raw frame's file name as gzip stores it ("tempYuanTu.jpg").
// When even kMaxReduceStrength does not fit, that strength comes back with Fits false and the
// caller refuses the frame with the too-large message.
//
// UnreducedSize is the real gzip's size of Frame as it is, where the caller has it (0: not
// known). Below the limit it means strength 0 without a search; otherwise the search skips
// strength 0 and aims its first round where a typical photo of that size would fit, which
// mostly ends it in one or two rounds instead of two to four.
//
// The caller compresses the result with the real gzip; should that still miss the limit, it
// asks again with MinStrength = the returned Strength + 1.
// Raises std::invalid_argument when Frame does not hold Width × Height words.
TReduction ReduceToFit(const std::vector<std::uint16_t>& Frame, int Width, int Height, std::int64_t PayloadLimit,
                       const std::string& StoredName, int MinStrength = 0, std::int64_t UnreducedSize = 0);
