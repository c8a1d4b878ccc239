// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart_file.h"

#include "qt_text.h"
#include "query/report_writer.h"
#include "window_seams.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#ifdef VOK_HAVE_CHARTS
#include <QSvgGenerator>
#endif

namespace vok {

// Turns a chart into the bytes of a picture file and has them written where the person chooses.
// SaveChartPicture asks for the name first, then calls MakePicture, passes the result to
// ChartPictureBytes and gives the finished bytes to WriteReportFile. A cancelled dialog or a
// picture that cannot be made therefore ends before anything is written.
bool ChartPictureBytes(const TChartPicture& Picture, const QString& FileName, QByteArray& Bytes) {
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::WriteOnly);
#ifdef VOK_HAVE_CHARTS
    if (FileName.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        QSvgGenerator Svg;
        Svg.setOutputDevice(&Buffer);
        Svg.setSize(Picture.Size);
        Svg.setViewBox(QRect(QPoint(0, 0), Picture.Size));
        Svg.setTitle(Picture.Title);
        // Declared after Svg, so it is destroyed first and ends the drawing while the generator
        // and the buffer still exist.
        QPainter Painter(&Svg);
        Picture.Paint(Painter);
        return true;
    }
#else
    Q_UNUSED(FileName);
#endif
    // A Size of 600 x 400 at PixelRatio 2 gives 1200 x 800 pixels, while Paint still draws in 600
    // x 400 coordinates. A new QImage has uninitialised pixels, so Paint has to fill the whole
    // area.
    QImage Image(Picture.Size * Picture.PixelRatio, QImage::Format_ARGB32_Premultiplied);
    Image.setDevicePixelRatio(Picture.PixelRatio);
    {
        QPainter Painter(&Image);
        Picture.Paint(Painter);
    }
    Image.setText(QStringLiteral("Title"), Picture.Title);
    // An empty Size gives a null image, which save refuses; the caller then shows its message.
    return Image.save(&Buffer, "PNG");
}

void SaveChartPicture(QWidget* Parent, TWindowSeams& Seams, const QString& DefaultName,
                      const std::function<TChartPicture()>& MakePicture,
                      const std::string& LoadedFile) {
    TFileDialogSettings Dialog;
    Dialog.Title = QStringLiteral("Save chart as");
    Dialog.Filters = {QStringLiteral("PNG image (*.png)"), QStringLiteral("SVG image (*.svg)")};
    Dialog.DefaultSuffix = QStringLiteral("png");
    Dialog.FileName = DefaultName;
    const std::optional<QString> Chosen = Seams.ChooseFileToSave(Parent, Dialog);
    if (!Chosen)
        return;
    QByteArray Bytes;
    if (!ChartPictureBytes(MakePicture(), *Chosen, Bytes)) {
        Seams.ShowMessage(
            Parent, TMessageKind::Error,
            QStringLiteral("Unable to create file \"%1\": the image could not be made")
                .arg(*Chosen));
        return;
    }
    const TReportWriteResult Written = WriteReportFile(
        FileNameFromQString(*Chosen),
        std::string_view(Bytes.constData(), static_cast<std::size_t>(Bytes.size())), LoadedFile);
    if (!Written.Saved())
        Seams.ShowMessage(Parent, TMessageKind::Error, ToQString(Written.Message));
}

} // namespace vok
