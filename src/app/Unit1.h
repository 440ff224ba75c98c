#pragma once
// The main window, TForm1, and the generation run.
//
// How a run flows: a click on btnBlank or btnNoBlank calls GenerateFromPicture, which asks od1
// for a picture, makes the package folder current, fixes the base path (RunPaths, in the
// package library) and hands the rest to GeneratePackage (src/run/, shared with u830pack):
// the picture copied into temp/, the extension test, the preview (through the window's run
// host) and the 24-bit working bitmap, the raw RGB565 frame, gzip, the capacity from the
// radio buttons, temp/logo_new.img, version.xml and the readme, zip over the template package
// and the update package published under its pinyin name (IMCode's GetPinyin), checked before
// the completion message names it. Every stage raises the platform's exceptions; the click's
// guard shows them, and the working files of a failed run stay in temp/ to be replaced by the
// next one.
//
// The window uses only the platform's interfaces in src/platform/ (streams, files, picture
// objects, the registry of picture extensions, and the toolkit's Forms, Controls and Dialogs);
// the build links them with the platform's backends: posix/ or win32/ for the system services
// and embedded files, qt/ or user32/ for the window toolkit.
#include "Controls.h"
#include "Dialogs.h"
#include "Forms.h"
#include "Graphics.h"
#include "Jpeg.h"
#include "LogoSlots.h"
#include "ProgramFolders.h"
#include "Rgb565.h"
#include "Run.h"
#include "RunPaths.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The strip of the picture options and the preview, below the design's window.
inline constexpr int kOptionStripHeight = 124;

class TForm1 : public TForm {
public:
  TForm1();
  ~TForm1() override;

  // The window's components, in the order of its form definition; the window owns them.
  TBitBtn* btnNoBlank;
  TLabel* Label1;
  TLabel* Label2;
  TLabel* Label3;
  TImage* j_bmp0;
  TImage* b_bmp0;
  TOpenPictureDialog* od1;
  TLabel* Label4;
  TBitBtn* btnBlank;
  TLabel* Label5;
  TRadioButton* rb128;
  TRadioButton* RB256;
  TRadioButton* rb160;
  TMemo* Memo1;
  TRadioButton* rbauto;
  TLabel* Label6;
  // Made only where the user's folders stand in for the program directory (nullptr
  // otherwise): where the packages go; a click opens that folder.
  TLabel* Label7 = nullptr;

  // The strip below the design's controls: how the picture becomes the frame, the phone's view
  // before any package exists, and opening packages, logo images and backups. Every choice
  // starts at the design's behaviour (as is, no reduction, no dither).
  TLabel* lblFit;
  TComboBox* cbFit;
  TLabel* lblCrop;
  TComboBox* cbCrop;
  TLabel* lblTurn;
  TComboBox* cbTurn;
  TButton* btnBackground;
  TColorDialog* cdBackground;
  TCheckBox* cbMakeItFit;
  TLabel* lblDither;
  TComboBox* cbDither;
  TCheckBox* cbPhoneView;
  TButton* btnPreview;
  TButton* btnGenerate;
  TButton* btnOpen;
  TButton* btnRestore;
  TButton* btnSaveSlots;
  TLabel* lblInfo;
  TOpenPictureDialog* odPreview;
  TOpenPictureDialog* odOpen;

  void btnNoBlankClick(TObject* Sender);
  void Label2MouseEnter(TObject* Sender);
  void Label2MouseLeave(TObject* Sender);
  void Label2Click(TObject* Sender);
  void Label3Click(TObject* Sender);
  void FormCreate(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void btnBlankClick(TObject* Sender);
  void Label6Click(TObject* Sender);
  void Label6MouseEnter(TObject* Sender);
  void Label6MouseLeave(TObject* Sender);
  void Label7Click(TObject* Sender);
  void OptionsChange(TObject* Sender);
  void btnBackgroundClick(TObject* Sender);
  void cbPhoneViewClick(TObject* Sender);
  void btnPreviewClick(TObject* Sender);
  void btnGenerateClick(TObject* Sender);
  void btnOpenClick(TObject* Sender);
  void btnRestoreClick(TObject* Sender);
  void btnSaveSlotsClick(TObject* Sender);
  void FormDropFiles(TObject* Sender, const std::vector<std::string>& Paths);

  // The options as the controls have them now.
  TFrameOptions FrameOptions() const;
  // Loads a picture into the preview without a run: the phone's view, the compressed size and
  // the capacity; the picture opened by a drop or by btnPreview.
  void LoadPreview(const std::string& Picture);
  // Opens a package, a logo image or a backup and shows what it holds.
  void OpenFile(const std::string& File);
  // For tests: what the preview and the open action hold.
  const std::string& PreviewFile() const { return FPreviewFile; }
  const TBitmap* PhoneViewBitmap() const { return FPhoneView.get(); }
  const std::string& OpenedFile() const { return FOpenedFile; }

  // For tests: the picture objects while the window owns them.
  const TBitmap* SourceBitmap() const { return FSourceBitmap.get(); }
  const TBitmap* WorkBitmap() const { return FWorkBitmap.get(); }
  const TJPEGImage* Jpeg() const { return FJpeg.get(); }
  const TProgramFolders& Folders() const { return FFolders; }

private:
  std::unique_ptr<TBitmap> FSourceBitmap;
  std::unique_ptr<TBitmap> FWorkBitmap;
  std::unique_ptr<TJPEGImage> FJpeg;
  std::uint8_t* FScanPtr = nullptr;
  std::uint16_t* FRowPtr = nullptr;
  TRowBuffer FRowBuffer{};
  TProgramFolders FFolders;  // chosen at start-up
  TColor FBackground = clBlack;
  std::string FPreviewFile;                   // the picture the preview shows, "" for none
  std::unique_ptr<TBitmap> FPhoneView;        // its frame as the phone shows it
  std::unique_ptr<TGraphic> FPreviewPicture;  // the picture as read, for the picture view
  TPictureKind FPreviewKind = TPictureKind::Jpeg;
  std::string FOpenedFile;              // the package, logo image or backup opened last
  bool FOpenedRestorable = false;       // it can go back to the phone in a restore package
  std::vector<TSlotInfo> FOpenedSlots;  // its slots, their pictures decoded

  void GenerateFromPicture(bool RelativePaths);
  // The run on PickedFile with the options of the window.
  void MakePackage(bool RelativePaths, const std::string& PickedFile);
  // The paths of a run on PickedFile in the package folder.
  RunPaths PathsFor(bool RelativePaths, const std::string& PickedFile) const;
  void BuildControls();
  void BuildOptionControls();
  void EnableOptionControls();
  void RefreshPreview();
  void ForgetOpenedFile();
  void ShowPreviewView();
};

extern TForm1* Form1;
