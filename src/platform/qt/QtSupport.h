#pragma once
// What the Qt toolkit's units share: colours, texts, pictures as Qt takes them, and the message
// box that the application's error handler and MessageBoxA both show.
#include <QColor>
#include <QImage>
#include <QString>

#include <string>

class QWidget;
class TGraphic;

// A VCL colour, 0x00BBGGRR.
QColor ToQColor(unsigned Color);
// A caption or message: "\r\n" and "\r" break the line.
QString QtText(const std::string& Text);
// The picture's pixels as a QImage over the picture object's own memory: nothing is copied, and
// the image keeps that memory alive (null for an empty picture).
QImage QImageOf(const TGraphic& Graphic);
// A modal box owned by Owner (nullptr: the application) with the flags' icon (MB_ICON…);
// answered by the test seam when one is installed (Dialogs.h).
int QtMessageBox(QWidget* Owner, const std::string& Text, const std::string& Caption, unsigned Type);
