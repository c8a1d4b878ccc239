// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a failure reaches the person: in a message box that stays readable, whatever it quotes.

#include "qt_text.h"

#include <QString>

#include <exception>
#include <string_view>

namespace vok {

// Characters of a message shown in a box before it is cut short.
inline constexpr qsizetype MessageBoxTextLimit = 400;

// Text fit for a message box: line ends as plain line feeds, control bytes (a binary line
// quoted by the loader) as replacement characters, and anything past Limit characters cut off
// and marked with an ellipsis.
QString MessageBoxText(const QString& Text, qsizetype Limit = MessageBoxTextLimit);

// Runs the body of one event handler. An exception must never unwind through Qt's event loop:
// whatever escapes the body is handed to Report with its text, and the program goes on.
template <typename TBody, typename TReport>
void RunHandler(TBody&& Body, TReport&& Report) noexcept {
    try {
        try {
            Body();
        } catch (const std::exception& Error) {
            Report(ToQString(Error.what()));
        } catch (...) {
            Report(QStringLiteral("Unknown error."));
        }
    } catch (...) {
        // The report itself failed (no memory for a message box): nothing is left to tell.
    }
}

} // namespace vok
