// The preview of the phone's screen before any package exists, the package made from it, and
// opening packages, logo images and backups (by the buttons or by a drop on the window).
#include "Unit1.h"

#include "Dialogs.h"
#include "Exceptions.h"
#include "FileNames.h"
#include "GraphicFormats.h"
#include "Inspect.h"
#include "Restore.h"
#include "SysUtils.h"
#include "UserFolders.h"
#include "WindowRunHost.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
std::string Decibels(double Psnr) {
  char Text[32];
  std::snprintf(Text, sizeof Text, "%.1f", Psnr);
  return Text;
}

// What the preview tells beside the phone's view: the real gzip's size, the capacity the
// checked button gives it (or the limit it misses), and the detail "make it fit" took away.
std::string PreviewInfo(const TPreview& P) {
  std::string Text = "压缩后 " + std::to_string(P.CompressedSize) + " 字节，";
  if (P.Fits)
    Text += "生成时将是 " + P.CapacityLabel + " 版本";
  else
    Text += "超过了所选版本的上限（需要小于 " + std::to_string(P.PayloadLimit) + "），放不进去";
  if (P.ReduceStrength > 0) Text += "\r已缩减细节（与原图相比 PSNR " + Decibels(P.Psnr) + " dB）";
  return Text;
}

std::string KindName(TInspection::TKind Kind) {
  switch (Kind) {
    case TInspection::Package: return "升级包";
    case TInspection::LogoImage: return "第一屏镜像";
    case TInspection::Backup: return "手机第一屏分区的备份";
  }
  return "";
}

// The findings of an opened file, as the box after the open tells them.
std::string InspectionText(const std::string& File, const TInspection& I) {
  std::string Text = ExtractFileName(File) + "：" + KindName(I.Kind) + "，" + std::to_string(I.FileSize) + " 字节";
  if (!I.CapacityLabel.empty()) Text += "\r版本：" + I.CapacityLabel;
  if (!I.PictureEntry.empty()) Text += "\r原图：" + I.PictureEntry;
  for (const TSlotInfo& S : I.Slots) {
    Text += "\r第一屏位置 " + std::to_string(S.Offset) + "：" + std::to_string(S.MemberSize) + " 字节";
    Text += S.Fits.empty() ? "，哪个版本都放不下" : "，可放入 " + S.Fits + " 版本";
    if (!S.Problem.empty()) Text += "（" + S.Problem + "）";
  }
  if (I.WouldInstall)
    Text += I.Kind == TInspection::Package ? "\r可以在手机的恢复模式中安装。" : "\r可以用它生成恢复包。";
  for (const std::string& P : I.Problems) Text += "\r问题：" + P;
  for (const std::string& N : I.Notes) Text += "\r注意：" + N;
  return Text;
}
}  // namespace

void TForm1::btnPreviewClick(TObject*) {
  if (!odPreview->Execute()) return;
  LoadPreview(odPreview->FileName);
}

void TForm1::LoadPreview(const std::string& Picture) {
  FPreviewFile = Picture;
  ForgetOpenedFile();
  RefreshPreview();
}

void TForm1::RefreshPreview() {
  if (FPreviewFile.empty()) return;
  FPhoneView.reset();
  btnGenerate->SetEnabled(false);
  lblInfo->SetCaption("");
  const RunPaths Paths = PathsFor(true, FPreviewFile);
  TWindowRunHost Host(j_bmp0, b_bmp0);
  Host.KeepPicture = &FPreviewPicture;
  TPreview P =
      PreviewPicture(Paths, FPreviewFile, {rbauto->Checked(), RB256->Checked(), rb160->Checked()},
                     {*FSourceBitmap, *FJpeg, *FWorkBitmap, FRowBuffer, FScanPtr, FRowPtr}, Host, FrameOptions());
  if (!P.Made) return;
  FPreviewKind = PictureKindOf(FPreviewFile) == TPictureKind::Bmp ? TPictureKind::Bmp : TPictureKind::Jpeg;
  FPhoneView = std::move(P.Phone);
  lblInfo->SetCaption(PreviewInfo(P));
  btnGenerate->SetEnabled(true);
  ShowPreviewView();
}

