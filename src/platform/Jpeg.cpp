#include "Jpeg.h"

#include "Classes.h"

#include <csetjmp>
#include <memory>
#include <new>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace {
// libjpeg's error exit must not return into the decoder. It jumps back to the step that was
// running (see the Step functions below), which reports the message number to its caller.
struct ErrorManager {
  jpeg_error_mgr Pub;  // first, so that libjpeg's pointer to it is a pointer to the whole
  std::jmp_buf Jump;
  int Code;
  // Reading the segments before the first scan: stray bytes here lie between segments.
  bool InHeader;
};

[[noreturn]] void ErrorExit(j_common_ptr Info) {
  auto* Error = reinterpret_cast<ErrorManager*>(Info->err);
  Error->Code = Info->err->msg_code;
  std::longjmp(Error->Jump, 1);
}

// libjpeg goes on after a warning, making up what it could not read. A warning that means
// picture data is missing or wrong ends the load like an error, with its own number; the
// warnings below that lose no pixel are let through.
//
// Refused (data missing or corrupt):
//   JWRN_JPEG_EOF          the file ends before the picture does; the rest would be grey
//   JWRN_HIT_MARKER        a scan stops at a marker before its data is complete
//   JWRN_HUFF_BAD_CODE     an impossible Huffman code: the scan's data is damaged
//   JWRN_ARITH_BAD_CODE    the same for arithmetic coding
//   JWRN_MUST_RESYNC       a restart marker is missing or out of order; whole intervals are lost
//   JWRN_BOGUS_PROGRESSION progressive scans that do not fit together; coefficients are missing
//   JWRN_NOT_SEQUENTIAL    a sequential scan header with impossible parameters
//   JWRN_EXTRANEOUS_DATA   after the first scan has begun: bytes before a marker that the scan
//                          did not use, so its data did not decode to its length (a damaged
//                          scan), or they stand before a restart marker inside the scan
//   any other warning      unknown to this list, so not known to be harmless
// Accepted (nothing of the picture is lost):
//   JWRN_EXTRANEOUS_DATA   while the segments before the first scan are read: stray bytes
//                          between segments, skipped whole
//   JWRN_JFIF_MAJOR        a JFIF version other than 1.x; the JFIF segment only carries the
//                          density and a thumbnail (an unknown minor version is not warned of)
//   JWRN_ADOBE_XFORM       an unknown Adobe colour transform code; libjpeg takes the usual
//                          YCbCr, as every reader does
//   JWRN_BOGUS_ICC         a bad ICC profile segment; the profile is not used
// JFIF extension oddities (bad thumbnail sizes, unknown extension types) are only trace
// messages, which never stop a load.
bool LosesData(const ErrorManager& Error) {
  switch (Error.Pub.msg_code) {
    case JWRN_EXTRANEOUS_DATA: return !Error.InHeader;
    case JWRN_JFIF_MAJOR:
    case JWRN_ADOBE_XFORM:
    case JWRN_BOGUS_ICC: return false;
    default: return true;
  }
}

void EmitMessage(j_common_ptr Info, int Level) {
  if (Level >= 0) return;  // trace messages
  if (LosesData(*reinterpret_cast<ErrorManager*>(Info->err))) ErrorExit(Info);
  ++Info->err->num_warnings;
}

void OutputMessage(j_common_ptr) {}  // nothing goes to stderr

// libjpeg's source over a TStream, read in blocks; the stream's end is libjpeg's end of file.
struct StreamSource {
  jpeg_source_mgr Pub;  // first, as above
  TStream* Stream;
  bool StartOfFile;
  JOCTET Buffer[64 * 1024];
};

void InitSource(j_decompress_ptr Info) { reinterpret_cast<StreamSource*>(Info->src)->StartOfFile = true; }

boolean FillInputBuffer(j_decompress_ptr Info) {
  auto* Source = reinterpret_cast<StreamSource*>(Info->src);
  std::int64_t Got;
  try {  // nothing may be thrown through libjpeg
    Got = Source->Stream->Read(Source->Buffer, sizeof Source->Buffer);
  } catch (...) {
    Got = -1;
  }
  if (Got < 0) ERREXIT(Info, JERR_FILE_READ);
  if (Got == 0) {
    if (Source->StartOfFile) ERREXIT(Info, JERR_INPUT_EMPTY);
    WARNMS(Info, JWRN_JPEG_EOF);  // refused above
    Source->Buffer[0] = 0xFF;
    Source->Buffer[1] = JPEG_EOI;
    Got = 2;
  }
  Source->Pub.next_input_byte = Source->Buffer;
  Source->Pub.bytes_in_buffer = static_cast<std::size_t>(Got);
  Source->StartOfFile = false;
  return TRUE;
}

void SkipInputData(j_decompress_ptr Info, long Count) {
  if (Count <= 0) return;
  jpeg_source_mgr* Source = Info->src;
  while (static_cast<std::size_t>(Count) > Source->bytes_in_buffer) {
    Count -= static_cast<long>(Source->bytes_in_buffer);
    FillInputBuffer(Info);
  }
  Source->next_input_byte += Count;
  Source->bytes_in_buffer -= static_cast<std::size_t>(Count);
}

void TermSource(j_decompress_ptr) {}

