// The controls' shared half: the picture a control shows, the colours and handlers kept for
// the toolkit. The backend defines the native half.
#include "Controls.h"

#include "ControlsBackend.h"
#include "Exceptions.h"
#include "FileNames.h"
#include "GraphicFormats.h"
#include "Graphics.h"

void TControl::Fire(const TNotifyEvent& Event) {
  // An empty handler is skipped; otherwise it gets this control as sender and runs inside
  // Application->Guard.
  if (Event) Application->Guard([&] { Event(this); });
}

void TControl::SetFontColor(TColor Color) {
  FFontColor = Color;
  BackendApplyFontColor(*this);
}

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

// FGraphic is replaced only after the load succeeds, so a failing file keeps the old picture and
// fires no OnChange.
void TPicture::LoadFromFile(const std::string& FileName) {
  std::unique_ptr<TGraphic> Graphic = GraphicForFile(FileName);
  if (!Graphic) throw EInvalidGraphic("Unknown picture file extension (" + ExtractFileExt(FileName) + ")");
  Graphic->LoadFromFile(FileName);
  FGraphic = std::move(Graphic);
  if (OnChange) OnChange();
}

void TPicture::Assign(const TGraphic& Source) {
  FGraphic = Source.Clone();
  if (OnChange) OnChange();
}

void TPicture::Clear() {
  FGraphic.reset();
  if (OnChange) OnChange();
}

// Searches the form's components for the control whose native control is Native; a null Native or
// no match gives null.
TControl* TForm::ControlOf(const void* Native) const {
  if (!Native) return nullptr;
  for (int I = 0; I < ComponentCount(); ++I)
    if (auto* C = dynamic_cast<TControl*>(Components(I)); C && C->Native() == Native) return C;
  return nullptr;
}
