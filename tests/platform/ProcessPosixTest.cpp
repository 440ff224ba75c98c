// Programs that only Linux can make end this way: death by a signal.
#include "Exceptions.h"
#include "Process.h"

#include <gtest/gtest.h>

namespace {
TEST(RunProgram, DeathByASignalIsAnError) {
  std::string M;
  try {
    RunProgram("/bin/sh", {"-c", "echo dying; kill -9 $$"});
  } catch (const EProgramError& E) {
    M = E.Message();
  }
  EXPECT_NE(M.find("信号"), std::string::npos) << M;
  EXPECT_NE(M.find("dying"), std::string::npos) << M;
}
}  // namespace
