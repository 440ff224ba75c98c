#pragma once
// File-name functions in the manner of the VCL's SysUtils: they work on the names alone and
// ask the system for nothing but the current directory (ExpandFileName). Paths use '/' as the
// directory separator; names are UTF-8, as on disk.
#include <string>
#include <string_view>

// The directory part, with its trailing separator ("" when there is none).
std::string ExtractFilePath(std::string_view FileName);
// What follows the last '/' (or ':', the drive separator of Windows paths).
std::string ExtractFileName(std::string_view FileName);
// From the last '.' of the file-name part, dot included; "" when there is none.
std::string ExtractFileExt(std::string_view FileName);
// Replaces the extension (an empty Extension removes it).
std::string ChangeFileExt(std::string_view FileName, std::string_view Extension);
// An absolute, '.'-free path against the current directory; the name itself is not resolved.
std::string ExpandFileName(std::string_view FileName);

// Only the ASCII letters change, whatever the locale.
std::string UpperCase(std::string_view S);
// Every occurrence of From removed or replaced, case-sensitive.
std::string StringReplaceAll(std::string_view S, std::string_view From, std::string_view To);
