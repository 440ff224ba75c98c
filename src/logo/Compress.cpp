#include "Compress.h"

#include "Exceptions.h"
#include "Process.h"
#include "SysUtils.h"
#include "Trace.h"
#include "WholeInflate.h"

#include <zlib.h>

#include <algorithm>
#include <new>
#include <vector>

namespace {
constexpr std::size_t kBlockSize = 64 * 1024;

[[noreturn]] void RefuseFrame(const std::string& Compressed, const std::string& What) {
  throw EProgramError("gzip 留下的压缩文件 \"" + ExpandFileName(Compressed) + "\" 不可用：" + What);
}

// Fills Buffer from Stream as far as it goes; fewer bytes than asked only at its end.
std::size_t ReadBlock(TStream& Stream, std::uint8_t* Buffer, std::size_t Count) {
  std::size_t Got = 0;
  while (Got < Count) {
    const std::int64_t N = Stream.Read(Buffer + Got, static_cast<std::int64_t>(Count - Got));
    if (N <= 0) break;
    Got += static_cast<std::size_t>(N);
  }
  return Got;
}

class TGzipInflater {
public:
  TGzipInflater() {
    // 16 + MAX_WBITS: a gzip header and trailer only, whose CRC-32 and ISIZE zlib checks.
    if (inflateInit2(&FStream, 16 + MAX_WBITS) != Z_OK) throw std::bad_alloc();
  }
  ~TGzipInflater() { inflateEnd(&FStream); }
  TGzipInflater(const TGzipInflater&) = delete;
  TGzipInflater& operator=(const TGzipInflater&) = delete;
  z_stream& operator*() { return FStream; }

private:
  z_stream FStream{};
};

// A good frame is proven in one call where both files fit in memory; whatever is wrong is left
// to the check block by block, which names it.
constexpr std::int64_t kWholeLimit = 16 * 1024 * 1024;

bool FrameIsRight(TStream& Compressed, const std::string& RawFramePath) {
  const std::int64_t Size = Compressed.Size();
  if (Size <= 0 || Size > kWholeLimit) return false;
  TFileStream Raw(RawFramePath, fmOpenRead);
  const std::int64_t RawSize = Raw.Size();
  if (RawSize <= 0 || RawSize > kWholeLimit) return false;
  std::vector<std::uint8_t> In(static_cast<std::size_t>(Size)), Expected(static_cast<std::size_t>(RawSize));
  Compressed.SetPosition(0);
  if (ReadBlock(Compressed, In.data(), In.size()) != In.size() ||
      ReadBlock(Raw, Expected.data(), Expected.size()) != Expected.size())
    return false;
  std::vector<std::uint8_t> Out(Expected.size());
  return InflateGzipMemberInto(In.data(), In.size(), Out.data(), Out.size()) && Out == Expected;
}

}  // namespace

