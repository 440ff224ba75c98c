#include "Classes.h"

#include "Exceptions.h"
#include "SysUtils.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <utility>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

std::int64_t TStream::Size() {
  const std::int64_t Here = Seek(0, soCurrent);
  const std::int64_t End = Seek(0, soEnd);
  Seek(Here, soBeginning);
  return End;
}

void TStream::ReadBuffer(void* Buffer, std::int64_t Count) {
  if (Count != 0 && Read(Buffer, Count) != Count) throw EReadError();
}

void TStream::WriteBuffer(const void* Buffer, std::int64_t Count) {
  if (Count != 0 && Write(Buffer, Count) != Count) RaiseWriteError();
}

void TStream::RaiseWriteError() const { throw EWriteError(); }

std::int64_t TStream::CopyFrom(TStream& Source, std::int64_t Count) {
  if (Count == 0) {
    Source.SetPosition(0);
    Count = Source.Size();
  }
  std::vector<std::uint8_t> Block(static_cast<std::size_t>(std::min<std::int64_t>(Count, 64 * 1024)));
  std::int64_t Left = Count;
  while (Left > 0) {
    const std::int64_t N = std::min<std::int64_t>(Left, static_cast<std::int64_t>(Block.size()));
    Source.ReadBuffer(Block.data(), N);
    WriteBuffer(Block.data(), N);
    Left -= N;
  }
  return Count;
}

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

TBufferedFileStream::TBufferedFileStream(const std::string& FileName, unsigned Mode, std::size_t BufferSize)
    : TFileStream(FileName, Mode), FBuffer(std::max<std::size_t>(BufferSize, 1)) {}

TBufferedFileStream::~TBufferedFileStream() {
  try {
    FlushBuffer();
  } catch (const EWriteError&) {
    // Nobody is left to tell; writers that care call FlushBuffer themselves.
  }
}

void TBufferedFileStream::FlushBuffer() {
  const std::size_t Used = std::exchange(FUsed, 0);
  if (Used > 0 && TFileStream::Write(FBuffer.data(), static_cast<std::int64_t>(Used)) != static_cast<std::int64_t>(Used))
    RaiseWriteError();
}

std::int64_t TBufferedFileStream::Read(void* Buffer, std::int64_t Count) {
  FlushBuffer();
  return TFileStream::Read(Buffer, Count);
}

std::int64_t TBufferedFileStream::Write(const void* Buffer, std::int64_t Count) {
  if (Count <= 0) return 0;
  const auto N = static_cast<std::size_t>(Count);
  if (FUsed + N > FBuffer.size()) FlushBuffer();
  if (N >= FBuffer.size()) return TFileStream::Write(Buffer, Count);
  std::copy_n(static_cast<const std::uint8_t*>(Buffer), N, FBuffer.data() + FUsed);
  FUsed += N;
  return Count;
}

std::int64_t TBufferedFileStream::Seek(std::int64_t Offset, TSeekOrigin Origin) {
  if (Origin == soCurrent && Offset == 0) return TFileStream::Seek(0, soCurrent) + static_cast<std::int64_t>(FUsed);
  FlushBuffer();
  return TFileStream::Seek(Offset, Origin);
}

std::int64_t TCustomMemoryStream::Read(void* Buffer, std::int64_t Count) {
  const auto Size = static_cast<std::int64_t>(FData.size());
  const std::int64_t N = std::clamp<std::int64_t>(Size - FPosition, 0, std::max<std::int64_t>(Count, 0));
  if (N > 0) std::copy_n(FData.data() + FPosition, N, static_cast<std::uint8_t*>(Buffer));
  FPosition += N;
  return N;
}

std::int64_t TCustomMemoryStream::Write(const void*, std::int64_t) { return 0; }

std::int64_t TCustomMemoryStream::Seek(std::int64_t Offset, TSeekOrigin Origin) {
  const std::int64_t Base = Origin == soBeginning ? 0
                            : Origin == soCurrent ? FPosition
                                                  : static_cast<std::int64_t>(FData.size());
  FPosition = std::max<std::int64_t>(Base + Offset, 0);
  return FPosition;
}

void TCustomMemoryStream::SaveToFile(const std::string& FileName, bool Executable) {
  // Unique per process and call, so that two copies of the program starting in one folder
  // never write into each other's temporary file.
  static std::atomic<unsigned> Serial{0};
  const std::string Temporary =
      FileName + "." + std::to_string(::getpid()) + "-" + std::to_string(++Serial) + ".tmp";
  try {
    {
      TFileStream File(Temporary, fmCreate);
      File.WriteBuffer(FData.data(), static_cast<std::int64_t>(FData.size()));
    }
    if (Executable && !SetExecutable(Temporary)) {
      const int Err = errno;
      throw EFCreateError(ExpandFileName(FileName), Err);
    }
    RenameFile(Temporary, FileName);
  } catch (const EFCreateError& E) {
    DeleteFile(Temporary);
    throw EFCreateError(ExpandFileName(FileName), E.ErrorCode());
  } catch (const EWriteError& E) {
    DeleteFile(Temporary);
    throw EWriteError(ExpandFileName(FileName), E.ErrorCode());
  } catch (...) {
    DeleteFile(Temporary);
    throw;
  }
}

TResourceStream::TResourceStream(const std::string& ResName, const std::string& ResType) {
  if (UpperCase(ResType) != "FILE") throw EResNotFound(ResName);
  QFile Resource(QString::fromStdString(":/FILE/" + UpperCase(ResName)));
  if (ResName.empty() || ResName.find('/') != std::string::npos || !Resource.open(QIODevice::ReadOnly))
    throw EResNotFound(ResName);
  const QByteArray Bytes = Resource.readAll();
  FData.assign(Bytes.begin(), Bytes.end());
}
