// SPDX-License-Identifier: GPL-3.0-or-later
// vok-render-icon SVG OUTDIR: draws the program's icon from its SVG at the sizes the desktops ask
// for, as vok-SIZE.png each, and packs them into vok.ico for the Windows resources. It runs at
// build time (under Wine in a Windows cross build), so it needs nothing but Qt Gui and Qt Svg.

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr std::array<int, 7> Sizes{16, 24, 32, 48, 64, 128, 256};

void AppendLittleEndian(QByteArray& Out, std::uint32_t Value, int Bytes) {
    for (int I = 0; I < Bytes; ++I)
        Out.append(static_cast<char>((Value >> (8 * I)) & 0xFFu));
}

// An .ico whose images are PNGs, as Windows reads them since Vista: a header, one directory
// entry per image, then the images.
QByteArray IconFile(const std::vector<std::pair<int, QByteArray>>& Images) {
    QByteArray Out;
    AppendLittleEndian(Out, 0, 2); // reserved
    AppendLittleEndian(Out, 1, 2); // an icon, not a cursor
    AppendLittleEndian(Out, static_cast<std::uint32_t>(Images.size()), 2);
    std::uint32_t Offset = 6 + 16 * static_cast<std::uint32_t>(Images.size());
    for (const auto& [Size, Png] : Images) {
        const std::uint32_t Side = Size >= 256 ? 0 : static_cast<std::uint32_t>(Size); // 0 is 256
        AppendLittleEndian(Out, Side, 1);
        AppendLittleEndian(Out, Side, 1);
        AppendLittleEndian(Out, 0, 1);  // no palette
        AppendLittleEndian(Out, 0, 1);  // reserved
        AppendLittleEndian(Out, 1, 2);  // colour planes
        AppendLittleEndian(Out, 32, 2); // bits per pixel
        AppendLittleEndian(Out, static_cast<std::uint32_t>(Png.size()), 4);
        AppendLittleEndian(Out, Offset, 4);
        Offset += static_cast<std::uint32_t>(Png.size());
    }
    for (const auto& Image : Images)
        Out.append(Image.second);
    return Out;
}

bool WriteFile(const QString& Name, const QByteArray& Bytes) {
    QFile File(Name);
    return File.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           File.write(Bytes) == Bytes.size() && File.flush();
}

} // namespace

int main(int Argc, char** Argv) {
    if (Argc != 3) {
        std::fprintf(stderr, "usage: vok-render-icon SVG OUTDIR\n");
        return 2;
    }
    QSvgRenderer Renderer{QString::fromLocal8Bit(Argv[1])};
    if (!Renderer.isValid()) {
        std::fprintf(stderr, "vok-render-icon: cannot read %s\n", Argv[1]);
        return 1;
    }
    const QString Folder = QString::fromLocal8Bit(Argv[2]);
    std::vector<std::pair<int, QByteArray>> Images;
    for (const int Size : Sizes) {
        QImage Image(Size, Size, QImage::Format_ARGB32_Premultiplied);
        Image.fill(Qt::transparent);
        {
            QPainter Painter(&Image);
            Painter.setRenderHint(QPainter::Antialiasing);
            Renderer.render(&Painter);
        }
        QByteArray Png;
        QBuffer Buffer(&Png);
        Buffer.open(QIODevice::WriteOnly);
        if (!Image.save(&Buffer, "PNG") ||
            !WriteFile(QStringLiteral("%1/vok-%2.png").arg(Folder).arg(Size), Png)) {
            std::fprintf(stderr, "vok-render-icon: cannot write the %d px image\n", Size);
            return 1;
        }
        Images.emplace_back(Size, Png);
    }
    if (!WriteFile(Folder + QStringLiteral("/vok.ico"), IconFile(Images))) {
        std::fprintf(stderr, "vok-render-icon: cannot write vok.ico\n");
        return 1;
    }
    return 0;
}
