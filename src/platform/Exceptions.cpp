/*
 * Builds the stream errors' texts: the quoted file name, then the system's text for the error
 * number or a reason of the program's own. The number itself goes on to EStreamError.
 */
#include "Exceptions.h"

// SysErrorMessage, the system's text for an error number, comes from the system backend
// (posix/SysUtils.cpp).

EFCreateError::EFCreateError(const std::string& FileName, int Errno)
    : EStreamError("Cannot create file \"" + FileName + "\". " + SysErrorMessage(Errno), Errno) {}

EFOpenError::EFOpenError(const std::string& FileName, int Errno)
    : EStreamError("Cannot open file \"" + FileName + "\". " + SysErrorMessage(Errno), Errno) {}

EFOpenError::EFOpenError(const std::string& FileName, const std::string& Reason)
    : EStreamError("Cannot open file \"" + FileName + "\". " + Reason) {}

// An Errno of 0 leaves only the quoted name, with no system text after it.
EWriteError::EWriteError(const std::string& FileName, int Errno)
    : EStreamError("Stream write error\n\"" + FileName + "\"" + (Errno != 0 ? ". " + SysErrorMessage(Errno) : ""),
                   Errno) {}
