#pragma once
// What the Qt toolkit's units share: the native halves of the application, the form and the
// controls, colours, texts, and pictures as Qt takes them. Tests about Qt's widgets themselves
// reach them through QtWidget and QtWindow.
#include "Controls.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

#include <memory>
#include <string>

class QApplication;
class QTranslator;
class TGraphic;

struct TApplication::TImpl {
  std::unique_ptr<QApplication> App;
  std::unique_ptr<QTranslator> Translator;  // Qt's own words in Chinese, while App lasts
};

struct TControl::TImpl {
  explicit TImpl(QWidget* W) : Widget(W), Owned(W) {}
  QWidget* Widget;
  std::unique_ptr<QWidget> Owned;  // Widget
};

// The form's window and the control's widget.
QWidget* QtWindow(const TForm& Form);
QWidget* QtWidget(const TControl& Control);

// The image an image control's widget paints from.
QImage QtShownImage(const TImage& Image);

// A VCL colour, 0x00BBGGRR, and back.
QColor ToQColor(unsigned Color);
TColor FromQColor(const QColor& Color);
// A caption or message: "\r\n" and "\r" break the line.
QString QtText(const std::string& Text);
// The picture's pixels as a QImage over the picture object's own memory: nothing is copied, and
// the image keeps that memory alive (null for an empty picture).
QImage QImageOf(const TGraphic& Graphic);
