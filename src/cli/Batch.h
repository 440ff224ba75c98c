#pragma once
// `u830pack make`: one update package per picture, several pictures at once on worker threads,
// each run in a working folder of its own under the user's cache folder.
#include "Messages.h"
#include "Run.h"

#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// Exit statuses of u830pack.
inline constexpr int kExitDone = 0;
inline constexpr int kExitUsage = 1;
inline constexpr int kExitRefused = 2;      // some picture refused, the others made
inline constexpr int kExitEnvironment = 3;  // cannot write, gzip or zip failed; wins over 2

struct TBatchOptions {
  std::vector<std::string> Pictures;  // as typed, wildcards expanded
  TCapacityButtons Buttons;
  std::string OutDir;  // ends in '/'
  unsigned Jobs = 1;
  TLanguage Language = TLanguage::Chinese;
  TFrameOptions Frame;  // the window's defaults: as is, no dither, no reduction
};

// The output names that the pictures of a batch take, so that of two pictures with one name
// the earlier on the command line gets it whatever the order in which they finish.
class TOutputClaims {
public:
  // Keys: each picture's output stem; only pictures of the same stem can meet.
  explicit TOutputClaims(std::vector<std::string> Keys);
  // Waits until every earlier picture of the same stem has claimed or ended, then takes Name
  // for Picture: SIZE_MAX, or the index of the earlier picture that holds it.
  std::size_t Claim(std::size_t Picture, const std::string& Name);
  // The picture ends without a claim (or after it).
  void Settle(std::size_t Picture);

private:
  std::vector<std::string> FKeys;
  std::vector<bool> FDecided;
  std::map<std::string, std::size_t> FHolders;
  std::mutex FMutex;
  std::condition_variable FChanged;
};

// Makes every picture; messages go to stderr (one line each, prefixed by the picture), the
// packages' paths to stdout, both in the pictures' order. Returns the exit status.
int MakeBatch(const TBatchOptions& Options);
