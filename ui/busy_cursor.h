// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The hourglass for the length of one step, put back however the step ends.

#include <QCursor>
#include <QGuiApplication>

namespace vok {

class TBusyCursor {
public:
    // The hourglass, or Qt::BusyCursor (pointer and hourglass) while the window stays in use.
    explicit TBusyCursor(Qt::CursorShape Shape = Qt::WaitCursor) {
        QGuiApplication::setOverrideCursor(QCursor(Shape));
    }
    ~TBusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

} // namespace vok
