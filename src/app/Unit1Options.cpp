// The strip of picture options below the design's controls, and the options it gives a run.
#include "Unit1.h"

#include "Dialogs.h"

namespace {
// The design's client area ends at 486 (btnNoBlank's bottom); the strip's rows lie below it.
constexpr int kRow1 = 492, kRow2 = 520, kRow3 = 548, kRow4 = 578;

// The items of each drop-down list, in the order of the option values they stand for.
const std::vector<std::string> kFitItems{"原样（不缩放，要求320*480）", "适应（完整显示，四周留边）",
                                         "填充（铺满屏幕，裁掉多余）", "拉伸（铺满屏幕，比例改变）"};
// kFitModes, kCropAnchors, kTurns and kDithers are read by a combo's ItemIndex, so each must keep
// the order of its item list; index 2 of cbFit gives TFitMode::Cover.
constexpr TFitMode kFitModes[] = {TFitMode::AsIs, TFitMode::Contain, TFitMode::Cover, TFitMode::Stretch};
const std::vector<std::string> kCropItems{"居中", "顶部", "底部", "左侧", "右侧"};
constexpr TCropAnchor kCropAnchors[] = {TCropAnchor::Centre, TCropAnchor::Top, TCropAnchor::Bottom, TCropAnchor::Left,
                                        TCropAnchor::Right};
const std::vector<std::string> kTurnItems{"按照片自带的方向", "不旋转", "顺时针转90度", "逆时针转90度", "转180度"};
constexpr TTurn kTurns[] = {TTurn::FromExif, TTurn::None, TTurn::Cw90, TTurn::Ccw90, TTurn::Half};
const std::vector<std::string> kDitherItems{"无", "有序抖动", "误差扩散"};
constexpr TDither kDithers[] = {TDither::None, TDither::Ordered, TDither::Diffusion};

// Chosen falls back to the first value when the index is -1 (nothing chosen) or past the array.
// For example, ItemIndex 5 against the three kDithers gives TDither::None.
template <typename T, std::size_t N>
T Chosen(const TComboBox* Box, const T (&Values)[N]) {
  const int I = Box->ItemIndex();
  return I >= 0 && static_cast<std::size_t>(I) < N ? Values[I] : Values[0];
}
}  // namespace

