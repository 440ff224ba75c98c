#pragma once
// What a console program needs of the system: its arguments in UTF-8, text on the standard
// streams, wildcards, the user's cache folder and how it was started. Each system backend
// implements it (posix/Console.cpp, win32/Console.cpp).
#include <string>
#include <string_view>
#include <vector>

enum class TStdStream { Out, Err };

// The program's arguments in UTF-8, the program's name first. On Linux argv as it is; on
// Windows from the UTF-16 command line (argc and argv, in the ANSI code page, are ignored).
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Writes UTF-8 text to standard output or error: through WriteConsoleW to a Windows console,
// as UTF-8 bytes to a file or a pipe. A failed write is ignored (nobody left to tell).
void WriteStd(TStdStream Stream, std::string_view Utf8);

// True when the stream is a terminal (a console on Windows).
bool IsTerminal(TStdStream Stream);
// True when the stream is a terminal that shows ANSI colour sequences (never on Windows).
bool ColourTerminal(TStdStream Stream);

// The files a command-line argument names. On Windows a '*' or '?' in its last part is
// expanded here (cmd.exe leaves that to the program), in name order, folders left out; a
// pattern that matches nothing stays as it is, to be refused by name; '\' becomes '/'. On
// Linux the shell has expanded it already: the argument as it is.
std::vector<std::string> ExpandWildcards(const std::string& Argument);

// The user's cache folder for the program's working files, ending in '/': $XDG_CACHE_HOME or
// ~/.cache on Linux, %LOCALAPPDATA% on Windows; empty when the system names none.
std::string UserCacheDir();

// True when the program has its console to itself: on Windows started from Explorer (a double
// click, or files dropped onto it), whose console closes when it ends: alone in its console,
// with the console as its input and output. Never on Linux.
bool StartedOwnConsole();
// Waits for a key press on the console.
void WaitForKey();
