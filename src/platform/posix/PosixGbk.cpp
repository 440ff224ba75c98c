/*
 * Converts text between UTF-8 and code page 936 with iconv. Each call opens a fresh Converter,
 * which closes its handle when it is destroyed, and runs the input through a 256-byte buffer.
 * Input that iconv cannot convert is dropped one sequence at a time, sized by a lead-byte rule for
 * each direction, and conversion goes on after it.
 */
#include "Gbk.h"

#include "Exceptions.h"

#include <cerrno>
#include <iconv.h>

namespace {
class Converter {
public:
  Converter(const char* To, const char* From) : FHandle(iconv_open(To, From)) {
    // Only a C library without code page 936 gets here; the program cannot name its packages then.
    if (FHandle == reinterpret_cast<iconv_t>(-1))
      throw EOSError(std::string("无法在 ") + From + " 与 " + To + " 之间转换文字。" + SysErrorMessage(errno));
  }
  ~Converter() { iconv_close(FHandle); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts In; an input sequence that cannot be converted is skipped, SkipBytes(p) telling
  // how long it is.
  template <typename Skip>
  std::string Run(std::string_view In, Skip SkipBytes) {
    std::string Out;
    char Buffer[256];
    char* InPtr = const_cast<char*>(In.data());
    std::size_t InLeft = In.size();
    while (InLeft > 0) {
      char* OutPtr = Buffer;
      std::size_t OutLeft = sizeof Buffer;
      const std::size_t R = iconv(FHandle, &InPtr, &InLeft, &OutPtr, &OutLeft);
      Out.append(Buffer, static_cast<std::size_t>(OutPtr - Buffer));
      // E2BIG only means the buffer filled, and the loop goes round with it emptied. Any other
      // error skips the bad sequence (at most InLeft bytes, and never fewer than one, since both
      // rules return at least 1) and resets the converter's shift state.
      if (R == static_cast<std::size_t>(-1) && errno != E2BIG) {
        const std::size_t N = std::min(InLeft, SkipBytes(static_cast<unsigned char>(*InPtr)));
        InPtr += N;
        InLeft -= N;
        iconv(FHandle, nullptr, nullptr, nullptr, nullptr);
      }
    }
    return Out;
  }

private:
  iconv_t FHandle;
};

// Example: 0xE4 gives 3, while 0xC0 or 0xF8 gives 1, so a stray invalid byte is skipped on its
// own.
std::size_t Utf8SequenceLength(unsigned char Lead) {
  if (Lead >= 0xF0 && Lead <= 0xF7) return 4;
  if (Lead >= 0xE0) return Lead <= 0xEF ? 3 : 1;
  if (Lead >= 0xC2) return 2;
  return 1;
}
}  // namespace

std::string Utf8ToGbk(std::string_view Utf8) {
  Converter C("CP936", "UTF-8");
  return C.Run(Utf8, Utf8SequenceLength);
}

std::string GbkToUtf8(std::string_view Gbk) {
  Converter C("UTF-8", "CP936");
  return C.Run(Gbk, [](unsigned char Lead) -> std::size_t { return Lead >= 0x81 ? 2 : 1; });
}
