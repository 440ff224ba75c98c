#include "FileNames.h"

#include <filesystem>
#include <system_error>

namespace {
std::size_t LastDelimiter(std::string_view S, std::string_view Delimiters) { return S.find_last_of(Delimiters); }
}  // namespace

std::string ExtractFilePath(std::string_view FileName) {
  const std::size_t I = LastDelimiter(FileName, "/:");
  return I == std::string_view::npos ? std::string() : std::string(FileName.substr(0, I + 1));
}

std::string ExtractFileName(std::string_view FileName) {
  const std::size_t I = LastDelimiter(FileName, "/:");
  return std::string(I == std::string_view::npos ? FileName : FileName.substr(I + 1));
}

std::string ExtractFileExt(std::string_view FileName) {
  const std::size_t I = LastDelimiter(FileName, "./:");
  if (I == std::string_view::npos || FileName[I] != '.') return {};
  return std::string(FileName.substr(I));
}

std::string ChangeFileExt(std::string_view FileName, std::string_view Extension) {
  const std::size_t I = LastDelimiter(FileName, "./:");
  const std::string_view Stem = (I == std::string_view::npos || FileName[I] != '.') ? FileName : FileName.substr(0, I);
  return std::string(Stem) + std::string(Extension);
}

namespace {
std::filesystem::path PathOf(std::string_view Utf8) {
  return std::filesystem::path(std::u8string_view(reinterpret_cast<const char8_t*>(Utf8.data()), Utf8.size()));
}

std::string Utf8Of(const std::filesystem::path& P) {
  const std::u8string Generic = P.generic_u8string();
  return std::string(Generic.begin(), Generic.end());
}
}  // namespace

std::string ExpandFileName(std::string_view FileName) {
  // Our names are UTF-8 whatever the system's narrow code page, and '/' separates them: a
  // Windows path comes back as "C:/dir/name", which the functions above take apart.
  // Where the system also separates with '\\' (Windows), it becomes '/'; the library's own
  // generic form would also merge the two slashes that begin a network name.
  std::string Name(FileName);
  if (std::filesystem::path::preferred_separator != '/')
    for (char& C : Name)
      if (C == static_cast<char>(std::filesystem::path::preferred_separator)) C = '/';
  // A network share ("//server/share/...") or a device or pipe ("//./pipe/...") is absolute
  // wherever it is used, though not every library knows that; its root stays as it stands.
  if (Name.size() > 2 && Name.compare(0, 2, "//") == 0 && Name[2] != '/') {
    const std::size_t RootEnd = Name.find('/', 2);
    if (RootEnd == std::string::npos) return Name;
    const std::string Rest = Utf8Of(PathOf(Name.substr(RootEnd + 1)).lexically_normal());
    return Name.substr(0, RootEnd) + (Rest == "." ? "" : "/" + Rest);
  }
  std::filesystem::path P = PathOf(Name);
  if (P.is_relative()) {
    // An unreachable current directory leaves the name relative, as "." would.
    std::error_code Ec;
    const std::filesystem::path Here = std::filesystem::current_path(Ec);
    if (!Ec) P = Here / P;
  }
  return Utf8Of(P.lexically_normal());
}

std::string UpperCase(std::string_view S) {
  std::string R(S);
  for (char& C : R)
    if (C >= 'a' && C <= 'z') C = static_cast<char>(C - 'a' + 'A');
  return R;
}

std::string StringReplaceAll(std::string_view S, std::string_view From, std::string_view To) {
  if (From.empty()) return std::string(S);
  std::string R;
  R.reserve(S.size());
  std::size_t Pos = 0;
  for (std::size_t Hit; (Hit = S.find(From, Pos)) != std::string_view::npos; Pos = Hit + From.size())
    R.append(S.substr(Pos, Hit - Pos)).append(To);
  R.append(S.substr(Pos));
  return R;
}
