// Running programs on Windows: the command line that CreateProcessW gets must come apart into
// the very arguments, and a crash is told apart from a failure.
#include "Exceptions.h"
#include "Process.h"
#include "SysUtils.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

namespace {
// Splits at each '\n'; text after the last one is dropped, so every argument written must be
// followed by one.
std::vector<std::string> Lines(const TBytes& B) {
  std::vector<std::string> R;
  std::string Line;
  for (const std::uint8_t C : B) {
    if (C == '\n') {
      R.push_back(Line);
      Line.clear();
    } else {
      Line += static_cast<char>(C);
    }
  }
  return R;
}

TEST(RunProgramWin32, AProgramPathAndArgumentsWithSpacesChineseQuotesAndBackslashesArriveWhole) {
  TTempDir Dir;
  ASSERT_TRUE(ForceDirectories(Dir.Path() + "程序 目录"));
  const std::string Program = Dir.Path() + "程序 目录/gzip 工具.exe";
  InstallFakeTool(Program, "args " + Dir.Path() + "args.txt\n");
  // Cases the Windows quoting rules treat specially: embedded quotes, backslashes before a quote
  // or at the end of a quoted argument, an empty argument that must still arrive, a tab and
  // non-ASCII text.
  const std::vector<std::string> Args = {
      "-fkq9",           "a b", "猛虎 图片.bmp", "say \"hi\"",          "trailing\\", "space and trailing\\", "two\\\\",
      "\\\"already\\\"", "",    "tab\there",     "C:\\dir with space\\"};
  RunProgram(Program, Args);
  EXPECT_EQ(Lines(ReadBytes(Dir.Path() + "args.txt")), Args);
}

TEST(RunProgramWin32, AProgramThatCrashesIsReportedAsAborted) {
  TTempDir Dir;
  InstallFakeTool(Dir.Path() + "gzip.exe", "out before the crash\nexit -1073741819\n");  // 0xC0000005
  try {
    RunProgram(Dir.Path() + "gzip.exe", {});
    FAIL() << "no error";
  } catch (const EProgramError& E) {
    // The status is shown in hex: -1073741819 read as an unsigned 32-bit value is 0xC0000005.
    EXPECT_NE(E.Message().find("0xC0000005"), std::string::npos) << E.Message();
    EXPECT_NE(E.Message().find("before the crash"), std::string::npos) << E.Message();
  }
}
}  // namespace
