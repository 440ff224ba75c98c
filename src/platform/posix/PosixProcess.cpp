#include "Process.h"

#include "Exceptions.h"
#include "ProgramOutput.h"
#include "SysUtils.h"

#include <QProcess>
#include <QStringList>

void RunProgram(const std::string& Program, const std::vector<std::string>& Args, std::chrono::milliseconds Timeout) {
  QStringList Arguments;
  for (const std::string& A : Args) Arguments << QString::fromStdString(A);
  const std::string Name = ExtractFileName(Program);

  QProcess P;
  P.setProcessChannelMode(QProcess::MergedChannels);
  P.setWorkingDirectory(QString::fromStdString(GetCurrentDir()));
  P.start(QString::fromStdString(Program), Arguments, QIODevice::ReadOnly);
  if (!P.waitForStarted(static_cast<int>(Timeout.count())))
    throw EProgramError(CannotStartText(Name, Program, P.errorString().toStdString()));
  const auto Printed = [&P] { return LastLines(P.readAll().toStdString()); };
  if (!P.waitForFinished(static_cast<int>(Timeout.count()))) {
    P.kill();
    P.waitForFinished(5000);
    throw EProgramError(TimedOutText(Name, Timeout, Printed()));
  }
  const std::string Output = Printed();
  if (P.exitStatus() == QProcess::CrashExit) throw EProgramError(AbortedText(Name, "被信号中止", Output));
  if (P.exitCode() != 0) throw EProgramError(FailedText(Name, P.exitCode(), Output));
}
