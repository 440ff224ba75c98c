/*
 * Turns the command line into one of the five commands and hands the work to MakeBatch or to the
 * file commands, returning their exit status. With no command at all it prints the command summary
 * and returns the usage status. CLI11 does the parsing; every subcommand gets its own --version
 * flag. The arguments are handed to CLI11 in reverse order, without the program's name. make's
 * options are only checked strings until FrameOptions, ButtonsFor and FolderPath turn them into
 * TBatchOptions.
 */
#include "Cli.h"

#include "Batch.h"
#include "Console.h"
#include "FileCommands.h"
#include "Gbk.h"
#include "OutputName.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdint>
#include <map>
#include <sstream>
#include <thread>

namespace {
// The text that each command's --version flag prints.
const std::string kVersion = "u830pack " U830_VERSION;

// Printed to stderr, alone, when u830pack is run with no arguments.
const char* const kCommands = "u830pack " U830_VERSION
                              ": update packages for the ZTE U830's boot screen, made as u830logo makes them.\n"
                              "\n"
                              "Commands:\n"
                              "  make PICTURE...   one update package per picture (BMP or JPEG, 320 x 480)\n"
                              "  pinyin TEXT       the package name's stem that a picture named TEXT gets\n"
                              "  info FILE...      what a package, a logo image or a backup holds\n"
                              "  extract FILE      the pictures of a package's, logo image's or backup's slots\n"
                              "  restore BACKUP    the restore package that writes a backup back to the phone\n"
                              "\n"
                              "u830pack COMMAND --help tells a command's options.\n";

// The radio buttons that --capacity stands for: "256K" allows every capacity up to 256K, as
// RB256 does, so a small frame still gets 128K.
TCapacityButtons ButtonsFor(const std::string& Capacity) {
  // Capacity has already had 'k' raised to 'K', so "128k" lands here too.
  if (Capacity == "128K") return {false, false, false};
  if (Capacity == "160K") return {false, false, true};
  if (Capacity == "256K") return {false, true, false};
  // "auto" and anything else that matched none of the three above get the auto buttons, so "AUTO"
  // behaves as "auto".
  return {true, false, false};
}

// The stem that OutputStem derives is passed through GbkToUtf8 before it is printed, so pinyin
// shows exactly the stem a make run would use.
std::string PinyinStem(const std::string& Text) { return GbkToUtf8(OutputStem(OutputNameBase(Text))); }

// Lowers ASCII letters only; bytes of 0x80 and above, such as those of UTF-8 text, stay as they
// are.
std::string Lower(std::string S) {
  std::transform(S.begin(), S.end(), S.begin(), [](char C) { return C >= 'A' && C <= 'Z' ? C - 'A' + 'a' : C; });
  return S;
}

// --background: "#RRGGBB", "RRGGBB", "black" or "white" (any letter case) into Rgb (red, green,
// blue) where it is not null; false for anything else.
bool ParseColour(const std::string& Text, std::uint8_t* Rgb) {
  // "black" and "white" are matched before the '#' is stripped, so "#black" becomes "black" (five
  // characters) and is refused.
  std::string Hex = Lower(Text);
  if (Hex == "black") Hex = "000000";
  if (Hex == "white") Hex = "ffffff";
  if (!Hex.empty() && Hex.front() == '#') Hex.erase(0, 1);
  // A lone "#" leaves an empty string, which fails the length test.
  if (Hex.size() != 6 || Hex.find_first_not_of("0123456789abcdef") != std::string::npos) return false;
  // Rgb is null when the option's validator calls this only to test the text; example "#FF8000"
  // becomes "ff8000", giving 255, 128, 0.
  if (Rgb)
    for (int I = 0; I < 3; ++I) Rgb[I] = static_cast<std::uint8_t>(std::stoi(Hex.substr(2 * I, 2), nullptr, 16));
  return true;
}

// make's picture options, their values checked by the parser already.
TFrameOptions FrameOptions(const std::string& Fit, const std::string& Crop, const std::string& Rotate,
                           const std::string& Background, const std::string& Dither, bool MakeItFit) {
  TFrameOptions Options;
  const std::map<std::string, TFitMode> Modes{{"as-is", TFitMode::AsIs},
                                              {"contain", TFitMode::Contain},
                                              {"cover", TFitMode::Cover},
                                              {"stretch", TFitMode::Stretch}};
  const std::map<std::string, TCropAnchor> Anchors{{"centre", TCropAnchor::Centre}, {"center", TCropAnchor::Centre},
                                                   {"top", TCropAnchor::Top},       {"bottom", TCropAnchor::Bottom},
                                                   {"left", TCropAnchor::Left},     {"right", TCropAnchor::Right}};
  const std::map<std::string, TTurn> Turns{
      {"0", TTurn::None}, {"90", TTurn::Cw90}, {"180", TTurn::Half}, {"270", TTurn::Ccw90}, {"exif", TTurn::FromExif}};
  const std::map<std::string, TDither> Dithers{
      {"none", TDither::None}, {"ordered", TDither::Ordered}, {"diffusion", TDither::Diffusion}};
  // map::at throws std::out_of_range on an unknown key; the parser's IsMember checks have already
  // limited each value, and Lower removes the letter case that ignore_case let through.
  Options.Fit.Mode = Modes.at(Lower(Fit));
  Options.Fit.Crop = Anchors.at(Lower(Crop));
  Options.Fit.Turn = Turns.at(Lower(Rotate));
  // The result is not tested because the --background validator has already refused anything
  // ParseColour rejects.
  ParseColour(Background, Options.Fit.Background);
  Options.Dither = Dithers.at(Lower(Dither));
  Options.MakeItFit = MakeItFit;
  return Options;
}

// A folder as the commands take it: ending in '/'.
std::string FolderPath(const std::string& Dir) { return Dir.empty() ? "./" : Dir.back() == '/' ? Dir : Dir + "/"; }

// Added to the main app and to every subcommand, so "u830pack make --version" works as well as
// "u830pack --version".
void AddVersion(CLI::App& App) { App.set_version_flag("--version", kVersion, "Print the version and exit"); }
}  // namespace

