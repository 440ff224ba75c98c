// TFileStream over a POSIX file descriptor.
#include "Classes.h"

#include "Exceptions.h"
#include "FileNames.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Why a path that is not a regular file cannot be read as a picture or a data file.
std::string NotRegularReason(mode_t Mode) {
  if (S_ISDIR(Mode)) return "这是一个文件夹，不是普通文件";
  if (S_ISFIFO(Mode)) return "这是一个管道，不是普通文件";
  if (S_ISSOCK(Mode)) return "这是一个套接字，不是普通文件";
  if (S_ISCHR(Mode) || S_ISBLK(Mode)) return "这是一个设备，不是普通文件";
  return "不是普通文件";
}
}  // namespace

TFileStream::TFileStream(const std::string& FileName, unsigned Mode) : FFileName(FileName) {
  // O_NONBLOCK keeps the open itself from waiting: a pipe without a writer would hold a
  // reader forever. It is cleared again once the file is known to be one that can be read.
  int Flags = O_CLOEXEC | O_NONBLOCK;
  const bool Create = (Mode & 0xFF00) == fmCreate;
  const bool Reading = !Create && (Mode & 0x3) != fmOpenWrite;
  if (Create) {
    Flags |= O_RDWR | O_CREAT | O_TRUNC;
  } else {
    switch (Mode & 0x3) {
      case fmOpenWrite: Flags |= O_WRONLY; break;
      case fmOpenReadWrite: Flags |= O_RDWR; break;
      default: Flags |= O_RDONLY; break;
    }
  }
  FHandle = ::open(FileName.c_str(), Flags, 0666);
  if (FHandle < 0) {
    const int Err = errno;
    if (Create) throw EFCreateError(ExpandFileName(FileName), Err);
    struct stat St {};
    // A socket cannot be opened at all (ENXIO); say what it is rather than "No such device".
    if (Reading && ::stat(FileName.c_str(), &St) == 0 && !S_ISREG(St.st_mode))
      throw EFOpenError(ExpandFileName(FileName), NotRegularReason(St.st_mode));
    throw EFOpenError(ExpandFileName(FileName), Err);
  }
  const auto Fail = [&](auto&& Error) {
    ::close(FHandle);
    FHandle = -1;
    throw Error;
  };
  if (Reading) {
    struct stat St {};
    if (::fstat(FHandle, &St) != 0) {
      const int Err = errno;
      Fail(EFOpenError(ExpandFileName(FileName), Err));
    }
    if (!S_ISREG(St.st_mode)) Fail(EFOpenError(ExpandFileName(FileName), NotRegularReason(St.st_mode)));
  }
  if (::fcntl(FHandle, F_SETFL, ::fcntl(FHandle, F_GETFL) & ~O_NONBLOCK) != 0) {
    const int Err = errno;
    if (Create) Fail(EFCreateError(ExpandFileName(FileName), Err));
    Fail(EFOpenError(ExpandFileName(FileName), Err));
  }
  if (Create || (Mode & 0xF0) == fmShareExclusive) {
    if (::flock(FHandle, LOCK_EX | LOCK_NB) != 0) {
      const int Err = errno;
      if (Create) Fail(EFCreateError(ExpandFileName(FileName), Err));
      Fail(EFOpenError(ExpandFileName(FileName), Err));
    }
  }
}

TFileStream::~TFileStream() {
  if (FHandle >= 0) ::close(FHandle);
}

std::int64_t TFileStream::Read(void* Buffer, std::int64_t Count) {
  auto* P = static_cast<std::uint8_t*>(Buffer);
  std::int64_t Done = 0;
  while (Done < Count) {
    const ssize_t N = ::read(FHandle, P + Done, static_cast<std::size_t>(Count - Done));
    if (N < 0 && errno == EINTR) continue;
    if (N <= 0) break;
    Done += N;
  }
  return Done;
}

std::int64_t TFileStream::Write(const void* Buffer, std::int64_t Count) {
  const auto* P = static_cast<const std::uint8_t*>(Buffer);
  std::int64_t Done = 0;
  FWriteErrno = 0;
  while (Done < Count) {
    const ssize_t N = ::write(FHandle, P + Done, static_cast<std::size_t>(Count - Done));
    if (N < 0 && errno == EINTR) continue;
    if (N < 0) FWriteErrno = errno;
    if (N <= 0) break;
    Done += N;
  }
  return Done;
}

void TFileStream::RaiseWriteError() const { throw EWriteError(ExpandFileName(FFileName), FWriteErrno); }

std::int64_t TFileStream::Seek(std::int64_t Offset, TSeekOrigin Origin) {
  const int Whence = Origin == soBeginning ? SEEK_SET : Origin == soCurrent ? SEEK_CUR : SEEK_END;
  return ::lseek(FHandle, Offset, Whence);
}

void TFileStream::Flush() {
  if (::fsync(FHandle) != 0) {
    const int Err = errno;
    throw EWriteError(ExpandFileName(FFileName), Err);
  }
}
