// Image controls: a widget that paints the picture object's own pixels.
#include "Controls.h"

#include "Graphics.h"
#include "QtConvert.h"
#include "QtSupport.h"

#include <QPaintEvent>
#include <QPainter>

namespace {
// An image control's face. It paints the part to be repainted straight from the picture's
// pixels; a QPixmap (a QLabel's picture) would be a converted copy of the whole picture, as
// large again as the decoded picture itself.
class PictureView : public QWidget {
public:
  explicit PictureView(QWidget* Parent) : QWidget(Parent) {}
  const QImage& Image() const { return FImage; }
  void SetImage(const QImage& Image) {
    FImage = Image;
    update();
  }

protected:
  void paintEvent(QPaintEvent* E) override {
    const QRect Part = E->rect() & FImage.rect();
    if (Part.isEmpty()) return;
    QPainter Painter(this);
    Painter.drawImage(Part.topLeft(), FImage, Part);
  }

private:
  QImage FImage;
};

}  // namespace

TImage::TImage(TForm* Owner) : TControl(Owner, std::make_unique<TImpl>(new PictureView(QtWindow(*Owner)))) {
  FPicture.OnChange = [this] { PictureChanged(); };
}

TImage::~TImage() = default;

void TImage::PictureChanged() {
  auto* View = static_cast<PictureView*>(QtWidget(*this));
  View->SetImage(FPicture.Graphic() ? QImageOf(*FPicture.Graphic()) : QImage());
  if (FAutoSize && !View->Image().isNull()) View->resize(View->Image().size());
}

QImage QtShownImage(const TImage& Image) { return static_cast<const PictureView*>(QtWidget(Image))->Image(); }

const TGraphic* TImage::Shown() const {
  return static_cast<const PictureView*>(QtWidget(*this))->Image().isNull() ? nullptr : FPicture.Graphic();
}
