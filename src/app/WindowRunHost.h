#pragma once
// The window's side of a run: messages in boxes, the picture in its preview control (j_bmp0
// for every picture but a BMP, b_bmp0 for a BMP).
#include "Controls.h"
#include "Dialogs.h"
#include "Run.h"

#include <memory>

class TWindowRunHost : public TRunHost {
public:
  TWindowRunHost(TImage* PicturePreview, TImage* BitmapPreview)
      : FPicturePreview(PicturePreview), FBitmapPreview(BitmapPreview) {}
  void Tell(const TRunNote& Note) override { ShowMessage(Note.Text); }
  void PictureKindChosen(TPictureKind Kind) override {
    FPicturePreview->SetVisible(Kind != TPictureKind::Bmp);
    FBitmapPreview->SetVisible(Kind == TPictureKind::Bmp);
  }
  void PictureRead(TPictureKind Kind, const TGraphic& Picture) override {
    (Kind == TPictureKind::Bmp ? FBitmapPreview : FPicturePreview)->Picture()->Assign(Picture);
    if (KeepPicture) *KeepPicture = Picture.Clone();
  }
  // Where set, the picture read is kept there too (a clone: the pixels are shared).
  std::unique_ptr<TGraphic>* KeepPicture = nullptr;

private:
  TImage* FPicturePreview;
  TImage* FBitmapPreview;
};
