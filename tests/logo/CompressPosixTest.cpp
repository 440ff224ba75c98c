// The gzip step's cases that only Linux has: a gzip that a signal ends.
#include "Exceptions.h"
#include "GzipStep.h"

namespace {
using namespace std::chrono_literals;

TEST_F(GzipStep, AGzipKilledByASignalEndsWithAClearErrorAndNoStaleFrame) {
  WriteScript(Gzip, "#!/bin/sh\nkill -9 $$\n");
  LeaveStaleFrame();
  try {
    CompressFrame(Gzip, Raw, 5s);
    FAIL() << "no error";
  } catch (const EProgramError& E) {
    EXPECT_NE(E.Message().find("gzip.exe"), std::string::npos) << E.Message();
    EXPECT_NE(E.Message().find("信号"), std::string::npos) << E.Message();
  }
  EXPECT_FALSE(FileExists(Raw + ".gz"));
}
}  // namespace
