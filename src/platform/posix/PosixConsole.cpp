/*
 * Console services on POSIX. Arguments pass through as given, output goes straight to descriptors
 * 1 and 2 with write, and colour is offered only to a terminal whose TERM is set and is not "dumb"
 * while NO_COLOR is unset.
 */
#include "Console.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {
int Descriptor(TStdStream Stream) { return Stream == TStdStream::Out ? STDOUT_FILENO : STDERR_FILENO; }
}  // namespace

std::vector<std::string> ProgramArguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

void WriteStd(TStdStream Stream, std::string_view Utf8) {
  const int Fd = Descriptor(Stream);
  while (!Utf8.empty()) {
    // write may take only part of the text, so the loop writes the rest; an error or a zero count
    // drops whatever is left without a report.
    const ssize_t N = write(Fd, Utf8.data(), Utf8.size());
    if (N <= 0) return;
    Utf8.remove_prefix(static_cast<std::size_t>(N));
  }
}

bool IsTerminal(TStdStream Stream) { return isatty(Descriptor(Stream)) == 1; }

bool ColourTerminal(TStdStream Stream) {
  const char* Term = std::getenv("TERM");
  return IsTerminal(Stream) && std::getenv("NO_COLOR") == nullptr && Term && std::string_view(Term) != "dumb";
}

std::vector<std::string> ExpandWildcards(const std::string& Argument) { return {Argument}; }

std::string UserCacheDir() {
  const char* Xdg = std::getenv("XDG_CACHE_HOME");
  // XDG's base directory rules say a relative value is to be ignored.
  if (Xdg && Xdg[0] == '/') return std::string(Xdg) + "/";
  const char* Home = std::getenv("HOME");
  if (Home && Home[0] == '/') return std::string(Home) + "/.cache/";
  // When neither XDG_CACHE_HOME nor HOME is an absolute path, the empty string is returned.
  return {};
}

bool StartedOwnConsole() { return false; }

void WaitForKey() { std::getchar(); }
