#include "Win32Errors.h"

#include "Exceptions.h"

#include "WinApi.h"

void RaiseLastError(const std::string& What) {
  const DWORD Code = GetLastError();
  // A call that failed without saying why still gets a reason the user can report.
  throw Exception(What + ". " + SysErrorMessage(static_cast<int>(Code ? Code : ERROR_NOT_ENOUGH_MEMORY)));
}
