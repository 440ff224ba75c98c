#pragma once
// The window's side of a run: messages in boxes, the picture in its preview control.
#include "Run.h"
#include "Unit1.h"

#include <memory>

class TWindowRunHost : public TRunHost {
public:
  explicit TWindowRunHost(TForm1& Form) : FForm(Form) {}
  void Tell(const TRunNote& Note) override { ShowMessage(Note.Text); }
  void PictureKindChosen(TPictureKind Kind) override {
    FForm.j_bmp0->SetVisible(Kind != TPictureKind::Bmp);
    FForm.b_bmp0->SetVisible(Kind == TPictureKind::Bmp);
  }
  void PictureRead(TPictureKind Kind, const TGraphic& Picture) override {
    (Kind == TPictureKind::Bmp ? FForm.b_bmp0 : FForm.j_bmp0)->Picture()->Assign(Picture);
    if (KeepPicture) *KeepPicture = Picture.Clone();
  }
  // Where set, the picture read is kept there too (a clone: the pixels are shared).
  std::unique_ptr<TGraphic>* KeepPicture = nullptr;

private:
  TForm1& FForm;
};
