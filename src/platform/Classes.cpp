/*
 * Gives every stream the same helpers: Size, ReadBuffer, WriteBuffer and CopyFrom rest only on the
 * virtual Read, Write and Seek. TBufferedFileStream holds pending bytes in FBuffer, with FUsed
 * counting them, and flushes them before any read or any seek that moves the position, so the file
 * and the reported position agree. TCustomMemoryStream reads FData from FPosition and takes no
 * writes. Its SaveToFile writes FData to a temporary file named per process and per call, then
 * renames it over the target, and removes the temporary on every failure.
 */
#include "Classes.h"

#include "Exceptions.h"
#include "SysUtils.h"

#include <algorithm>
#include <atomic>
#include <utility>

// Seeks to the end and then back to the position read first, so the caller's position is kept; a
// 100-byte file gives 100 from any position.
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

// Count 0 rewinds Source and copies all of it, whatever its position was. The block is at most 64
// KiB and never larger than Count, so 100 KiB copies as 64 KiB then 36 KiB; a short Source raises
// EReadError through ReadBuffer.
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

TBufferedFileStream::TBufferedFileStream(const std::string& FileName, unsigned Mode, std::size_t BufferSize)
    : TFileStream(FileName, Mode), FBuffer(std::max<std::size_t>(BufferSize, 1)) {}

TBufferedFileStream::~TBufferedFileStream() {
  try {
    FlushBuffer();
  } catch (const EWriteError&) {
    // Nobody is left to tell; writers that care call FlushBuffer themselves.
  }
}

// FUsed is cleared before the write, so a failed flush drops those bytes instead of retrying them
// on the next flush or in the destructor.
void TBufferedFileStream::FlushBuffer() {
  const std::size_t Used = std::exchange(FUsed, 0);
  if (Used > 0 &&
      TFileStream::Write(FBuffer.data(), static_cast<std::int64_t>(Used)) != static_cast<std::int64_t>(Used))
    RaiseWriteError();
}

// Pending writes reach the file first, so the read starts after them.
std::int64_t TBufferedFileStream::Read(void* Buffer, std::int64_t Count) {
  FlushBuffer();
  return TFileStream::Read(Buffer, Count);
}

// With a 64 KiB buffer, a 100-byte write is only copied in; one that would overflow flushes first;
// one of the buffer's size or more then goes straight to the file, after the flushed bytes, so
// order is kept.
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
  // A bare position query needs no flush: the file's position plus the held bytes, e.g. 1000
  // written and 20 buffered gives 1020.
  if (Origin == soCurrent && Offset == 0) return TFileStream::Seek(0, soCurrent) + static_cast<std::int64_t>(FUsed);
  FlushBuffer();
  return TFileStream::Seek(Offset, Origin);
}

std::int64_t TCustomMemoryStream::Read(void* Buffer, std::int64_t Count) {
  const auto Size = static_cast<std::int64_t>(FData.size());
  // The bytes left after FPosition, capped by Count and never negative: 10 bytes at position 8
  // with Count 5 give 2; at or past the end, or with a negative Count, 0.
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
  // Positions below 0 become 0; one past the end is kept, and Read returns 0 there.
  FPosition = std::max<std::int64_t>(Base + Offset, 0);
  return FPosition;
}

namespace {
// False for a size mismatch before any byte is read, and for any stream error raised by the open
// or the read.
bool HoldsBytes(const std::string& FileName, const std::vector<std::uint8_t>& Bytes) {
  try {
    TFileStream File(FileName, fmOpenRead | fmShareDenyNone);
    if (File.Size() != static_cast<std::int64_t>(Bytes.size())) return false;
    std::vector<std::uint8_t> Held(Bytes.size());
    File.ReadBuffer(Held.data(), static_cast<std::int64_t>(Held.size()));
    return Held == Bytes;
  } catch (const EStreamError&) {
    return false;
  }
}
}  // namespace

bool TCustomMemoryStream::SaveToFileUnlessHeld(const std::string& FileName, bool Executable) {
  // A matching file is skipped only when, for Executable, it is also executable; otherwise the
  // whole save runs.
  if (HoldsBytes(FileName, FData) && (!Executable || FileIsExecutable(FileName))) return false;
  SaveToFile(FileName, Executable);
  return true;
}

void TCustomMemoryStream::SaveToFile(const std::string& FileName, bool Executable) {
  // Unique per process and call, so that two copies of the program starting in one folder
  // never write into each other's temporary file.
  static std::atomic<unsigned> Serial{0};
  const std::string Temporary =
      FileName + "." + std::to_string(CurrentProcessId()) + "-" + std::to_string(++Serial) + ".tmp";
  try {
    {
      // The scope closes the temporary before it is made executable and renamed.
      TFileStream File(Temporary, fmCreate);
      File.WriteBuffer(FData.data(), static_cast<std::int64_t>(FData.size()));
    }
    if (Executable && !SetExecutable(Temporary)) {
      const int Err = GetLastOSError();
      throw EFCreateError(ExpandFileName(FileName), Err);
    }
    try {
      RenameFile(Temporary, FileName);
    } catch (const EOSError&) {
      // Windows replaces no program file that is running: gzip.exe of another copy of this
      // program, say. Holding the very bytes asked for, it may stay.
      if (!HoldsBytes(FileName, FData)) throw;
      DeleteFile(Temporary);
    }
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
