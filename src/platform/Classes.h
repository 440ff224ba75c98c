#pragma once
// Streams in the manner of the VCL's: a file stream over the system's files (the system
// backend implements it), a read-only memory stream over an embedded data file or bytes in
// memory, and the block helpers that raise instead of returning short counts.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum TSeekOrigin { soBeginning = 0, soCurrent = 1, soEnd = 2 };

class TStream {
public:
  virtual ~TStream() = default;
  TStream() = default;
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;

  // Raw transfer: the number of bytes moved, which may be short.
  virtual std::int64_t Read(void* Buffer, std::int64_t Count) = 0;
  virtual std::int64_t Write(const void* Buffer, std::int64_t Count) = 0;
  virtual std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) = 0;

  std::int64_t Position() { return Seek(0, soCurrent); }
  void SetPosition(std::int64_t Pos) { Seek(Pos, soBeginning); }
  std::int64_t Size();

  // All or nothing: EReadError / EWriteError when the count is not met.
  void ReadBuffer(void* Buffer, std::int64_t Count);
  void WriteBuffer(const void* Buffer, std::int64_t Count);

  // Copies Count bytes from Source's position (Count 0: the whole of Source from its start),
  // in blocks; returns the number copied.
  std::int64_t CopyFrom(TStream& Source, std::int64_t Count);

protected:
  // Raised for a write not taken whole; a stream over a file names it and the reason.
  [[noreturn]] virtual void RaiseWriteError() const;
};

// Open modes, combinable with one share mode.
enum : unsigned {
  fmOpenRead = 0x0000,
  fmOpenWrite = 0x0001,
  fmOpenReadWrite = 0x0002,
  fmShareExclusive = 0x0010,
  fmShareDenyNone = 0x0040,
  fmCreate = 0xFF00,  // create or truncate, read and write
};

class TFileStream : public TStream {
public:
  // Raises EFCreateError (fmCreate) or EFOpenError with the full path and the system's reason.
  // fmCreate and fmShareExclusive hold the file for this stream alone without waiting (an
  // exclusive flock; on Windows no sharing), so a second such open fails at once, its
  // ErrorCode satisfying IsSharingViolation. Reading is refused for anything but a regular
  // file (a folder, a pipe, a device, a socket), so no open blocks.
  TFileStream(const std::string& FileName, unsigned Mode);
  ~TFileStream() override;

  std::int64_t Read(void* Buffer, std::int64_t Count) override;
  std::int64_t Write(const void* Buffer, std::int64_t Count) override;
  std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;

  const std::string& FileName() const { return FFileName; }
  // Pushes the written bytes to the disk (fsync); raises EWriteError on failure.
  void Flush();

protected:
  [[noreturn]] void RaiseWriteError() const override;

private:
  std::string FFileName;
  std::intptr_t FHandle = -1;  // a descriptor, or a Windows handle
  int FWriteErrno = 0;         // the system's code for the last write that it refused
};

// A file stream that gathers small writes in memory and hands them to the system in large
// blocks. FlushBuffer raises EWriteError when the system does not take them whole; call it
// before the file is complete, since the destructor can only drop such an error.
class TBufferedFileStream : public TFileStream {
public:
  TBufferedFileStream(const std::string& FileName, unsigned Mode, std::size_t BufferSize = 64 * 1024);
  ~TBufferedFileStream() override;

  std::int64_t Read(void* Buffer, std::int64_t Count) override;
  std::int64_t Write(const void* Buffer, std::int64_t Count) override;
  std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;
  void FlushBuffer();

private:
  std::vector<std::uint8_t> FBuffer;
  std::size_t FUsed = 0;
};

// A read-only stream over bytes held in memory.
class TCustomMemoryStream : public TStream {
public:
  std::int64_t Read(void* Buffer, std::int64_t Count) override;
  std::int64_t Write(const void* Buffer, std::int64_t Count) override;  // always 0: read-only
  std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;

  const std::uint8_t* Memory() const { return FData.data(); }
  // Writes the whole stream to FileName, replacing an existing file completely. The bytes go
  // to a temporary file beside it, which is renamed over FileName only once complete (and,
  // for Executable, made executable): a running program is never rewritten in place, and a
  // failed write leaves the old file as it was and no temporary behind. Errors name FileName.
  // Where the system refuses to replace the file (Windows, for a program that is running), a
  // file that already holds exactly these bytes is left as it is, and that is success.
  void SaveToFile(const std::string& FileName, bool Executable = false);
  // SaveToFile, unless FileName already holds exactly these bytes (and, where Executable, may be
  // run as it is): such a file is left untouched, neither written nor renamed. True when the
  // file was written.
  bool SaveToFileUnlessHeld(const std::string& FileName, bool Executable = false);

protected:
  std::vector<std::uint8_t> FData;
  std::int64_t FPosition = 0;
};

// A read-only stream over bytes handed over whole, such as a picture received in memory.
class TBytesStream : public TCustomMemoryStream {
public:
  explicit TBytesStream(std::vector<std::uint8_t> Bytes) { FData = std::move(Bytes); }
};

// Where the system backend keeps the embedded data file Name: the one lookup of those files,
// which TResourceStream and the tests use. The files are stored under upper-case names, so the
// case of a-z does not matter ("Supk" finds SUPK); other characters are kept, so such a name
// simply finds nothing. "" for a name that can name no file: an empty one or one holding a path
// separator, and on Windows one holding anything but ASCII or starting with '#' (a number
// there). Over Qt's resource system (posix backend) the path is ":/FILE/<NAME>"; as a Windows
// resource (win32 backend) it is the resource's name, "<NAME>", of type "FILE".
std::string EmbeddedFilePath(std::string_view Name);

// An embedded data file, found by EmbeddedFilePath.
// Type is the resource type; only "file" (any case) is stored. Raises EResNotFound.
class TResourceStream : public TCustomMemoryStream {
public:
  TResourceStream(const std::string& ResName, const std::string& ResType);
};
