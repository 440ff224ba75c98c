/*
 * Helpers for the window tests. They convert paths to UTF-8, read and write whole files, fetch
 * resource bytes and list directories. They build test pictures as BMP or PNG files and compute
 * the RGB565 frame expected from them. They read packages through libzip and gzip members through
 * zlib. WindowFixture gives each test its own program directory and routes the seam's dialog,
 * message box and shell calls into fields it records. SetUp installs the seam before StartProgram
 * builds the window, and TearDown closes the window before it drops the seam.
 */
#include "AppTestSupport.h"

#include "Classes.h"
#include "SysUtils.h"

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>

// generic_u8string puts '/' between the parts on every platform, and the char8_t bytes are copied
// into char unchanged.
std::string U8(const fs::path& P) {
  const std::u8string S = P.generic_u8string();
  return std::string(S.begin(), S.end());
}

// A file that cannot be opened gives an empty string, because the stream iterator starts at its
// end.
std::string ReadAll(const fs::path& P) {
  std::ifstream In(P, std::ios::binary);
  return {std::istreambuf_iterator<char>(In), {}};
}

// trunc replaces any older content, so a rewrite never leaves stale trailing bytes.
void WriteAll(const fs::path& P, const std::string& Bytes) {
  std::ofstream Out(P, std::ios::binary | std::ios::trunc);
  Out << Bytes;
}

// Any std::exception thrown while opening or reading the resource turns into an empty string.
std::string ResourceBytes(const char* UpperName) {
  try {
    TResourceStream S(UpperName, "FILE");
    return std::string(reinterpret_cast<const char*>(S.Memory()), static_cast<std::size_t>(S.Size()));
  } catch (const std::exception&) {
    return {};
  }
}

// The names are sorted so that listings compare equal whatever order the directory iteration
// yields.
std::vector<std::string> FilesIn(const fs::path& Dir) {
  std::vector<std::string> Names;
  for (const auto& E : fs::directory_iterator(Dir)) Names.push_back(U8(E.path().filename()));
  std::sort(Names.begin(), Names.end());
  return Names;
}

// The fixed seed makes every call give the same bytes, so two runs on equal arguments produce
// equal frames. With NoisyRows 0 the picture is all black, and rows past Height are ignored.
TRgbPicture NoisyPicture(int Width, int Height, int NoisyRows) {
  TRgbPicture P{Width, Height, std::vector<std::uint8_t>(static_cast<std::size_t>(Width) * Height * 3, 0)};
  std::mt19937 Random(830);
  for (int Y = 0; Y < NoisyRows && Y < Height; ++Y)
    for (int X = 0; X < Width * 3; ++X)
      P.Rgb[static_cast<std::size_t>(Y) * Width * 3 + X] = static_cast<std::uint8_t>(Random());
  return P;
}

namespace {
// The values are little-endian, as the BMP header fields are.
void Put32(std::string& S, std::uint32_t V) {
  for (int I = 0; I < 4; ++I) S += static_cast<char>((V >> (8 * I)) & 0xFF);
}
void Put16(std::string& S, std::uint16_t V) {
  S += static_cast<char>(V & 0xFF);
  S += static_cast<char>(V >> 8);
}
}  // namespace

void SaveBmp(const TRgbPicture& P, const fs::path& File) {
  // Each row is padded to a multiple of 4 bytes; for example, width 5 gives 15 bytes, padded to
  // 16.
  const std::uint32_t Stride = (static_cast<std::uint32_t>(P.Width) * 3 + 3) & ~3u;
  const std::uint32_t PixelBytes = Stride * static_cast<std::uint32_t>(P.Height);
  std::string B = "BM";
  // The file size is the 54 header bytes plus the pixels; 54 is also the pixel data's offset, and
  // 40 is the info header's size.
  Put32(B, 54 + PixelBytes);
  Put32(B, 0);
  Put32(B, 54);
  Put32(B, 40);
  Put32(B, static_cast<std::uint32_t>(P.Width));
  // A positive height means the rows are stored bottom-up, which is why the loop below writes the
  // last row first.
  Put32(B, static_cast<std::uint32_t>(P.Height));  // bottom-up
  Put16(B, 1);
  Put16(B, 24);
  // No compression; the two zero fields after the resolutions are the palette counts.
  Put32(B, 0);
  Put32(B, PixelBytes);
  Put32(B, 2835);
  Put32(B, 2835);
  Put32(B, 0);
  Put32(B, 0);
  for (int Y = P.Height - 1; Y >= 0; --Y) {
    std::string Row;
    for (int X = 0; X < P.Width; ++X) {
      const std::uint8_t* Px = &P.Rgb[(static_cast<std::size_t>(Y) * P.Width + X) * 3];
      // BMP stores each pixel as blue, green, red.
      Row += static_cast<char>(Px[2]);
      Row += static_cast<char>(Px[1]);
      Row += static_cast<char>(Px[0]);
    }
    Row.resize(Stride, '\0');
    B += Row;
  }
  WriteAll(File, B);
}

