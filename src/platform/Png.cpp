#include "Png.h"

#include "Classes.h"
#include "SysUtils.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <exception>
#include <memory>
#include <new>

namespace {
// libpng's errors must not return into it, and no C++ exception may pass through it: its error
// function jumps back to the step that was running (the Step functions below), which reports
// failure to its caller. No object with a destructor lives in those frames.
struct TPngState {
  png_structp Png = nullptr;
  png_infop Info = nullptr;
  TStream* Stream = nullptr;
  bool Truncated = false;
  // An exception the stream raised inside a callback, raised again once libpng is left.
  std::exception_ptr StreamError;
  char Message[200] = {};
};

[[noreturn]] void ErrorFn(png_structp Png, png_const_charp Message) {
  auto* State = static_cast<TPngState*>(png_get_error_ptr(Png));
  std::strncpy(State->Message, Message ? Message : "", sizeof State->Message - 1);
  png_longjmp(Png, 1);
}

// Warnings (an odd colour profile, a damaged ancillary chunk, which libpng then drops) cost
// no pixel.
void WarningFn(png_structp, png_const_charp) {}

void ReadData(png_structp Png, png_bytep Data, size_t Length) {
  auto* State = static_cast<TPngState*>(png_get_io_ptr(Png));
  size_t Got = 0;
  try {
    while (Got < Length) {
      const std::int64_t N = State->Stream->Read(Data + Got, static_cast<std::int64_t>(Length - Got));
      if (N <= 0) break;
      Got += static_cast<size_t>(N);
    }
  } catch (...) {
    State->StreamError = std::current_exception();
    png_error(Png, "read failed");
  }
  if (Got < Length) {
    State->Truncated = true;
    png_error(Png, "unexpected end of file");
  }
}

void WriteData(png_structp Png, png_bytep Data, size_t Length) {
  auto* State = static_cast<TPngState*>(png_get_io_ptr(Png));
  try {
    State->Stream->WriteBuffer(Data, static_cast<std::int64_t>(Length));
  } catch (...) {
    State->StreamError = std::current_exception();
    png_error(Png, "write failed");
  }
}

void FlushData(png_structp) {}

struct TPngReader : TPngState {
  explicit TPngReader(TStream& From) { Stream = &From; }
  ~TPngReader() { png_destroy_read_struct(&Png, Info ? &Info : nullptr, nullptr); }
  TPngReader(const TPngReader&) = delete;
  TPngReader& operator=(const TPngReader&) = delete;
};

struct TPngWriter : TPngState {
  ~TPngWriter() { png_destroy_write_struct(&Png, Info ? &Info : nullptr); }
  TPngWriter() = default;
  TPngWriter(const TPngWriter&) = delete;
  TPngWriter& operator=(const TPngWriter&) = delete;
};

bool StepReadInfo(TPngReader* R) {
  if (setjmp(png_jmpbuf(R->Png))) return false;
  // Our own limit (kMaxPictureSide) decides, with its own message, after the header.
  png_set_user_limits(R->Png, 0x7fffffff, 0x7fffffff);
  png_read_info(R->Png, R->Info);
  return true;
}

// Every kind of PNG becomes 8-bit red, green, blue, and alpha where the file has any.
bool StepTransforms(TPngReader* R, int* Passes, int* Channels) {
  if (setjmp(png_jmpbuf(R->Png))) return false;
  png_structp Png = R->Png;
  const int ColorType = png_get_color_type(Png, R->Info);
  if (ColorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(Png);
  if (ColorType == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(Png, R->Info) < 8) png_set_expand_gray_1_2_4_to_8(Png);
  if (png_get_valid(Png, R->Info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(Png);
  png_set_scale_16(Png);  // rounds, in integers
  if (!(ColorType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(Png);
  *Passes = png_set_interlace_handling(Png);
  png_read_update_info(Png, R->Info);
  *Channels = png_get_channels(Png, R->Info);
  return true;
}

bool StepReadRows(TPngReader* R, std::uint8_t* Bits, std::ptrdiff_t Stride, int Height, int Passes) {
  if (setjmp(png_jmpbuf(R->Png))) return false;
  // An interlaced picture's passes each fill in part of every row they touch.
  for (int Pass = 0; Pass < Passes; ++Pass)
    for (int Y = 0; Y < Height; ++Y) png_read_row(R->Png, Bits + Y * Stride, nullptr);
  return true;
}

bool StepReadEnd(TPngReader* R) {
  if (setjmp(png_jmpbuf(R->Png))) return false;
  png_read_end(R->Png, nullptr);
  return true;
}

[[noreturn]] void RaiseReadError(const TPngReader& R) {
  if (R.StreamError) std::rethrow_exception(R.StreamError);
  if (R.Truncated) throw EInvalidGraphic(kPngTruncatedMessage);
  throw EInvalidGraphic(std::string(kPngDamagedMessage) + "（" + R.Message + "）");
}

// Alpha over black, rounded, packed in place into 3 bytes a pixel.
void CompositeOverBlack(std::uint8_t* Row, int Width) {
  const std::uint8_t* In = Row;
  std::uint8_t* Out = Row;
  for (int X = 0; X < Width; ++X, In += 4, Out += 3) {
    const unsigned Alpha = In[3];
    for (int C = 0; C < 3; ++C) Out[C] = static_cast<std::uint8_t>((In[C] * Alpha + 127) / 255);
  }
}

bool StepWrite(TPngWriter* W, const TPixelRows& Rows) {
  if (setjmp(png_jmpbuf(W->Png))) return false;
  png_set_IHDR(W->Png, W->Info, static_cast<png_uint_32>(Rows.Width), static_cast<png_uint_32>(Rows.Height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(W->Png, W->Info);
  if (Rows.Layout != plRgb24) png_set_bgr(W->Png);
  if (Rows.Layout == plBgrx32) png_set_filler(W->Png, 0, PNG_FILLER_AFTER);  // dropped on write
  for (int Y = 0; Y < Rows.Height; ++Y)
    png_write_row(W->Png, const_cast<png_bytep>(Rows.Bits + Y * Rows.Stride));  // libpng only reads it
  png_write_end(W->Png, nullptr);
  return true;
}
}  // namespace

void TPngImage::LoadFromStream(TStream& Stream) {
  TPngReader R(Stream);
  R.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &R, ErrorFn, WarningFn);
  if (R.Png) R.Info = png_create_info_struct(R.Png);
  if (!R.Png || !R.Info) throw EInvalidGraphic("内存不足，无法读取 PNG 图片");
  png_set_read_fn(R.Png, &R, ReadData);
  if (!StepReadInfo(&R)) RaiseReadError(R);
  const png_uint_32 Width = png_get_image_width(R.Png, R.Info), Height = png_get_image_height(R.Png, R.Info);
  CheckPictureSize(Width, Height);
  int Passes = 1, Channels = 0;
  if (!StepTransforms(&R, &Passes, &Channels)) RaiseReadError(R);
  if (Channels != 3 && Channels != 4) throw EInvalidGraphic(std::string(kPngDamagedMessage));
  const int W = static_cast<int>(Width), H = static_cast<int>(Height);
  // Rows of 4 bytes a pixel while alpha is there; packed to 3 in place once read.
  const std::ptrdiff_t Stride = (static_cast<std::ptrdiff_t>(W) * Channels + 3) & ~std::ptrdiff_t{3};
  std::shared_ptr<std::uint8_t[]> Bits;
  try {
    Bits.reset(new std::uint8_t[static_cast<std::size_t>(Stride) * H]);
  } catch (const std::bad_alloc&) {
    throw EInvalidGraphic("内存不足，无法解码 " + std::to_string(W) + " × " + std::to_string(H) + " 的图片");
  }
  if (!StepReadRows(&R, Bits.get(), Stride, H, Passes) || !StepReadEnd(&R)) RaiseReadError(R);
  if (Channels == 4)
    for (int Y = 0; Y < H; ++Y) CompositeOverBlack(Bits.get() + Y * Stride, W);
  FBits = std::move(Bits);
  FStride = Stride;
  FWidth = W;
  FHeight = H;
}

TPixelRows TPngImage::Pixels() const {
  if (!FBits) return {};
  return {FBits.get(), FWidth, FHeight, FStride, plRgb24, FBits};
}

std::unique_ptr<TGraphic> TPngImage::Clone() const {
  auto Copy = std::make_unique<TPngImage>();
  Copy->FBits = FBits;
  Copy->FStride = FStride;
  Copy->FWidth = FWidth;
  Copy->FHeight = FHeight;
  return Copy;
}

void SaveBitmapAsPng(const TBitmap& Bitmap, const std::string& FileName) {
  const TPixelRows Rows = Bitmap.Pixels();
  if (!Rows.Bits) throw EInvalidGraphic("位图是空的，没有可以保存的图片");
  // Written beside its place and renamed into it: an earlier file of that name stays whole
  // until the new one is.
  const std::string Part = FileName + ".tmp";
  auto File = std::make_unique<TFileStream>(Part, fmCreate);
  TPngWriter W;
  W.Stream = File.get();
  W.Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &W, ErrorFn, WarningFn);
  if (W.Png) W.Info = png_create_info_struct(W.Png);
  bool Written = false;
  if (W.Png && W.Info) {
    png_set_write_fn(W.Png, &W, WriteData, FlushData);
    Written = StepWrite(&W, Rows);
  }
  File.reset();
  if (Written) {
    try {
      RenameFile(Part, FileName);
      return;
    } catch (...) {
      DeleteFile(Part);
      throw;
    }
  }
  DeleteFile(Part);
  if (W.StreamError) std::rethrow_exception(W.StreamError);
  throw EInvalidGraphic(std::string("PNG 图片无法写入（") + W.Message + "）");
}