// The phone's view in the large image control, or the picture as read in its own.
void TForm1::ShowPreviewView() {
  if (cbPhoneView->Checked() && FPhoneView) {
    b_bmp0->SetVisible(false);
    j_bmp0->SetVisible(true);
    j_bmp0->Picture()->Assign(*FPhoneView);
  } else if (FPreviewPicture) {
    TImage* Shown = FPreviewKind == TPictureKind::Bmp ? b_bmp0 : j_bmp0;
    j_bmp0->SetVisible(Shown == j_bmp0);
    b_bmp0->SetVisible(Shown == b_bmp0);
    Shown->Picture()->Assign(*FPreviewPicture);
  }
}

void TForm1::cbPhoneViewClick(TObject*) { ShowPreviewView(); }

void TForm1::btnGenerateClick(TObject*) {
  if (FPreviewFile.empty()) return;
  MakePackage(true, FPreviewFile);
  ShowPreviewView();
}

void TForm1::FormDropFiles(TObject*, const std::vector<std::string>& Paths) {
  if (Paths.empty()) return;
  // A picture goes to the preview; anything else is opened as a package, image or backup.
  if (AnyPictureKindOfFile(Paths.front()) != TGraphicKind::None)
    LoadPreview(Paths.front());
  else
    OpenFile(Paths.front());
}

void TForm1::btnOpenClick(TObject*) {
  if (!odOpen->Execute()) return;
  OpenFile(odOpen->FileName);
}

void TForm1::ForgetOpenedFile() {
  FOpenedFile.clear();
  FOpenedRestorable = false;
  FOpenedSlots.clear();
  btnRestore->SetEnabled(false);
  btnSaveSlots->SetEnabled(false);
}

void TForm1::OpenFile(const std::string& File) {
  ForgetOpenedFile();
  const TInspection I = InspectFile(File);
  // The first slot's picture is what the phone shows at power-on.
  for (const TSlotInfo& S : I.Slots) {
    if (!S.Decoded) continue;
    b_bmp0->SetVisible(false);
    j_bmp0->SetVisible(true);
    j_bmp0->Picture()->Assign(*S.Picture);
    break;
  }
  FPreviewFile.clear();
  btnGenerate->SetEnabled(false);
  FOpenedFile = File;
  FOpenedRestorable = I.Kind != TInspection::Package && I.WouldInstall;
  btnRestore->SetEnabled(FOpenedRestorable);
  btnSaveSlots->SetEnabled(std::any_of(I.Slots.begin(), I.Slots.end(), [](const TSlotInfo& S) { return S.Decoded; }));
  FOpenedSlots = I.Slots;
  lblInfo->SetCaption(ExtractFileName(File) + "：" + KindName(I.Kind) +
                      (I.WouldInstall ? "" : "，有问题（详见提示框）"));
  ShowMessage(InspectionText(File, I));
}

void TForm1::btnRestoreClick(TObject*) {
  if (!FOpenedRestorable) return;
  const RunPaths Paths = PathsFor(false, FOpenedFile);
  const std::string Package = MakeRestorePackage(Paths, FOpenedFile, Paths.BasePath);
  ShowMessage("恢复包已生成：" + SystemPathOf(Package) +
              "\r在恢复模式中安装它，手机的第一屏就会变回窗口右边显示的图片。");
}

// Each picture of the opened file as a BMP and a PNG beside the packages; either gives back the
// same frame when it is made into a package again.
void TForm1::btnSaveSlotsClick(TObject*) {
  std::string Saved;
  for (std::size_t I = 0; I < FOpenedSlots.size(); ++I) {
    const TSlotInfo& S = FOpenedSlots[I];
    if (!S.Decoded) continue;
    for (const char* Extension : {".bmp", ".png"}) {
      const std::string Name = FFolders.PackageDir + SlotPictureName(FOpenedFile, I, S.Offset, Extension);
      SaveSlotPicture(S, Name);
      Saved += "\r" + SystemPathOf(Name);
    }
  }
  ShowMessage("图片已保存：" + Saved);
}
