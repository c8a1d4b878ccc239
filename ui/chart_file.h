// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Save Chart..." of every page that draws one: the picture made whole in memory as PNG or SVG,
// then written by the report's writer, so that it never replaces the log being analysed and an
// earlier file stays whole when the write fails.

#include <QByteArray>
#include <QSize>
#include <QString>

#include <functional>
#include <string>

class QPainter;
class QWidget;

namespace vok {

class TWindowSeams;

struct TChartPicture {
    QSize Size;
    qreal PixelRatio = 1; // a PNG's pixels per point of Size
    QString Title;        // kept in the file: a saved picture is seen far from the window
    std::function<void(QPainter&)> Paint;
};

// The picture as SVG when FileName ends in .svg (where Qt Svg is built in), else as PNG; false
// when it could not be made.
bool ChartPictureBytes(const TChartPicture& Picture, const QString& FileName, QByteArray& Bytes);

// Asks where to save ("Save chart as", PNG or SVG, DefaultName offered) and writes the picture
// there; the picture is made only once a file is chosen. Failures are told in a message box.
void SaveChartPicture(QWidget* Parent, TWindowSeams& Seams, const QString& DefaultName,
                      const std::function<TChartPicture()>& MakePicture,
                      const std::string& LoadedFile);

} // namespace vok
