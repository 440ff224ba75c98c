// u830pack, the command-line companion of u830logo.
#include "Cli.h"
#include "Console.h"
#include "SysUtils.h"

#include <string_view>

namespace {
bool IsCommandOrOption(std::string_view A) {
  return A == "make" || A == "pinyin" || A == "info" || A == "extract" || A == "restore" || A.rfind("-", 0) == 0;
}
}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> Arguments = ProgramArguments(argc, argv);
  // Started from Explorer the console closes with the program: pictures dropped onto it are
  // made with the defaults, a double click shows the usage, and a key ends it. Explorer's
  // current folder may be anywhere (a system folder), so the packages go beside the program,
  // as the window's do.
  if (!StartedOwnConsole()) return RunU830Pack(Arguments);
  if (Arguments.size() > 1 && !IsCommandOrOption(Arguments[1])) {
    Arguments.insert(Arguments.begin() + 1, "make");
    Arguments.insert(Arguments.end(), {"--out", ExtractFilePath(ApplicationExeName())});
  }
  const int Status = RunU830Pack(Arguments);
  WriteStd(TStdStream::Err, "\n按任意键关闭 / Press any key to close . . .");
  WaitForKey();
  return Status;
}
