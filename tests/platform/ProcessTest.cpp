/*
 * Runs scripted fake tools made by InstallFakeTool through RunProgram and TStartedProgram. The
 * tests check that arguments arrive whole in the caller's working directory, and that a non-zero
 * status, an overrun or a missing or unrunnable program raises EProgramError naming the program
 * with the tail of what it printed. They also check that a started program's limit counts from its
 * start and that one never waited for is ended.
 */
#include "Exceptions.h"
#include "Process.h"
#include "SysUtils.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <thread>

namespace {
using namespace std::chrono_literals;

// Our stand-in program in a scratch folder, following Script.
class RunProgramTest : public testing::Test {
protected:
  std::string Install(const std::string& Script) {
    InstallFakeTool(Program, Script);
    return Program;
  }
  // Runs Script with fixed arguments and a 10-second default limit; returns the error message, or
  // "(no error)" when nothing was raised.
  std::string FailureOf(const std::string& Script, std::chrono::milliseconds Timeout = 10s) {
    try {
      RunProgram(Install(Script), {"-fkq9", "x"}, Timeout);
    } catch (const EProgramError& E) {
      return E.Message();
    }
    return "(no error)";
  }

  TTempDir Dir;
  // Dir must stay declared before Program, whose initializer reads Dir.Path().
  const std::string Program = Dir.Path() + "gzip.exe";
};

bool Has(const std::string& S, const std::string& Part) { return S.find(Part) != std::string::npos; }

TEST_F(RunProgramTest, ASuccessfulProgramRaisesNothing) { EXPECT_NO_THROW(RunProgram(Install("exit 0\n"), {})); }

TEST_F(RunProgramTest, ArgumentsStayWholeAndTheCurrentDirectoryIsTheWorkingDirectory) {
  Install("args out.txt\n");
  const std::string Old = GetCurrentDir();
  ASSERT_TRUE(SetCurrentDir(Dir.Path()));
  // The relative out.txt only lands in Dir if the program inherits the current directory; "a b/c
  // d.raw" must arrive as one argument.
  RunProgram(Program, {"a b/c d.raw", "-fkq9"});
  SetCurrentDir(Old);
  const TBytes Out = ReadBytes(Dir.Path() + "out.txt");
  EXPECT_EQ(std::string(Out.begin(), Out.end()), "a b/c d.raw\n-fkq9\n");
}

TEST_F(RunProgramTest, ANonZeroStatusIsAnErrorWithTheStatusAndTheLastLines) {
  std::string Script;
  // Twenty lines of output, of which only the last few may reach the message.
  for (int I = 1; I <= 20; ++I) Script += "out line" + std::to_string(I) + "\n";
  const std::string M = FailureOf(Script + "err oops\nexit 3\n");
  EXPECT_TRUE(Has(M, "gzip.exe")) << M;
  EXPECT_TRUE(Has(M, "退出码 3")) << M;
  EXPECT_TRUE(Has(M, "line20")) << M;
  EXPECT_TRUE(Has(M, "oops")) << M;       // stderr is part of what it printed
  EXPECT_FALSE(Has(M, "line12\r")) << M;  // only the tail
}

TEST_F(RunProgramTest, AProgramThatOverrunsIsKilledAndReported) {
  // The sleep outlasts the 3-second limit; the message must still carry what was printed before
  // the kill.
  const std::string M = FailureOf("out started\nsleep 60000\n", 3s);
  EXPECT_TRUE(Has(M, "没有结束")) << M;
  EXPECT_TRUE(Has(M, "started")) << M;
}

// A started program runs while its caller works; its time limit counts from its start.
TEST_F(RunProgramTest, AStartedProgramsLimitCountsFromItsStart) {
  // The 2-second limit starts in this constructor.
  TStartedProgram Started(Install("out started\nsleep 60000\n"), {}, 2s);
  std::this_thread::sleep_for(2500ms);  // the caller's work outlasts the limit
  try {
    // Wait comes after the limit has passed and must report the overrun rather than grant another
    // 2 seconds.
    Started.Wait();
    ADD_FAILURE() << "no error";
  } catch (const EProgramError& E) {
    EXPECT_TRUE(Has(E.Message(), "没有结束")) << E.Message();
  }
}

// A caller whose work fails never waits: the program is ended with it, and does nothing more.
TEST_F(RunProgramTest, AStartedProgramNeverWaitedForIsEnded) {
  Install("sleep 1500\nargs done.txt\n");
  const std::string Old = GetCurrentDir();
  ASSERT_TRUE(SetCurrentDir(Dir.Path()));
  { TStartedProgram Started(Program, {"x"}); }
  std::this_thread::sleep_for(3s);
  SetCurrentDir(Old);
  EXPECT_FALSE(FileExists(Dir.Path() + "done.txt"));
}

TEST(RunProgram, AMissingProgramCannotStart) {
  TTempDir Dir;
  try {
    RunProgram(Dir.Path() + "temp/gzip.exe", {"-fkq9", "x"});
    FAIL();
  } catch (const EProgramError& E) {
    EXPECT_TRUE(Has(E.Message(), "gzip.exe")) << E.Message();
    EXPECT_TRUE(Has(E.Message(), "无法启动")) << E.Message();
  }
}

TEST(RunProgram, AProgramFileThatIsNotExecutableCannotStart) {
  TTempDir Dir;
  // A two-byte file holding only "#!", which is not a runnable program.
  WriteBytes(Dir.Path() + "gzip.exe", {'#', '!'});
  try {
    RunProgram(Dir.Path() + "gzip.exe", {});
    FAIL();
  } catch (const EProgramError& E) {
    EXPECT_TRUE(Has(E.Message(), "gzip.exe")) << E.Message();
  }
}

TEST_F(RunProgramTest, AProgramThatPrintedNothingGivesAMessageWithoutATail) {
  const std::string M = FailureOf("exit 4\n");
  EXPECT_TRUE(Has(M, "退出码 4")) << M;
  // With no output there is no tail, so the message must not end in a bare '\r'.
  EXPECT_NE(M.back(), '\r') << M;
}
}  // namespace
