/*
 * Splits and rewrites file names as plain strings, taking the last '/' or ':' as the end of the
 * directory part and a later '.' as the start of the extension. ExpandFileName is the only one
 * that asks the system for anything (the current directory), and it normalizes the name through
 * std::filesystem.
 */
#include "FileNames.h"

#include <filesystem>
#include <system_error>

namespace {
std::size_t LastDelimiter(std::string_view S, std::string_view Delimiters) { return S.find_last_of(Delimiters); }
}  // namespace

std::string ExtractFilePath(std::string_view FileName) {
  // Example: "C:/dir/a.txt" has its last '/' at index 6, giving "C:/dir/"; "C:a.txt" splits at the
  // ':' and gives "C:".
  const std::size_t I = LastDelimiter(FileName, "/:");
  return I == std::string_view::npos ? std::string() : std::string(FileName.substr(0, I + 1));
}

std::string ExtractFileName(std::string_view FileName) {
  const std::size_t I = LastDelimiter(FileName, "/:");
  return std::string(I == std::string_view::npos ? FileName : FileName.substr(I + 1));
}

std::string ExtractFileExt(std::string_view FileName) {
  // Searching for '/' and ':' as well keeps a dot in a directory name out: for "a.d/b" the '/' is
  // found last, so the extension is "". For "x.tar.gz" the result is ".gz".
  const std::size_t I = LastDelimiter(FileName, "./:");
  if (I == std::string_view::npos || FileName[I] != '.') return {};
  return std::string(FileName.substr(I));
}

std::string ChangeFileExt(std::string_view FileName, std::string_view Extension) {
  const std::size_t I = LastDelimiter(FileName, "./:");
  const std::string_view Stem = (I == std::string_view::npos || FileName[I] != '.') ? FileName : FileName.substr(0, I);
  return std::string(Stem) + std::string(Extension);
}

std::string ExpandFileName(std::string_view FileName) {
  // Our names are UTF-8 whatever the system's narrow code page, and '/' separates them: a
  // Windows path comes back as "C:/dir/name", which the functions above take apart.
  std::filesystem::path P(std::u8string_view(reinterpret_cast<const char8_t*>(FileName.data()), FileName.size()));
  if (P.is_relative()) {
    // An unreachable current directory leaves the name relative, as "." would.
    std::error_code Ec;
    const std::filesystem::path Here = std::filesystem::current_path(Ec);
    if (!Ec) P = Here / P;
  }
  const std::u8string Normal = P.lexically_normal().generic_u8string();
  return std::string(Normal.begin(), Normal.end());
}

std::string UpperCase(std::string_view S) {
  std::string R(S);
  for (char& C : R)
    if (C >= 'a' && C <= 'z') C = static_cast<char>(C - 'a' + 'A');
  return R;
}

std::string StringReplaceAll(std::string_view S, std::string_view From, std::string_view To) {
  // An empty From would match at every position without advancing, so S comes back unchanged.
  if (From.empty()) return std::string(S);
  std::string R;
  R.reserve(S.size());
  std::size_t Pos = 0;
  // Each search starts after the previous match, so replaced text is never scanned again:
  // replacing "aa" with "b" in "aaa" gives "ba".
  for (std::size_t Hit; (Hit = S.find(From, Pos)) != std::string_view::npos; Pos = Hit + From.size())
    R.append(S.substr(Pos, Hit - Pos)).append(To);
  R.append(S.substr(Pos));
  return R;
}
