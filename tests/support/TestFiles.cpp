#include "TestFiles.h"

#include <chrono>
#include <fstream>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

TTempDir::TTempDir() {
  const fs::path Base = fs::temp_directory_path();
  std::mt19937 Random(static_cast<std::uint32_t>(std::random_device{}()) ^
                      static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  // A random name is tried up to 100 times, since create_directory returns false when the name
  // already exists. The seed mixes random_device with the clock.
  for (int Attempt = 0; Attempt < 100; ++Attempt) {
    const fs::path Candidate = Base / ("u830logo-test-" + std::to_string(Random() % 100000000u));
    if (fs::create_directory(Candidate)) {
      // Our names separate folders with '/' on every system, as the platform's own do.
      const std::u8string Generic = Candidate.generic_u8string();
      FPath = std::string(Generic.begin(), Generic.end()) + "/";
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary directory in " + U8String(Base));
}

TTempDir::~TTempDir() {
  std::error_code Ec;
  // The error_code form keeps the destructor from throwing when removal fails.
  fs::remove_all(U8Path(FPath), Ec);
}

fs::path U8Path(const std::string& Utf8) { return fs::path(std::u8string(Utf8.begin(), Utf8.end())); }

std::string U8String(const fs::path& Path) {
  const std::u8string S = Path.u8string();
  return std::string(S.begin(), S.end());
}

void WriteBytes(const std::string& FileName, const TBytes& Bytes) {
  std::ofstream Out(U8Path(FileName), std::ios::binary | std::ios::trunc);
  Out.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
  // The stream state is checked after the write, so a failed open also throws.
  if (!Out) throw std::runtime_error("cannot write " + FileName);
}

TBytes ReadBytes(const std::string& FileName) {
  std::ifstream In(U8Path(FileName), std::ios::binary);
  if (!In) throw std::runtime_error("cannot read " + FileName);
  return TBytes(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

TBytes PseudoRandomBytes(std::size_t Count, std::uint32_t Seed) {
  TBytes R(Count);
  // Xorshift with shifts 13, 17 and 5. A zero state would stay zero forever, so seed 0 becomes 1,
  // and each byte is the state's top 8 bits.
  std::uint32_t X = Seed ? Seed : 1;
  for (auto& B : R) {
    X ^= X << 13;
    X ^= X >> 17;
    X ^= X << 5;
    B = static_cast<std::uint8_t>(X >> 24);
  }
  return R;
}

void InstallFakeTool(const std::string& FileName, const std::string& Script) {
  const fs::path Target = U8Path(FileName);
  fs::copy_file(U8Path(TestProgramDir() + "fake_tool" U830_EXE_SUFFIX), Target, fs::copy_options::overwrite_existing);
  fs::permissions(Target, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  // The copied program reads its script from its own path plus ".fake", so the script goes beside
  // it under the same name.
  WriteBytes(FileName + ".fake", TBytes(Script.begin(), Script.end()));
}
