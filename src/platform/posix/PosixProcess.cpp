/*
 * Starts a program with QProcess and waits for it to end, turning a failed start, a timeout, a
 * crash or a nonzero exit code into an EProgramError whose text comes from ProgramOutput.h. The
 * deadline is fixed when the program starts, so Wait gets only what is left of the timeout. Waited
 * marks a process that needs no more care; the destructor kills and reaps a program that was
 * started but never waited for.
 */
#include "Process.h"

#include "Exceptions.h"
#include "ProgramOutput.h"
#include "SysUtils.h"

#include <QProcess>
#include <QStringList>

struct TStartedProgram::TState {
  QProcess Process;
  std::string Name;
  std::chrono::milliseconds Timeout;
  std::chrono::steady_clock::time_point Deadline;
  bool Waited = false;
};

TStartedProgram::TStartedProgram(const std::string& Program, const std::vector<std::string>& Args,
                                 std::chrono::milliseconds Timeout)
    : FState(std::make_unique<TState>()) {
  QStringList Arguments;
  for (const std::string& A : Args) Arguments << QString::fromStdString(A);
  FState->Name = ExtractFileName(Program);
  FState->Timeout = Timeout;
  FState->Deadline = std::chrono::steady_clock::now() + Timeout;

  QProcess& P = FState->Process;
  P.setProcessChannelMode(QProcess::MergedChannels);
  P.setWorkingDirectory(QString::fromStdString(GetCurrentDir()));
  P.start(QString::fromStdString(Program), Arguments, QIODevice::ReadOnly);
  // A failed start leaves nothing to kill, so Waited is set before the throw and the destructor
  // does nothing.
  if (!P.waitForStarted(static_cast<int>(Timeout.count()))) {
    FState->Waited = true;
    throw EProgramError(CannotStartText(FState->Name, Program, P.errorString().toStdString()));
  }
}

TStartedProgram::~TStartedProgram() {
  if (FState->Waited) return;
  FState->Process.kill();
  FState->Process.waitForFinished(5000);
}

void TStartedProgram::Wait() {
  TState& S = *FState;
  S.Waited = true;
  QProcess& P = S.Process;
  const auto Left =
      std::chrono::duration_cast<std::chrono::milliseconds>(S.Deadline - std::chrono::steady_clock::now());
  const auto Printed = [&P] { return LastLines(P.readAll().toStdString()); };
  // A deadline already past gives 0 rather than a negative count, since -1 means no time limit to
  // QProcess.
  if (!P.waitForFinished(static_cast<int>(std::max<std::int64_t>(Left.count(), 0)))) {
    P.kill();
    P.waitForFinished(5000);
    throw EProgramError(TimedOutText(S.Name, S.Timeout, Printed()));
  }
  const std::string Output = Printed();
  if (P.exitStatus() == QProcess::CrashExit) throw EProgramError(AbortedText(S.Name, "被信号中止", Output));
  if (P.exitCode() != 0) throw EProgramError(FailedText(S.Name, P.exitCode(), Output));
}

void RunProgram(const std::string& Program, const std::vector<std::string>& Args, std::chrono::milliseconds Timeout) {
  TStartedProgram(Program, Args, Timeout).Wait();
}
