/*
 * Turns the run's notes and u830pack's own failures into message text, in Chinese or in English. A
 * note in Chinese is the window's own text unchanged. In English the text is built from the note's
 * kind and numbers. OneLine flattens the window's line breaks when a message must fit one line.
 */
#include "Messages.h"

#include <cstdio>

std::string NoteText(const TRunNote& Note, TLanguage Language) {
  // Chinese needs no building: Note.Text already holds the window's wording, numbers included.
  if (Language == TLanguage::Chinese) return Note.Text;
  switch (Note.Kind) {
    case TRunNote::WrongFormat: return "Wrong file format! Only BMP and JPEG pictures (.bmp, .jpg) are taken";
    case TRunNote::WrongSize:
      return "Wrong picture size (320*480 wanted), but the program goes on; the result is yours to judge";
    case TRunNote::TooLarge:
      // The "\r" mirrors the window's two-line message. A caller that wants one line passes the
      // result through OneLine, which turns it into a space.
      return "File too large: compressed it must be smaller than " + std::to_string(Note.PayloadLimit) +
             "\rits size is " + std::to_string(Note.CompressedSize);
    case TRunNote::Busy:
      return "Another run of this program is generating in this folder; try again when it has finished.";
  }
  // This is reached only by a Kind that no case above names; such a note keeps its window text
  // even in English.
  return Note.Text;
}

std::string SameNameText(const std::string& EarlierPicture, const std::string& OutputName, TLanguage Language) {
  if (Language == TLanguage::Chinese)
    return "升级包名 " + OutputName + " 与同一批中前面的图片 \"" + EarlierPicture + "\" 的相同，本图片不生成。";
  return "the package name " + OutputName + " is that of the earlier picture \"" + EarlierPicture +
         "\" of this batch; this picture is not made.";
}

std::string NoCacheFolderText(TLanguage Language) {
  if (Language == TLanguage::Chinese)
    return "找不到用户的缓存文件夹（XDG_CACHE_HOME、HOME 或 LOCALAPPDATA 都没有设置）。";
  return "no cache folder for the working files (none of XDG_CACHE_HOME, HOME or LOCALAPPDATA is set).";
}

std::string OutputFolderText(const std::string& Dir, const std::string& Reason, TLanguage Language) {
  if (Language == TLanguage::Chinese) return "无法创建输出文件夹 \"" + Dir + "\"。" + Reason;
  return "cannot create the output folder \"" + Dir + "\". " + Reason;
}

std::string OneLine(std::string S) {
  // Each break becomes a space rather than being removed, so "\r\n" gives two spaces and the
  // string keeps its length.
  for (char& C : S)
    if (C == '\r' || C == '\n') C = ' ';
  return S;
}

std::string ReducedText(const std::string& Capacity, int Strength, double Psnr, TLanguage Language) {
  char Figure[32];
  // The PSNR is shown with one decimal, rounded by printf: 38.46 gives "38.5".
  std::snprintf(Figure, sizeof Figure, "%.1f", Psnr);
  if (Language == TLanguage::Chinese)
    return "为了放进 " + Capacity + "，图片减少了细节（强度 " + std::to_string(Strength) + "，PSNR " + Figure + " dB）";
  return "detail reduced to fit " + Capacity + " (strength " + std::to_string(Strength) + ", PSNR " + Figure + " dB)";
}
