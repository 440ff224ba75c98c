// The open-picture dialog: Qt's own file dialog with a preview pane beside the file list.
#include "Dialogs.h"

#include "DialogsBackend.h"
#include "GraphicFormats.h"
#include "Graphics.h"
#include "QtConvert.h"
#include "QtSupport.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QStringList>

#include <memory>

namespace {
// "bmp,jpg|*.bmp;*.jpg|…" as Qt's "bmp,jpg (*.bmp *.jpg);;…".
QStringList QtFilters(const std::string& Filter) {
  const QStringList Parts = QString::fromStdString(Filter).split(QChar('|'));
  QStringList Result;
  for (qsizetype I = 0; I + 1 < Parts.size(); I += 2)
    Result << Parts[I] + " (" + QString(Parts[I + 1]).replace(QChar(';'), QChar(' ')) + ")";
  return Result;
}

// The preview pane beside the file list: the selected picture, scaled down to fit.
void AddPreview(QFileDialog& Dialog) {
  auto* Layout = qobject_cast<QGridLayout*>(Dialog.layout());
  if (!Layout) return;
  auto* Preview = new QLabel(&Dialog);
  Preview->setObjectName(QStringLiteral("preview"));
  Preview->setFixedSize(160, 240);
  Preview->setAlignment(Qt::AlignCenter);
  Preview->setFrameShape(QFrame::StyledPanel);
  Layout->addWidget(Preview, 0, Layout->columnCount(), Layout->rowCount(), 1);
  QObject::connect(&Dialog, &QFileDialog::currentChanged, Preview, [Preview](const QString& Path) {
    QImage Image;
    try {
      std::unique_ptr<TGraphic> Picture = GraphicForFile(Path.toStdString());
      if (Picture) Picture->LoadFromFile(Path.toStdString());
      if (Picture) Image = QImageOf(*Picture);
    } catch (...) {
      // A file that is no picture simply shows no preview.
    }
    Preview->setPixmap(Image.isNull() ? QPixmap()
                                      : QPixmap::fromImage(Image.scaled(Preview->size(), Qt::KeepAspectRatio,
                                                                        Qt::SmoothTransformation)));
  });
}

}  // namespace

bool BackendOpenDialog(TOpenPictureDialog& Picker, TForm* Owner) {
  QFileDialog Dialog(Owner ? QtWindow(*Owner) : nullptr);
  Dialog.setOption(QFileDialog::DontUseNativeDialog);
  Dialog.setAcceptMode(QFileDialog::AcceptOpen);
  Dialog.setFileMode(QFileDialog::AnyFile);  // a typed name of a missing file is returned too
  Dialog.setFilter(Dialog.filter() & ~QDir::CaseSensitive);
  Dialog.setNameFilters(QtFilters(Picker.Filter));
  AddPreview(Dialog);
  if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty()) return false;
  Picker.FileName = QFileInfo(Dialog.selectedFiles().front()).absoluteFilePath().toStdString();
  return true;
}