// BuildOptionControls is called at the end of BuildControls, so every strip control exists before
// FormCreate makes the picture objects. RefreshPreview reaches those objects only once
// FPreviewFile is set.
void TForm1::BuildOptionControls() {
  const auto Changed = [this](TObject* S) { OptionsChange(S); };
  // Labels sit 4 pixels below their row's top, beside the 22-pixel combo of the same row.
  const auto Label = [this](int Left, int Top, int Width, const char* Caption) {
    TLabel* L = new TLabel(this);
    L->SetBounds(Left, Top + 4, Width, 13);
    L->SetCaption(Caption);
    return L;
  };
  // Each list starts at item 0, the design's behaviour. The index is set before OnChange is
  // attached, so building the strip never runs OptionsChange.
  const auto Combo = [&](int Left, int Top, int Width, const std::vector<std::string>& Items) {
    TComboBox* C = new TComboBox(this);
    C->SetBounds(Left, Top, Width, 22);
    C->SetItems(Items);
    C->SetItemIndex(0);
    C->OnChange = Changed;
    return C;
  };
  const auto Button = [this](int Left, int Top, int Width, const char* Caption) {
    TButton* B = new TButton(this);
    B->SetBounds(Left, Top, Width, 25);
    B->SetCaption(Caption);
    return B;
  };

  lblFit = Label(8, kRow1, 64, "适应屏幕：");
  cbFit = Combo(72, kRow1, 200, kFitItems);
  lblCrop = Label(284, kRow1, 64, "保留部分：");
  cbCrop = Combo(348, kRow1, 64, kCropItems);
  lblTurn = Label(424, kRow1, 40, "旋转：");
  cbTurn = Combo(464, kRow1, 130, kTurnItems);
  btnBackground = Button(606, kRow1 - 1, 96, "背景颜色…");
  btnBackground->OnClick = [this](TObject* S) { btnBackgroundClick(S); };
  cdBackground = new TColorDialog(this);

  cbMakeItFit = new TCheckBox(this);
  cbMakeItFit->SetBounds(8, kRow2 + 2, 260, 17);
  cbMakeItFit->SetCaption("图片太大时缩减细节，直到放得进所选版本");
  cbMakeItFit->OnClick = Changed;
  lblDither = Label(284, kRow2, 64, "色彩抖动：");
  cbDither = Combo(348, kRow2, 110, kDitherItems);
  cbPhoneView = new TCheckBox(this);
  cbPhoneView->SetBounds(480, kRow2 + 2, 200, 17);
  cbPhoneView->SetCaption("预览手机上显示的效果");
  // Checked at the start, so ShowPreviewView shows the phone's view whenever FPhoneView exists.
  cbPhoneView->SetChecked(true);
  cbPhoneView->OnClick = [this](TObject* S) { cbPhoneViewClick(S); };

  btnPreview = Button(8, kRow3, 130, "载入图片预览…");
  btnPreview->OnClick = [this](TObject* S) { btnPreviewClick(S); };
  btnGenerate = Button(146, kRow3, 130, "用预览的图片生成");
  btnGenerate->OnClick = [this](TObject* S) { btnGenerateClick(S); };
  // btnGenerate waits for a preview that RefreshPreview made. btnRestore and btnSaveSlots wait for
  // OpenFile.
  btnGenerate->SetEnabled(false);
  btnOpen = Button(284, kRow3, 160, "打开升级包或备份…");
  btnOpen->OnClick = [this](TObject* S) { btnOpenClick(S); };
  btnRestore = Button(452, kRow3, 160, "用打开的备份生成恢复包");
  btnRestore->OnClick = [this](TObject* S) { btnRestoreClick(S); };
  btnRestore->SetEnabled(false);
  btnSaveSlots = Button(620, kRow3, 150, "保存其中的图片");
  btnSaveSlots->OnClick = [this](TObject* S) { btnSaveSlotsClick(S); };
  btnSaveSlots->SetEnabled(false);

  lblInfo = new TLabel(this);
  lblInfo->SetBounds(8, kRow4, 790, 28);
  lblInfo->SetCaption("可以把图片、升级包或备份拖到窗口上。");
  lblInfo->SetWordWrap(true);

  odPreview = new TOpenPictureDialog(this);
  odPreview->Filter = "图片|*.bmp;*.jpg;*.jpeg;*.jpe;*.png|所有文件|*.*";
  odOpen = new TOpenPictureDialog(this);
  odOpen->Filter = "升级包、第一屏镜像或备份|*.supk;*.zip;*.img|所有文件|*.*";

  // This tab order replaces the one BuildControls set just before the call. It repeats the
  // design's controls first, then the strip's.
  SetTabOrder({btnNoBlank, btnBlank, rb128, RB256, rb160, Memo1, rbauto, cbFit, cbCrop, cbTurn, btnBackground,
               cbMakeItFit, cbDither, cbPhoneView, btnPreview, btnGenerate, btnOpen, btnRestore, btnSaveSlots});
  // The capacity buttons decide the capacity the preview names.
  for (TRadioButton* R : {rb128, RB256, rb160, rbauto}) R->OnClick = Changed;
  // A drop goes to FormDropFiles: a picture is sent to the preview and any other file is opened.
  SetAcceptDroppedFiles(true);
  OnDropFiles = [this](TObject* S, const std::vector<std::string>& Paths) { FormDropFiles(S, Paths); };
  // With cbFit at item 0 (as is), this leaves the crop, turn and background controls disabled.
  EnableOptionControls();
}

TFrameOptions TForm1::FrameOptions() const {
  TFrameOptions O;
  O.Fit.Mode = Chosen(cbFit, kFitModes);
  O.Fit.Crop = Chosen(cbCrop, kCropAnchors);
  O.Fit.Turn = Chosen(cbTurn, kTurns);
  // The colour is split from its lowest byte up: FBackground 0x123456 gives Background {0x56,
  // 0x34, 0x12}.
  O.Fit.Background[0] = static_cast<std::uint8_t>(FBackground & 0xFF);
  O.Fit.Background[1] = static_cast<std::uint8_t>((FBackground >> 8) & 0xFF);
  O.Fit.Background[2] = static_cast<std::uint8_t>((FBackground >> 16) & 0xFF);
  O.Dither = Chosen(cbDither, kDithers);
  O.MakeItFit = cbMakeItFit->Checked();
  return O;
}

// The crop, the turn and the background mean something only where the picture is fitted.
void TForm1::EnableOptionControls() {
  // Crop is enabled only for Cover, background only for Contain, and turn for every mode but AsIs.
  // For example, Stretch enables only the turn.
  const TFitMode Mode = Chosen(cbFit, kFitModes);
  cbCrop->SetEnabled(Mode == TFitMode::Cover);
  cbTurn->SetEnabled(Mode != TFitMode::AsIs);
  btnBackground->SetEnabled(Mode == TFitMode::Contain);
}

// OptionsChange is shared by the three combos, the dither combo, cbMakeItFit and the four capacity
// radio buttons. RefreshPreview does nothing while no picture is previewed.
void TForm1::OptionsChange(TObject*) {
  EnableOptionControls();
  RefreshPreview();
}

// The dialog opens on the current colour. A cancel leaves FBackground and the preview as they
// were.
void TForm1::btnBackgroundClick(TObject*) {
  cdBackground->Color = FBackground;
  if (!cdBackground->Execute()) return;
  FBackground = cdBackground->Color;
  RefreshPreview();
}