void SavePng(const fs::path& File) {
  // One red pixel, as any PNG writer stores it.
  static const unsigned char Png[] = {
      0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
      0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53, 0xDE, 0x00, 0x00, 0x00,
      0x0C, 0x49, 0x44, 0x41, 0x54, 0x08, 0xD7, 0x63, 0xF8, 0xCF, 0xC0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0x18,
      0xDD, 0x8D, 0xB0, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
  WriteAll(File, std::string(reinterpret_cast<const char*>(Png), sizeof Png));
}

// Each pixel becomes a 5-6-5 word, low byte first; for example, (255,128,0) gives 31<<11 | 32<<5 |
// 0 = 0xFC00, which is written as bytes 0x00, 0xFC. Leftover bytes short of a whole pixel are
// ignored.
std::string ExpectedFrame(const TRgbPicture& P) {
  std::string Frame;
  for (std::size_t I = 0; I + 3 <= P.Rgb.size(); I += 3) {
    const unsigned Word = ((P.Rgb[I] >> 3) << 11) | ((P.Rgb[I + 1] >> 2) << 5) | (P.Rgb[I + 2] >> 3);
    Frame += static_cast<char>(Word & 0xFF);
    Frame += static_cast<char>(Word >> 8);
  }
  return Frame;
}

namespace {
// zip_discard closes without writing anything, which suits archives opened read-only.
struct ZipCloser {
  void operator()(zip_t* Z) const { zip_discard(Z); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

ZipPtr OpenZip(const fs::path& Package, int Flags) {
  int Error = 0;
  // ZIP_RDONLY is always added; on failure the pointer is null and the error code is dropped.
  return ZipPtr(zip_open(U8(Package).c_str(), Flags | ZIP_RDONLY, &Error));
}

// Reads in 64 KiB chunks; a negative read or a failing close returns false, and Out may then hold
// partial data.
bool ReadEntry(zip_t* Z, zip_uint64_t Index, std::string& Out) {
  zip_file_t* F = zip_fopen_index(Z, Index, 0);
  if (!F) return false;
  Out.clear();
  char Buffer[65536];
  zip_int64_t N;
  bool Ok = true;
  while ((N = zip_fread(F, Buffer, sizeof Buffer)) > 0) Out.append(Buffer, static_cast<std::size_t>(N));
  if (N < 0) Ok = false;
  // zip_fclose reports a CRC that does not match the data read.
  if (zip_fclose(F) != 0) Ok = false;
  return Ok;
}
}  // namespace

// A package that cannot be opened and an entry that is absent both give the same marker.
std::string ZipEntry(const fs::path& Package, const std::string& Name) {
  ZipPtr Z = OpenZip(Package, 0);
  if (!Z) return "<missing>";
  const zip_int64_t Index = zip_name_locate(Z.get(), Name.c_str(), 0);
  std::string Bytes;
  if (Index < 0 || !ReadEntry(Z.get(), static_cast<zip_uint64_t>(Index), Bytes)) return "<missing>";
  return Bytes;
}

// Names come in the archive's index order; the list is empty when the package cannot be opened.
std::vector<std::string> ZipEntryNames(const fs::path& Package) {
  std::vector<std::string> Names;
  ZipPtr Z = OpenZip(Package, 0);
  if (!Z) return Names;
  for (zip_int64_t I = 0; I < zip_get_num_entries(Z.get(), 0); ++I)
    Names.push_back(zip_get_name(Z.get(), static_cast<zip_uint64_t>(I), 0));
  return Names;
}

// ZIP_CHECKCONS makes libzip check the archive's consistency at open; every entry is then read in
// full so that its CRC is checked when it is closed.
bool ZipIntact(const fs::path& Package) {
  ZipPtr Z = OpenZip(Package, ZIP_CHECKCONS);
  if (!Z) return false;
  std::string Bytes;
  for (zip_int64_t I = 0; I < zip_get_num_entries(Z.get(), 0); ++I)
    if (!ReadEntry(Z.get(), static_cast<zip_uint64_t>(I), Bytes)) return false;
  return true;
}

// 16 + MAX_WBITS makes inflate expect a gzip wrapper.
std::string Gunzip(const std::string& Member) {
  z_stream S{};
  if (inflateInit2(&S, 16 + MAX_WBITS) != Z_OK) return "<not one gzip member>";
  S.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Member.data()));
  S.avail_in = static_cast<uInt>(Member.size());
  std::string Out;
  int Result;
  // Output is appended after each call until inflate returns something other than Z_OK.
  do {
    char Buffer[65536];
    S.next_out = reinterpret_cast<Bytef*>(Buffer);
    S.avail_out = sizeof Buffer;
    Result = inflate(&S, Z_NO_FLUSH);
    Out.append(Buffer, sizeof Buffer - S.avail_out);
  } while (Result == Z_OK);
  // Only a stream that ended with no input left counts as whole, so bytes after the first member,
  // such as a second member, give the marker.
  const bool Whole = Result == Z_STREAM_END && S.avail_in == 0;
  inflateEnd(&S);
  return Whole ? Out : "<not one gzip member>";
}

void WindowFixture::SetUp() {
  // Characters that are not alphanumeric become '_' so the test name is usable as a directory; the
  // process id keeps concurrent test processes apart.
  const std::string Name = testing::UnitTest::GetInstance()->current_test_info()->name();
  std::string Safe;
  for (char C : Name) Safe += (std::isalnum(static_cast<unsigned char>(C)) ? C : '_');
  ProgramDir = fs::temp_directory_path() / ("u830-app-" + std::to_string(CurrentProcessId())) / Safe;
  // Clears leftovers from an earlier run of the same test.
  fs::remove_all(ProgramDir);
  fs::create_directories(ProgramDir);
  Seam::Hooks H;
  // The dialog answers whatever NextAnswer holds, which Click sets.
  H.OpenDialog = [this](const TOpenPictureDialog&) {
    ++DialogsShown;
    return NextAnswer;
  };
  H.MessageBox = [this](const Seam::MessageBoxRecord& R) { Boxes.push_back(R); };
  H.ShellExecute = [this](const std::string& File) { Opened.push_back(File); };
  SeamScope = std::make_unique<Seam::Scope>(std::move(H));
}

void WindowFixture::TearDown() {
  // The current path leaves ProgramDir before it is removed; the error_code overloads keep
  // TearDown from throwing.
  CloseProgram();
  SeamScope.reset();
  std::error_code Ec;
  fs::current_path(fs::temp_directory_path(), Ec);
  fs::remove_all(ProgramDir, Ec);
}

void WindowFixture::StartProgram() {
  App = std::make_unique<TApplication>();
  // ExeName lies inside ProgramDir, so the program takes the test's directory as its own.
  App->ExeName = U8(ProgramDir / "u830logo");
  App->Initialize();
  App->CreateForm(Form1);
}

void WindowFixture::CloseProgram() {
  // Does nothing when no program was started, so a test may close it before TearDown does.
  if (!App) return;
  if (Form1) Form1->Close();
  App.reset();
  Form1 = nullptr;
}

void WindowFixture::Click(TBitBtn* Button, std::optional<std::string> Answer) {
  // The answer is stored before the click so that the dialog hook the click reaches returns it.
  NextAnswer = std::move(Answer);
  Button->Click();
}

// Reads the global Form1, so StartProgram must have run first; an unknown name gives nullptr.
TControl* ControlNamed(const std::string& N) {
  TForm1& F = *Form1;
  const std::pair<const char*, TControl*> All[] = {{"Label1", F.Label1},
                                                   {"Label2", F.Label2},
                                                   {"Label3", F.Label3},
                                                   {"Label4", F.Label4},
                                                   {"Label5", F.Label5},
                                                   {"Label6", F.Label6},
                                                   {"j_bmp0", F.j_bmp0},
                                                   {"b_bmp0", F.b_bmp0},
                                                   {"Memo1", F.Memo1},
                                                   {"btnNoBlank", F.btnNoBlank},
                                                   {"btnBlank", F.btnBlank},
                                                   {"rb128", F.rb128},
                                                   {"RB256", F.RB256},
                                                   {"rb160", F.rb160},
                                                   {"rbauto", F.rbauto},
                                                   // The strip of picture options below them.
                                                   {"cbFit", F.cbFit},
                                                   {"cbCrop", F.cbCrop},
                                                   {"cbTurn", F.cbTurn},
                                                   {"btnBackground", F.btnBackground},
                                                   {"cbMakeItFit", F.cbMakeItFit},
                                                   {"cbDither", F.cbDither},
                                                   {"cbPhoneView", F.cbPhoneView},
                                                   {"btnPreview", F.btnPreview},
                                                   {"btnGenerate", F.btnGenerate},
                                                   {"btnOpen", F.btnOpen},
                                                   {"btnRestore", F.btnRestore},
                                                   {"lblInfo", F.lblInfo}};
  for (const auto& [Name, C] : All)
    if (N == Name) return C;
  return nullptr;
}
