// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt_text.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QUrl>

namespace vok {

QString ToQString(std::string_view Utf8) {
    return QString::fromUtf8(Utf8.data(), static_cast<qsizetype>(Utf8.size()));
}

std::string ToUtf8(const QString& Text) {
    const QByteArray Bytes = Text.toUtf8();
    return {Bytes.constData(), static_cast<std::size_t>(Bytes.size())};
}

QString FileNameToQString(std::string_view FileName) {
#ifdef Q_OS_WIN
    // The loader widens its names from UTF-8, whatever the ANSI code page is.
    return ToQString(FileName);
#else
    return QFile::decodeName(QByteArray(FileName.data(), static_cast<qsizetype>(FileName.size())));
#endif
}

std::string FileNameFromQString(const QString& FileName) {
#ifdef Q_OS_WIN
    // Qt's dialogs and drops give "C:/logs/ERRORS.txt"; a Windows user reads and types
    // "C:\logs\ERRORS.txt", and every text that names the file shows it the way it is kept.
    return ToUtf8(QDir::toNativeSeparators(FileName));
#else
    const QByteArray Bytes = QFile::encodeName(FileName);
    return {Bytes.constData(), static_cast<std::size_t>(Bytes.size())};
#endif
}

std::string FileNameFromUrl(const QUrl& Url) {
    if (!Url.isLocalFile())
        return {};
#ifndef Q_OS_WIN
    if (Url.host().isEmpty()) {
        // QUrl keeps an escape that is not UTF-8 (%FF) as it is in its encoded form, so decoding
        // the escapes here gives back the exact bytes of the name.
        const QByteArray Bytes =
            QByteArray::fromPercentEncoding(Url.path(QUrl::FullyEncoded).toLatin1());
        return {Bytes.constData(), static_cast<std::size_t>(Bytes.size())};
    }
#endif
    return FileNameFromQString(Url.toLocalFile());
}

} // namespace vok
