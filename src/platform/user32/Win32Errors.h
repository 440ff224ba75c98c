#pragma once
// Failures of the system's calls as the toolkit raises them.
#include <string>

// Raises Exception(What + ". " + the system's reason for the last failure of this thread
// (GetLastError)), as a failed creation of a window, a font or an image list is reported.
[[noreturn]] void RaiseLastError(const std::string& What);
