#pragma once
// Our colours, texts and pictures as Qt takes them.
#include "Forms.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <string>

class TGraphic;

// A VCL colour, 0x00BBGGRR, and back.
QColor ToQColor(unsigned Color);
TColor FromQColor(const QColor& Color);
// A caption or message: "\r\n" and "\r" break the line.
QString QtText(const std::string& Text);
// The picture's pixels as a QImage over the picture object's own memory: nothing is copied, and
// the image keeps that memory alive (null for an empty picture).
QImage QImageOf(const TGraphic& Graphic);
