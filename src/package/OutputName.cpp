/*
 * Turns a picked file name into an update package name in two steps: a pinyin base in GBK, made
 * once when the file is picked, then its stem with the capacity suffix, converted to UTF-8.
 */
#include "OutputName.h"

#include "Gbk.h"
#include "IMCode.h"

std::string OutputNameBase(std::string_view PickedFileName) {
  const std::string Pinyin = GetPinyin(Utf8ToGbk(PickedFileName), pyFullSyllable | pyKeepOthers, 100);
  std::string Name;
  for (const char C : Pinyin)
    if (C != ' ' && C != '/' && static_cast<unsigned char>(C) >= 0x20) Name += C;
  return Name;
}

std::string OutputStem(std::string_view NameBase) {
  const std::size_t Last = NameBase.find_last_of(".\\:");
  return std::string((Last != std::string_view::npos && NameBase[Last] == '.') ? NameBase.substr(0, Last) : NameBase);
}

std::string OutputName(std::string_view NameBase, std::string_view CapacityLabel) {
  return GbkToUtf8(OutputStem(NameBase) + "_" + std::string(CapacityLabel) + ".supk");
}
