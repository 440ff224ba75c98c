#pragma once
// Test helpers that only Windows has.
#include <string>

// The system's ANSI code page (936 under a Chinese locale, 1252 under an English one).
unsigned AnsiCodePage();
// The short 8.3 form of an existing path (UTF-8 in, UTF-8 out); "" when the system has none.
std::string ShortPathName(const std::string& Utf8);
// Text of a GetLastError code as the system words it.
std::string SystemErrorText(unsigned long Code);
