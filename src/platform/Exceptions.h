#pragma once
// The platform's errors. Each carries the text that the error box shows; the application's
// default exception handler (TApplication) displays Message() as it stands.
#include <exception>
#include <string>

class Exception : public std::exception {
public:
  explicit Exception(std::string Message) : FMessage(std::move(Message)) {}
  const char* what() const noexcept override { return FMessage.c_str(); }
  const std::string& Message() const noexcept { return FMessage; }

private:
  std::string FMessage;
};

class EStreamError : public Exception {
public:
  explicit EStreamError(std::string Message, int ErrorCode = 0)
      : Exception(std::move(Message)), FErrorCode(ErrorCode) {}
  // The system's error code behind the error where it gave one (errno; GetLastError on
  // Windows), else 0; lets a caller tell a held lock (IsSharingViolation) from a missing
  // folder, and re-raise an error under another file's name.
  int ErrorCode() const noexcept { return FErrorCode; }

private:
  int FErrorCode;
};

// "Cannot create file "%s". %s": full path and the system's reason.
class EFCreateError : public EStreamError {
public:
  EFCreateError(const std::string& FileName, int Errno);
};

// "Cannot open file "%s". %s"
class EFOpenError : public EStreamError {
public:
  EFOpenError(const std::string& FileName, int Errno);
  // A reason of the program's own, such as a path that is not a regular file.
  EFOpenError(const std::string& FileName, const std::string& Reason);
};

// "Stream write error": a write that did not take all its bytes. Where the file is known, the
// next line names it and the system's reason (a full disk: "No space left on device").
class EWriteError : public EStreamError {
public:
  EWriteError() : EStreamError("Stream write error") {}
  EWriteError(const std::string& FileName, int Errno);
};

// "Stream read error": a read that did not deliver all the bytes asked for.
class EReadError : public EStreamError {
public:
  EReadError() : EStreamError("Stream read error") {}
};

// "Resource %s not found" with the name as the caller spelt it.
class EResNotFound : public Exception {
public:
  explicit EResNotFound(const std::string& Name) : Exception("Resource " + Name + " not found") {}
};

// A picture that its picture object cannot read.
class EInvalidGraphic : public Exception {
  using Exception::Exception;
};

// An external program that could not start, failed, or did not end in time.
class EProgramError : public Exception {
  using Exception::Exception;
};

// An operating-system call that failed where the run cannot go on (rename, copy).
class EOSError : public Exception {
  using Exception::Exception;
};

// The system's text for an error code (errno, as strerror gives it; on Windows a GetLastError
// code, as FormatMessage gives it).
std::string SysErrorMessage(int Errno);
