#pragma once
// u830pack's own texts in the program's language (Chinese, the window's words) or in English.
#include "Run.h"

#include <string>

enum class TLanguage { Chinese, English };

// A note of the run: the window's text, or its English counterpart.
std::string NoteText(const TRunNote& Note, TLanguage Language);

// A picture of the batch refused because an earlier one (named as typed) gives its package name.
std::string SameNameText(const std::string& EarlierPicture, const std::string& OutputName, TLanguage Language);

// Failures of u830pack's own, before or around a run.
std::string NoCacheFolderText(TLanguage Language);
std::string OutputFolderText(const std::string& Dir, const std::string& Reason, TLanguage Language);

// A message on one line: the window's line breaks ('\r', '\n') become spaces.
std::string OneLine(std::string S);

// --make-it-fit took detail away to fit the frame into the capacity: by how much (the
// reduction's strength, the PSNR of the frame packaged against the frame as made).
std::string ReducedText(const std::string& Capacity, int Strength, double Psnr, TLanguage Language);
