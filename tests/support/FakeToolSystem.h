#pragma once
// What the stand-in program asks of its system (posix/ or win32/FakeToolSystem.cpp).
#include <filesystem>
#include <string>
#include <vector>

// The program file that is running, whatever name it was started by.
std::filesystem::path OwnPath();
// The arguments after the program's name, in UTF-8, as the system passed them (on Windows
// from the wide command line, not the ANSI code page's copy).
std::vector<std::string> Utf8Arguments(int Argc, char** Argv);
// An argument as the C runtime gave it to main, in the system's ANSI code page on Windows, as
// a path: what an ANSI program such as gzip opens when it is given that argument.
std::filesystem::path NativeArgumentPath(const std::string& Argument);
// Takes an exclusive lock on File, kept until the program ends; false when it is held elsewhere.
bool HoldLock(const std::filesystem::path& File);
