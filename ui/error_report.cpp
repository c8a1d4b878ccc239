// SPDX-License-Identifier: GPL-3.0-or-later
#include "error_report.h"

#include <algorithm>

namespace vok {

// Copies text for display one UTF-16 unit at a time, replacing control characters and stopping
// with an ellipsis at Limit. The check comes before each append, so with Limit 3 "abc" stays whole
// and "abcd" becomes "abc" and the ellipsis.
QString MessageBoxText(const QString& Text, qsizetype Limit) {
    QString Shown;
    const qsizetype Length = Text.size();
    Shown.reserve(std::min(Length, Limit) + 1);
    for (qsizetype Index = 0; Index < Length; ++Index) {
        if (Shown.size() >= Limit) {
            // Never leave half of a surrogate pair at the end.
            if (Shown.back().isHighSurrogate())
                Shown.chop(1);
            Shown += QChar(0x2026);
            break;
        }
        const QChar Char = Text.at(Index);
        if (Char == u'\r') {
            Shown += u'\n';
            // A CR LF pair becomes one line feed and counts once towards Limit.
            if (Index + 1 < Length && Text.at(Index + 1) == u'\n')
                ++Index;
        } else if (Char.unicode() < 32 && Char != u'\n' && Char != u'\t') {
            Shown += QChar(QChar::ReplacementCharacter);
        } else {
            Shown += Char;
        }
    }
    return Shown;
}

} // namespace vok
