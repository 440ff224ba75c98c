#pragma once
// What the Qt toolkit's units share: the native halves of the application and the controls,
// and the widgets behind the form and the controls. Tests about Qt's widgets themselves reach
// them through QtWidget and QtWindow (QtConvert.h has the conversions to Qt's types).
#include "Controls.h"

#include "QtConvert.h"

#include <QImage>
#include <QWidget>

#include <memory>
#include <string>

class QApplication;
class QTranslator;

struct TApplication::TImpl {
  std::unique_ptr<QApplication> App;
  std::unique_ptr<QTranslator> Translator;  // Qt's own words in Chinese, while App lasts
};

struct TControl::TImpl {
  explicit TImpl(QWidget* W) : Widget(W), Owned(W) {}
  QWidget* Widget;
  std::unique_ptr<QWidget> Owned;  // Widget
};

// The widget a control made with Parent lies in: Parent's, or the form's window.
QWidget* QtParent(const TForm& Owner, const TGroupBox* Parent);

// The form's window and the control's widget.
QWidget* QtWindow(const TForm& Form);
QWidget* QtWidget(const TControl& Control);

// The image an image control's widget paints from.
QImage QtShownImage(const TImage& Image);
