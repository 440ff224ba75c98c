// The embedded data files: resources of type "FILE" in the program file (EmbedFiles.cmake).
#include "WinApi.h"

#include "Classes.h"
#include "Exceptions.h"
#include "FileNames.h"
#include "WinText.h"

#include <cstring>

std::string EmbeddedFilePath(std::string_view Name) {
  // "#12" would name a resource by number; a separator could never be part of a name.
  if (Name.empty() || Name.front() == '#' || Name.find_first_of("/\\") != std::string_view::npos) return {};
  // Our names are ASCII. FindResourceW upper-cases every letter of the name asked for, so
  // "ſupk" (long s) would find SUPK: a name with any other character finds nothing.
  for (char C : Name)
    if (static_cast<unsigned char>(C) >= 0x80) return {};
  return UpperCase(Name);
}

TResourceStream::TResourceStream(const std::string& ResName, const std::string& ResType) {
  const std::string Name = EmbeddedFilePath(ResName);
  if (Name.empty() || UpperCase(ResType) != "FILE") throw EResNotFound(ResName);
  const HMODULE Module = GetModuleHandleW(nullptr);
  const HRSRC Info = FindResourceW(Module, WideOf(Name).c_str(), L"FILE");
  if (Info == nullptr) throw EResNotFound(ResName);
  const HGLOBAL Loaded = LoadResource(Module, Info);
  const void* Data = Loaded ? LockResource(Loaded) : nullptr;
  if (Data == nullptr) throw EResNotFound(ResName);
  FData.resize(SizeofResource(Module, Info));
  if (!FData.empty()) std::memcpy(FData.data(), Data, FData.size());
}
