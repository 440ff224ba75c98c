/*
 * Builds the Chinese messages about an external program that could not start, timed out, aborted
 * or failed; LastLines condenses its printed output so the texts can append it.
 */
#include "ProgramOutput.h"

#include "FileNames.h"

#include <vector>

namespace {
// At most this many of the program's last lines go into a message.
constexpr std::size_t kTailLines = 8;

// Returns a narrower view into S, not a copy, without these six ASCII whitespace characters at
// either end.
std::string_view Trimmed(std::string_view S) {
  const auto Space = [](char C) { return C == ' ' || C == '\t' || C == '\r' || C == '\n' || C == '\v' || C == '\f'; };
  while (!S.empty() && Space(S.front())) S.remove_prefix(1);
  while (!S.empty() && Space(S.back())) S.remove_suffix(1);
  return S;
}
}  // namespace

std::string LastLines(std::string_view Output) {
  const std::string_view Printed = Trimmed(Output);
  if (Printed.empty()) return {};  // no stray line break after the message
  std::vector<std::string_view> Lines;
  // Each '\n' ends a line; inner blank lines are kept, so "a\n\nb" gives "a", "", "b".
  for (std::size_t Start = 0;;) {
    const std::size_t End = Printed.find('\n', Start);
    Lines.push_back(Printed.substr(Start, End == std::string_view::npos ? std::string_view::npos : End - Start));
    if (End == std::string_view::npos) break;
    Start = End + 1;
  }
  const std::size_t First = Lines.size() > kTailLines ? Lines.size() - kTailLines : 0;
  std::string R;
  for (std::size_t I = First; I < Lines.size(); ++I) {
    // Every kept line, the first included, starts with '\r'; Trimmed also drops the '\r' of a
    // "\r\n" ending.
    R += '\r';
    R += Trimmed(Lines[I]);
  }
  return R;
}

std::string CannotStartText(const std::string& Name, const std::string& Program, const std::string& Reason) {
  return "无法启动程序 " + Name + "（" + ExpandFileName(Program) + "）：" + Reason;
}

std::string TimedOutText(const std::string& Name, std::chrono::milliseconds Timeout, const std::string& Printed) {
  // Whole seconds, cut down: 1500 ms shows as 1.
  return "程序 " + Name + " 在 " + std::to_string(Timeout.count() / 1000) + " 秒内没有结束，已终止。" + Printed;
}

std::string AbortedText(const std::string& Name, const std::string& How, const std::string& Printed) {
  return "程序 " + Name + " 异常终止（" + How + "）。" + Printed;
}

std::string FailedText(const std::string& Name, long ExitCode, const std::string& Printed) {
  return "程序 " + Name + " 运行失败，退出码 " + std::to_string(ExitCode) + "。" + Printed;
}