// gzip's status says little: a frame it left must be one whole member of exactly the raw
// frame, or the logo image would carry a picture the phone cannot unpack or another one.
// A right frame is proven whole in memory (both files are a few hundred kilobytes); any other is
// read again in blocks side by side, so that nothing larger than a block is held to name its fault.
void CheckCompressedFrame(TStream& Compressed, const std::string& CompressedPath, const std::string& RawFramePath) {
  if (FrameIsRight(Compressed, RawFramePath)) {
    Compressed.SetPosition(0);
    return;
  }
  TFileStream Raw(RawFramePath, fmOpenRead);
  const std::int64_t RawSize = Raw.Size();
  std::vector<std::uint8_t> In(kBlockSize), Out(kBlockSize), Expected(kBlockSize);

  Compressed.SetPosition(0);
  std::size_t InCount = ReadBlock(Compressed, In.data(), In.size());
  if (InCount == 0) RefuseFrame(CompressedPath, "文件是空的");
  if (In[0] != 0x1F || (InCount > 1 && In[1] != 0x8B)) RefuseFrame(CompressedPath, "不是 gzip 格式");

  TGzipInflater Inflater;
  z_stream& Z = *Inflater;
  Z.next_in = In.data();
  Z.avail_in = static_cast<uInt>(InCount);
  bool InputAtEnd = false;
  std::int64_t Inflated = 0;
  for (;;) {
    if (Z.avail_in == 0 && !InputAtEnd) {
      InCount = ReadBlock(Compressed, In.data(), In.size());
      InputAtEnd = InCount == 0;
      Z.next_in = In.data();
      Z.avail_in = static_cast<uInt>(InCount);
    }
    Z.next_out = Out.data();
    Z.avail_out = static_cast<uInt>(Out.size());
    const int Rc = inflate(&Z, Z_NO_FLUSH);
    const std::size_t Produced = Out.size() - Z.avail_out;
    if (Produced > 0) {
      const std::size_t Got = ReadBlock(Raw, Expected.data(), Produced);
      const auto Differs =
          std::mismatch(Expected.begin(), Expected.begin() + static_cast<std::ptrdiff_t>(Got), Out.begin()).first;
      if (Differs != Expected.begin() + static_cast<std::ptrdiff_t>(Got))
        RefuseFrame(CompressedPath, "解压出的数据与原始帧不同（第 " +
                                        std::to_string(Inflated + (Differs - Expected.begin())) + " 字节起）");
      if (Got < Produced) RefuseFrame(CompressedPath, "解压出的数据比原始帧（" + std::to_string(RawSize) + " 字节）长");
      Inflated += static_cast<std::int64_t>(Produced);
    }
    if (Rc == Z_STREAM_END) break;
    if (Rc == Z_DATA_ERROR) RefuseFrame(CompressedPath, GzipDataErrorText(Z.msg));
    if (Rc == Z_MEM_ERROR) throw std::bad_alloc();
    if (Rc == Z_BUF_ERROR && InputAtEnd) RefuseFrame(CompressedPath, "文件不完整，gzip 成员在中途截断");
    if (Rc != Z_OK && Rc != Z_BUF_ERROR) RefuseFrame(CompressedPath, "zlib 无法解压（" + std::to_string(Rc) + "）");
  }
  if (Inflated != RawSize)
    RefuseFrame(CompressedPath,
                "解压出 " + std::to_string(Inflated) + " 字节，原始帧有 " + std::to_string(RawSize) + " 字节");

  // The logo image takes the whole file as the member, so nothing may follow it.
  std::uint8_t Next[2];
  std::size_t NextCount = 0;
  while (NextCount < 2 && Z.avail_in > 0) {
    Next[NextCount++] = *Z.next_in++;
    --Z.avail_in;
  }
  NextCount += ReadBlock(Compressed, Next + NextCount, 2 - NextCount);
  if (NextCount == 2 && Next[0] == 0x1F && Next[1] == 0x8B)
    RefuseFrame(CompressedPath, "第一个 gzip 成员之后还有第二个成员");
  if (NextCount > 0) RefuseFrame(CompressedPath, "gzip 成员之后还有多余的数据");
  Compressed.SetPosition(0);
}

std::string GzipDataErrorText(const char* ZlibMessage) {
  const std::string Msg = ZlibMessage ? ZlibMessage : "";
  if (Msg == "incorrect data check") return "CRC-32 校验值与解压出的数据不符";
  if (Msg == "incorrect length check") return "长度字段（ISIZE）与解压出的数据不符";
  if (Msg == "incorrect header check" || Msg == "unknown compression method" || Msg == "unknown header flags set")
    return "不是 gzip 格式（" + Msg + "）";
  return "压缩数据已损坏（zlib：" + Msg + "）";
}

std::string CompressedFramePath(const std::string& RawFramePath) { return RawFramePath + ".gz"; }

std::unique_ptr<TStartedProgram> StartGzip(const std::string& GzipProgram, const std::string& RawFramePath,
                                           std::chrono::milliseconds Timeout) {
  const std::string Compressed = CompressedFramePath(RawFramePath);
  // A frame of an earlier run must never stand in for this one, should gzip fail.
  if (!DeleteFile(Compressed)) {
    const int Err = GetLastOSError();
    if (FileExists(Compressed) || DirectoryExists(Compressed))
      throw EOSError("无法删除上次留下的压缩文件 \"" + ExpandFileName(Compressed) + "\"。" + SysErrorMessage(Err));
  }
  return std::make_unique<TStartedProgram>(GzipProgram, std::vector<std::string>{"-fkq9", RawFramePath}, Timeout);
}

std::unique_ptr<TFileStream> FinishGzip(TStartedProgram& Gzip, const std::string& RawFramePath) {
  Gzip.Wait();
  TraceStep("gzip ended");
  return std::make_unique<TFileStream>(CompressedFramePath(RawFramePath), fmOpenRead | fmShareExclusive);
}

std::unique_ptr<TFileStream> CompressFrame(const std::string& GzipProgram, const std::string& RawFramePath,
                                           std::chrono::milliseconds Timeout) {
  std::unique_ptr<TStartedProgram> Gzip = StartGzip(GzipProgram, RawFramePath, Timeout);
  std::unique_ptr<TFileStream> Stream = FinishGzip(*Gzip, RawFramePath);
  CheckCompressedFrame(*Stream, CompressedFramePath(RawFramePath), RawFramePath);
  return Stream;
}
