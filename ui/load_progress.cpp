// SPDX-License-Identifier: GPL-3.0-or-later
#include "load_progress.h"

#include <QLocale>

#include <algorithm>
#include <limits>

namespace vok {

QString LoadProgressText(std::uint64_t BytesRead, std::uint64_t FileSize) {
    constexpr std::uint64_t MB = std::uint64_t{1} << 20;
    constexpr std::uint64_t KB = std::uint64_t{1} << 10;
    // A file that grew while it was read gives more bytes than its size at opening.
    const std::uint64_t Size = std::max(FileSize, BytesRead);
    std::uint64_t Percent = 100;
    if (Size > std::numeric_limits<std::uint64_t>::max() / 100)
        Percent = BytesRead / (Size / 100);
    else if (Size > 0)
        Percent = BytesRead * 100 / Size;
    const bool InMB = Size >= 10 * MB;
    const std::uint64_t Unit = InMB ? MB : KB;
    // Both rounded alike, so that a whole file reads "N of N".
    const auto Rounded = [Unit](std::uint64_t Bytes) {
        return Bytes / Unit + (Bytes % Unit) * 2 / Unit;
    };
    return QStringLiteral("Loading... %1% (%2 of %3 %4)")
        .arg(Percent)
        .arg(Rounded(BytesRead))
        .arg(Rounded(Size))
        .arg(InMB ? QStringLiteral("MB") : QStringLiteral("KB"));
}

QString LoadProgressText(std::uint64_t BytesRead, std::uint64_t FileSize, std::size_t Records) {
    // The locale's own grouping, also where it would leave it out (the C locale does).
    QLocale Locale;
    Locale.setNumberOptions(QLocale::DefaultNumberOptions);
    return LoadProgressText(BytesRead, FileSize) +
           QStringLiteral(", %1 records").arg(Locale.toString(static_cast<qulonglong>(Records)));
}

QString LoadingStatusText(const QString& FileName) {
    return QStringLiteral("Loading %1...").arg(FileName);
}

QString LoadCancelledText(const QString& FileName, const QString& LoadedFile) {
    return LoadedFile.isEmpty()
               ? QStringLiteral("Load of %1 cancelled; no file is loaded").arg(FileName)
               : QStringLiteral("Load of %1 cancelled; %2 is still loaded")
                     .arg(FileName, LoadedFile);
}

} // namespace vok
