#pragma once
// Our strings are UTF-8; Windows' W functions take UTF-16. Every name crosses here.
#include <string>
#include <string_view>

// Malformed UTF-8 becomes U+FFFD, which names no file.
std::wstring WideOf(std::string_view Utf8);
std::string Utf8Of(std::wstring_view Wide);
// A path the system gave, with '/' as the separator, as our file-name functions expect.
std::string PathOf(std::wstring_view Wide);