int RunU830Pack(const std::vector<std::string>& Arguments) {
  // A size of 1 means only the program's name was given.
  if (Arguments.size() <= 1) {
    WriteStd(TStdStream::Err, kCommands);
    return kExitUsage;
  }

  CLI::App App("u830pack " U830_VERSION ": update packages for the ZTE U830's boot screen", "u830pack");
  AddVersion(App);
  // CLI11 takes "/x" for an option on Windows; here it is a path from the root.
  App.allow_windows_style_options(false);
  // With a positive count CLI11 requires exactly that many subcommands, so exactly one of the five
  // must be named.
  App.require_subcommand(1);
  // Lets the main app's --lang come after the subcommand, as in "u830pack make x.bmp --lang en".
  App.fallthrough();
  std::string Language = "zh";
  App.add_option("--lang", Language, "Language of the messages: zh (the default) or en")
      ->check(CLI::IsMember({"zh", "en"}));

  CLI::App* Make = App.add_subcommand("make", "Make one update package per picture");
  AddVersion(*Make);
  std::vector<std::string> Pictures;
  std::string Capacity = "auto";
  std::string OutDir = ".";
  // hardware_concurrency may return 0 when it cannot tell; the max keeps the default at one job or
  // more.
  unsigned Jobs = std::max(1u, std::thread::hardware_concurrency());
  Make->add_option("PICTURE", Pictures, "BMP or JPEG pictures (.bmp, .jpg), 320 x 480")->required();
  Make->add_option("--capacity", Capacity,
                   "auto: the smallest capacity that fits; 128K, 160K or 256K: up to that one (as the window's "
                   "buttons)")
      ->check(CLI::IsMember({"auto", "128K", "160K", "256K"}, CLI::ignore_case))
      ->capture_default_str();
  Make->add_option("--out", OutDir, "Folder for the packages")->capture_default_str();
  // A typed value must lie between 1 and 256.
  Make->add_option("-j,--jobs", Jobs, "Pictures made at once")->check(CLI::Range(1u, 256u))->capture_default_str();
  std::string Fit = "as-is", Crop = "centre", Rotate = "exif", Background = "black", Dither = "none";
  bool MakeItFit = false;
  Make->add_option("--fit", Fit,
                   "as-is: the picture as it is (320 x 480 wanted); contain, cover or stretch: fitted to the "
                   "screen (PNG and .jpeg taken too) with bands, cut, or out of proportion")
      ->check(CLI::IsMember({"as-is", "contain", "cover", "stretch"}, CLI::ignore_case))
      ->capture_default_str();
  Make->add_option("--crop", Crop, "Which part of a covered picture stays")
      ->check(CLI::IsMember({"centre", "center", "top", "bottom", "left", "right"}, CLI::ignore_case))
      ->capture_default_str();
  Make->add_option("--rotate", Rotate, "Degrees clockwise, or as the picture's EXIF data says (not in as-is)")
      ->check(CLI::IsMember({"0", "90", "180", "270", "exif"}, CLI::ignore_case))
      ->capture_default_str();
  Make->add_option("--background", Background, "Contain's bands: #RRGGBB, RRGGBB, black or white")
      ->check(CLI::Validator(
          [](std::string& Value) { return ParseColour(Value, nullptr) ? std::string() : "not a colour: " + Value; },
          "COLOUR"))
      ->capture_default_str();
  // Refuses value forms such as "--make-it-fit=false"; the flag can only be given or left out.
  Make->add_flag("--make-it-fit", MakeItFit, "A frame too large for the capacity loses just enough detail to fit")
      ->disable_flag_override();
  Make->add_option("--dither", Dither, "Against banding in smooth gradients")
      ->check(CLI::IsMember({"none", "ordered", "diffusion"}, CLI::ignore_case))
      ->capture_default_str();

  CLI::App* Pinyin = App.add_subcommand("pinyin", "Print the package name's stem for a picture's file name");
  AddVersion(*Pinyin);
  std::string Text;
  Pinyin->add_option("TEXT", Text, "A file name")->required();

  CLI::App* Info = App.add_subcommand("info", "Tell what a package, a logo image or a backup holds");
  AddVersion(*Info);
  std::vector<std::string> InfoArgs;
  bool Json = false;
  Info->add_option("FILE", InfoArgs, "Update packages (.supk), logo images or backups")->required();
  Info->add_flag("--json", Json, "One JSON document: an array with an object per file");

  CLI::App* Extract =
      App.add_subcommand("extract", "Save each slot's picture as BMP and PNG: <name>-slot<N>-0x<offset>.bmp and .png");
  AddVersion(*Extract);
  std::string ExtractFile;
  std::string ExtractOut = ".";
  Extract->add_option("FILE", ExtractFile, "An update package, a logo image or a backup")->required();
  Extract->add_option("--out", ExtractOut, "Folder for the pictures")->capture_default_str();

  CLI::App* Restore =
      App.add_subcommand("restore", "Make the restore package (RESTORE_<name>.supk) of a logo image or a backup");
  AddVersion(*Restore);
  std::string RestoreFile;
  std::string RestoreOut = ".";
  Restore->add_option("BACKUP", RestoreFile, "A backup of the phone's logo partition, or a logo image")->required();
  Restore->add_option("--out", RestoreOut, "Folder for the package")->capture_default_str();

  // CLI11's vector form of parse takes its arguments last first; rend() - 1 leaves out
  // Arguments[0], the program's name.
  std::vector<std::string> Reversed(Arguments.rbegin(), Arguments.rend() - 1);
  try {
    App.parse(Reversed);
  } catch (const CLI::ParseError& E) {
    std::ostringstream Out, Err;
    // App.exit writes help, version text or the error into the two streams and returns 0 for
    // --help and --version, so those end with kExitDone and real errors with kExitUsage.
    const int Code = App.exit(E, Out, Err);
    WriteStd(TStdStream::Out, Out.str());
    WriteStd(TStdStream::Err, Err.str());
    return Code == 0 ? kExitDone : kExitUsage;
  }
  // The IsMember check has limited Language to "zh" or "en".
  const TLanguage Lang = Language == "en" ? TLanguage::English : TLanguage::Chinese;

  if (Pinyin->parsed()) {
    WriteStd(TStdStream::Out, PinyinStem(Text) + "\n");
    return kExitDone;
  }

  if (Info->parsed()) {
    std::vector<std::string> Files;
    for (const std::string& A : InfoArgs)
      for (std::string& File : ExpandWildcards(A)) Files.push_back(std::move(File));
    return InfoFiles(Files, Json, Lang);
  }
  if (Extract->parsed() || Restore->parsed()) {
    // One file, as make takes its pictures: on Windows backslashes become '/', a pattern may name it.
    const std::string& Typed = Extract->parsed() ? ExtractFile : RestoreFile;
    // The pattern must match exactly one file; for example "*.bin" matching three files is refused
    // with "3 files match".
    const std::vector<std::string> Found = ExpandWildcards(Typed);
    if (Found.size() != 1) {
      WriteStd(TStdStream::Err, Typed + ": " + std::to_string(Found.size()) + " files match; name one.\n" +
                                    "Run with --help for more information.\n");
      return kExitUsage;
    }
    if (Extract->parsed()) return ExtractSlots(Found.front(), FolderPath(ExtractOut), Lang);
    return RestoreBackup(Found.front(), FolderPath(RestoreOut), Lang);
  }

  // make is the only command left once the others have returned, and require_subcommand guarantees
  // that one was parsed.
  TBatchOptions Options;
  // Each typed picture may expand to several files, kept in the order typed.
  for (const std::string& P : Pictures)
    for (std::string& File : ExpandWildcards(P)) Options.Pictures.push_back(std::move(File));
  std::transform(Capacity.begin(), Capacity.end(), Capacity.begin(), [](char C) { return C == 'k' ? 'K' : C; });
  Options.Buttons = ButtonsFor(Capacity);
  Options.OutDir = FolderPath(OutDir);
  Options.Jobs = Jobs;
  Options.Language = Lang;
  Options.Frame = FrameOptions(Fit, Crop, Rotate, Background, Dither, MakeItFit);
  return MakeBatch(Options);
}
