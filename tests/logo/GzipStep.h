#pragma once
// The gzip step's fixture, shared by the tests of every system.
#include "Compress.h"
#include "SysUtils.h"
#include "TestFiles.h"
#include "GzipCheck.h"

#include <gtest/gtest.h>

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
