// Our stand-in for gzip.exe and zip.exe in the tests, the same on Linux and Windows. A copy of
// this program does what the script beside it (its own file name + ".fake") says, one action a
// line, in order; N counts the arguments from 1:
//   out TEXT                  TEXT and a line break on stdout
//   err TEXT                  the same on stderr
//   copy N SUFFIX SOURCE      copies SOURCE to argument N + SUFFIX ("-": none); the argument is
//                             taken as an ANSI program takes it, so a name the code page cannot
//                             write fails as it would for gzip
//   garbage N SUFFIX COUNT    writes COUNT bytes of garbage to argument N + SUFFIX
//   args FILE                 records the arguments in FILE, one a line, in UTF-8
//   sleep MILLISECONDS
//   wait                      reads stdin to its end
//   hold FILE                 locks FILE, prints "held", and keeps it until stdin ends
//   exit N                    ends with status N (after the last line: 0)
// Names in the script are UTF-8. A failed action ends the program with status 99.
#include "FakeToolSystem.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {
fs::path FromUtf8(const std::string& S) { return fs::path(std::u8string(S.begin(), S.end())); }

[[noreturn]] void Fail(const std::string& Why) {
  std::cerr << "fake_tool: " << Why << std::endl;
  std::exit(99);
}

// Argument N as the C runtime gave it to main, in the system's code page.
fs::path NativeArgument(int Argc, char** Argv, int N, const std::string& Suffix) {
  if (N < 1 || N >= Argc) Fail("no argument " + std::to_string(N));
  return NativeArgumentPath(std::string(Argv[N]) + (Suffix == "-" ? "" : Suffix));
}

void ReadStdinToEnd() {
  char Buffer[256];
  while (std::fread(Buffer, 1, sizeof Buffer, stdin) > 0) {
  }
}
}  // namespace

int main(int Argc, char** Argv) {
  fs::path Script = OwnPath();
  Script += ".fake";
  std::ifstream In(Script);
  if (!In) Fail("no script " + Script.string());
  std::string Line;
  while (std::getline(In, Line)) {
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    std::istringstream Words(Line);
    std::string Action;
    Words >> Action;
    std::string Rest;
    std::getline(Words >> std::ws, Rest);
    if (Action.empty()) {
      continue;
    } else if (Action == "out") {
      std::cout << Rest << std::endl;
    } else if (Action == "err") {
      std::cerr << Rest << std::endl;
    } else if (Action == "copy" || Action == "garbage") {
      std::istringstream R(Rest);
      int N = 0;
      std::string Suffix, What;
      R >> N >> Suffix;
      std::getline(R >> std::ws, What);
      const fs::path Target = NativeArgument(Argc, Argv, N, Suffix);
      if (Action == "copy") {
        std::error_code Ec;
        if (!fs::copy_file(FromUtf8(What), Target, fs::copy_options::overwrite_existing, Ec))
          Fail("cannot copy to " + Target.string() + ": " + Ec.message());
      } else {
        std::ofstream Out(Target, std::ios::binary | std::ios::trunc);
        std::uint32_t X = 12345;
        for (long I = std::stol(What); I > 0; --I) {
          X = X * 1103515245u + 12345u;
          Out.put(static_cast<char>(X >> 24));
        }
        if (!Out) Fail("cannot write " + Target.string());
      }
    } else if (Action == "args") {
      std::ofstream Out(FromUtf8(Rest), std::ios::binary | std::ios::trunc);
      for (const std::string& A : Utf8Arguments(Argc, Argv)) Out << A << '\n';
      if (!Out) Fail("cannot write " + Rest);
    } else if (Action == "sleep") {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::stol(Rest)));
    } else if (Action == "wait") {
      ReadStdinToEnd();
    } else if (Action == "hold") {
      if (!HoldLock(FromUtf8(Rest))) Fail("cannot lock " + Rest);
      std::cout << "held" << std::endl;
      ReadStdinToEnd();
    } else if (Action == "exit") {
      std::cout.flush();
      return std::stoi(Rest);
    } else {
      Fail("unknown action " + Action);
    }
  }
  return 0;
}
