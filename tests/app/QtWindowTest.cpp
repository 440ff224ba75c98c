// What only Qt's widgets can tell: the glyph's icon, the widget going with its control, and
// the preview as the window paints it.
#include "AppTestSupport.h"
#include "ToolkitControlsTest.h"

#include "Controls.h"
#include "Graphics.h"
#include "QtSupport.h"

#include <QApplication>
#include <QColorDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QIcon>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace {
using WindowTest = WindowFixture;

TEST_F(WindowTest, QtWindowFlagsAndPalette) {
  StartProgram();
  QWidget* W = QtWindow(*Form1);
  EXPECT_FALSE(W->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(W->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_EQ(W->palette().color(QPalette::Window), QColor(240, 240, 240));
  EXPECT_EQ(W->width() + kWindowFrameWidth, 815);
  EXPECT_EQ(W->height() + kWindowFrameHeight, 527 + kOptionStripHeight);
  EXPECT_EQ(W->pos(), QPoint(330, 158));
}

TEST_F(WindowTest, ButtonsCarryTheTwoPartGlyph) {
  StartProgram();
  for (TBitBtn* B : {Form1->btnBlank, Form1->btnNoBlank}) {
    auto* Button = static_cast<QPushButton*>(QtWidget(*B));
    EXPECT_FALSE(Button->icon().isNull());
    EXPECT_EQ(Button->iconSize(), QSize(16, 16));
    const QImage Normal = Button->icon().pixmap(16, 16, QIcon::Normal).toImage();
    const QImage Disabled = Button->icon().pixmap(16, 16, QIcon::Disabled).toImage();
    EXPECT_NE(Normal, Disabled);
    EXPECT_EQ(qAlpha(Normal.pixel(0, 15)), 0) << "the olive background is not transparent";
  }
}

// A control freed before its window leaves the window's list and takes its widget along; the
// window's end then frees nothing twice (ASan watches).
TEST_F(WindowTest, AControlFreedEarlyTakesItsWidgetAlong) {
  StartProgram();
  Form1->Show();
  QPointer<QWidget> Widget;
  {
    const std::unique_ptr<TLabel> Extra(new TLabel(Form1));
    Widget = QtWidget(*Extra);
    EXPECT_EQ(Form1->ComponentCount(), kComponents + 1);
    EXPECT_EQ(Widget->parentWidget(), QtWindow(*Form1));
  }
  EXPECT_EQ(Form1->ComponentCount(), kComponents);
  EXPECT_TRUE(Widget.isNull());
  CloseProgram();
}

struct PreviewCase {
  const char* Name;
  bool Bmp;  // else the sample JPEG picture
};
void PrintTo(const PreviewCase& C, std::ostream* Os) { *Os << C.Name; }

class QtPreviewTest : public WindowFixture, public testing::WithParamInterface<PreviewCase> {};

// The preview shows the picture object's own decoded pixels: a second decode or a converted
// copy would double the memory of a large picture. The BMP is larger than the room the window
// leaves it, so only its top left part is painted.
TEST_P(QtPreviewTest, ShowsThePictureObjectsPixelsAsDecoded) {
  StartProgram();
  fs::path Picture = ProgramDir / U8Path("猛虎.jpg");
  if (GetParam().Bmp) {
    QImage Pattern(600, 700, QImage::Format_RGB32);
    for (int Y = 0; Y < Pattern.height(); ++Y)
      for (int X = 0; X < Pattern.width(); ++X) Pattern.setPixel(X, Y, qRgb(X * 7 % 256, Y * 13 % 256, (X ^ Y) % 256));
    Picture = ProgramDir / "pattern.bmp";
    ASSERT_TRUE(Pattern.save(QString::fromStdString(Picture.string()), "BMP"));
  }
  Form1->Show();
  Click(Form1->btnBlank, Picture.string());
  TImage* Preview = GetParam().Bmp ? Form1->b_bmp0 : Form1->j_bmp0;
  TImage* Other = GetParam().Bmp ? Form1->j_bmp0 : Form1->b_bmp0;
  const TGraphic& Graphic = GetParam().Bmp ? static_cast<const TGraphic&>(*Form1->SourceBitmap()) : *Form1->Jpeg();
  const QImage Decoded = QImageOf(Graphic);
  ASSERT_FALSE(Decoded.isNull());
  EXPECT_TRUE(Preview->Visible());
  EXPECT_FALSE(Other->Visible());
  EXPECT_EQ(QtShownImage(*Preview).constBits(), Graphic.Pixels().Bits) << "the preview holds pixels of its own";
  EXPECT_EQ(QSize(Preview->Width(), Preview->Height()), Decoded.size()) << "no auto-size";

  const QImage Window = QtWindow(*Form1)->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // Below the design's controls lies the strip of the picture options, drawn over the picture.
  const QRect Visible = QRect(QPoint(480, 0), Decoded.size()) & Window.rect() & QRect(0, 0, Window.width(), 486);
  ASSERT_FALSE(Visible.isEmpty());
  EXPECT_EQ(Window.copy(Visible),
            Decoded.copy(0, 0, Visible.width(), Visible.height()).convertToFormat(QImage::Format_RGB32))
      << "the preview does not paint the picture";
}

INSTANTIATE_TEST_SUITE_P(Previews, QtPreviewTest, testing::Values(PreviewCase{"Jpeg", false}, PreviewCase{"Bmp", true}),
                         [](const testing::TestParamInfo<PreviewCase>& I) { return std::string(I.param.Name); });
}  // namespace

// A drop as Qt delivers it: the drag entering the window, then the drop, with file addresses.
std::vector<std::string> DropPaths() {
  const std::string Dir = U8(fs::temp_directory_path());
  return {Dir + "/u830 拖放/猛虎 图.jpg", Dir + "/第二个.bmp"};
}

void DropFiles(TForm& Form, const std::vector<std::string>& Paths) {
  QMimeData Data;
  QList<QUrl> Urls;
  for (const std::string& P : Paths) Urls << QUrl::fromLocalFile(QString::fromStdString(P));
  Data.setUrls(Urls);
  QWidget* W = QtWindow(Form);
  const QPoint At(10, 10);
  QDragEnterEvent Enter(At, Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(W, &Enter);
  EXPECT_TRUE(Enter.isAccepted()) << "the window refuses the drag of files";
  QDropEvent Drop(QPointF(At), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(W, &Drop);
}

namespace {
// The colour dialog is Qt's own: answered here as a user would, the colour set and accepted.
TEST_F(ToolkitControlsTest, QtColorDialogReturnsTheChosenColour) {
  TColorDialog Dialog(Form.get());
  Dialog.Color = 0x00FF00;
  QColor Offered;
  QTimer::singleShot(0, [&] {
    auto* Chooser = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(Chooser, nullptr);
    Offered = Chooser->currentColor();
    Chooser->setCurrentColor(QColor(0x12, 0x34, 0x56));
    Chooser->accept();
  });
  ASSERT_TRUE(Dialog.Execute());
  EXPECT_EQ(Offered, QColor(0, 0xFF, 0));
  EXPECT_EQ(Dialog.Color, 0x563412u);
  QTimer::singleShot(0, [] {
    if (auto* Chooser = qobject_cast<QColorDialog*>(QApplication::activeModalWidget())) Chooser->reject();
  });
  EXPECT_FALSE(Dialog.Execute());
  EXPECT_EQ(Dialog.Color, 0x563412u);
}

// The drop of something that is not a local file is refused.
TEST_F(ToolkitControlsTest, QtWindowRefusesADragOfNoFiles) {
  Form->SetAcceptDroppedFiles(true);
  int Drops = 0;
  Form->OnDropFiles = [&](TObject*, const std::vector<std::string>&) { ++Drops; };
  QMimeData Data;
  Data.setText(QStringLiteral("猛虎"));
  QDragEnterEvent Enter(QPoint(10, 10), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
  Enter.setAccepted(false);
  QApplication::sendEvent(QtWindow(*Form), &Enter);
  EXPECT_FALSE(Enter.isAccepted());
  QDropEvent Drop(QPointF(10, 10), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(QtWindow(*Form), &Drop);
  EXPECT_EQ(Drops, 0);
}
}  // namespace
