#pragma once
// What the stream tests of every system share.
#include "Classes.h"
#include "Exceptions.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

inline std::vector<std::string> FilesIn(const std::string& Dir) {
  std::vector<std::string> Names;
  for (const auto& E : std::filesystem::directory_iterator(U8Path(Dir))) Names.push_back(U8String(E.path().filename()));
  std::sort(Names.begin(), Names.end());
  return Names;
}

inline std::string MessageOf(const std::function<void()>& F) {
  try {
    F();
  } catch (const Exception& E) {
    return E.Message();
  }
  return "(no exception)";
}

// Paths that are not regular files: a reader must be refused at once, never wait on them.
struct TNotAFile {
  const char* Name;
  std::string (*Make)(const TTempDir& Dir);
  const char* Reason;
};
inline void PrintTo(const TNotAFile& C, std::ostream* Os) { *Os << C.Name; }

class NotAFileTest : public testing::TestWithParam<TNotAFile> {};
