#pragma once
// What the system backends' RunProgram shares: the texts of its errors.
#include <chrono>
#include <string>
#include <string_view>

// The last few lines that a program printed, each after a "\r", for the error box; "" when it
// printed nothing.
std::string LastLines(std::string_view Output);

// Name is the program's file name; Printed what LastLines gave.
std::string CannotStartText(const std::string& Name, const std::string& Program, const std::string& Reason);
std::string TimedOutText(const std::string& Name, std::chrono::milliseconds Timeout, const std::string& Printed);
// Ended by a signal or, on Windows, by an exception (How names which).
std::string AbortedText(const std::string& Name, const std::string& How, const std::string& Printed);
std::string FailedText(const std::string& Name, long ExitCode, const std::string& Printed);