struct Decompressor {
  jpeg_decompress_struct Info{};
  ErrorManager Error{};
  StreamSource Source{};
  bool Created = false;

  explicit Decompressor(TStream& Stream) {
    Info.err = jpeg_std_error(&Error.Pub);
    Error.Pub.error_exit = ErrorExit;
    Error.Pub.emit_message = EmitMessage;
    Error.Pub.output_message = OutputMessage;
    Source.Stream = &Stream;
    Source.Pub.init_source = InitSource;
    Source.Pub.fill_input_buffer = FillInputBuffer;
    Source.Pub.skip_input_data = SkipInputData;
    Source.Pub.resync_to_restart = jpeg_resync_to_restart;
    Source.Pub.term_source = TermSource;
  }
  ~Decompressor() {
    if (Created) jpeg_destroy_decompress(&Info);
  }
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;
};

// Each step runs libjpeg under its own setjmp. No object with a destructor lives in these
// frames, so the jump skips nothing; the caller turns a false result into an exception.
bool StepCreate(Decompressor* D) {
  if (setjmp(D->Error.Jump)) return false;
  jpeg_create_decompress(&D->Info);
  D->Created = true;
  D->Info.src = &D->Source.Pub;
  return true;
}

bool StepReadHeader(Decompressor* D) {
  if (setjmp(D->Error.Jump)) return false;
  D->Error.InHeader = true;
  jpeg_read_header(&D->Info, TRUE);
  D->Error.InHeader = false;
  return true;
}

bool StepStart(Decompressor* D) {
  if (setjmp(D->Error.Jump)) return false;
  jpeg_start_decompress(&D->Info);
  return true;
}

bool StepReadRow(Decompressor* D, JSAMPROW Row) {
  if (setjmp(D->Error.Jump)) return false;
  jpeg_read_scanlines(&D->Info, &Row, 1);
  return true;
}

bool StepFinish(Decompressor* D) {
  if (setjmp(D->Error.Jump)) return false;
  jpeg_finish_decompress(&D->Info);
  return true;
}

// Widens one decoded row of Components bytes a pixel to red, green, blue. libjpeg hands out
// Adobe's inverted CMYK; a plain conversion is enough for a preview and a logo.
void ToRgb(const JSAMPLE* In, int Components, int Count, std::uint8_t* Out) {
  if (Components == 1) {
    for (; Count-- > 0; ++In, Out += 3) Out[0] = Out[1] = Out[2] = *In;
    return;
  }
  for (; Count-- > 0; In += 4, Out += 3) {
    const unsigned K = In[3];
    Out[0] = static_cast<std::uint8_t>(In[0] * K / 255);
    Out[1] = static_cast<std::uint8_t>(In[1] * K / 255);
    Out[2] = static_cast<std::uint8_t>(In[2] * K / 255);
  }
}
}  // namespace

void TJPEGImage::LoadFromStream(TStream& Stream) {
  auto D = std::make_unique<Decompressor>(Stream);  // its input buffer is large for the stack
  if (!StepCreate(D.get()) || !StepReadHeader(D.get())) throw EJPEG(D->Error.Code);
  // Before jpeg_start_decompress: a progressive picture gets its whole coefficient buffer
  // there.
  CheckPictureSize(D->Info.image_width, D->Info.image_height);
  if (!StepStart(D.get())) throw EJPEG(D->Error.Code);

  const int Components = D->Info.output_components;
  if (Components != 1 && Components != 3 && Components != 4) throw EJPEG(JERR_CONVERSION_NOTIMPL);
  const int Width = static_cast<int>(D->Info.output_width), Height = static_cast<int>(D->Info.output_height);
  const std::ptrdiff_t Stride = (static_cast<std::ptrdiff_t>(Width) * 3 + 3) & ~std::ptrdiff_t{3};
  std::shared_ptr<std::uint8_t[]> Bits;
  std::vector<JSAMPLE> Row;
  try {
    Bits.reset(new std::uint8_t[static_cast<std::size_t>(Stride) * Height]);
    if (Components != 3) Row.resize(static_cast<std::size_t>(Width) * Components);
  } catch (const std::bad_alloc&) {
    throw EInvalidGraphic("内存不足，无法解码 " + std::to_string(Width) + " × " + std::to_string(Height) + " 的图片");
  }
  while (D->Info.output_scanline < D->Info.output_height) {
    std::uint8_t* Out = Bits.get() + static_cast<std::ptrdiff_t>(D->Info.output_scanline) * Stride;
    if (!StepReadRow(D.get(), Components == 3 ? Out : Row.data())) throw EJPEG(D->Error.Code);
    if (Components != 3) ToRgb(Row.data(), Components, Width, Out);
  }
  if (!StepFinish(D.get())) throw EJPEG(D->Error.Code);
  FBits = std::move(Bits);
  FStride = Stride;
  FWidth = Width;
  FHeight = Height;
}

TPixelRows TJPEGImage::Pixels() const {
  if (!FBits) return {};
  return {FBits.get(), FWidth, FHeight, FStride, plRgb24, FBits};
}

std::unique_ptr<TGraphic> TJPEGImage::Clone() const {
  auto Copy = std::make_unique<TJPEGImage>();
  Copy->FBits = FBits;
  Copy->FStride = FStride;
  Copy->FWidth = FWidth;
  Copy->FHeight = FHeight;
  return Copy;
}
