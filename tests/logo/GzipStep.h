#pragma once
// The gzip step's fixture, shared by the tests of every system.
#include "Compress.h"
#include "SysUtils.h"
#include "TestFiles.h"
#include "GzipCheck.h"

#include <gtest/gtest.h>

#include <cstdint>

// A program directory whose path holds a space, with its working directory and a raw frame.
class GzipStep : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(ForceDirectories(Base + "temp"));
    WriteBytes(Raw, Frame);
  }
  void InstallRealGzip() {
    CopyFileA(RealGzipProgram(), Gzip, false);
    SetExecutable(Gzip);
  }
  void LeaveStaleFrame() { WriteBytes(Raw + ".gz", TBytes(100, 0x55)); }

  TTempDir Dir;
  const std::string Base = Dir.Path() + "prog dir/";
  const std::string Gzip = Base + "temp/gzip.exe";
  const std::string Raw = Base + "temp/tempYuanTu.bmp";
  const TBytes Frame = PseudoRandomBytes(30000, 8);
};

// CompressFrame given the working files by their paths relative to the program directory, which
// the test made the current one; the current directory goes back to Old whatever happens. The
// compressed frame's size.
inline std::int64_t CompressByRelativePathsAndReturnTo(const std::string& Old) {
  std::int64_t Size = 0;
  try {
    Size = CompressFrame("./temp/gzip.exe", "./temp/tempYuanTu.bmp")->Size();
  } catch (...) {
    SetCurrentDir(Old);
    throw;
  }
  SetCurrentDir(Old);
  return Size;
}
