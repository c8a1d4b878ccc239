// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window does its loads and passes over the records on a worker and shows what they found
// through its event loop: a timing that starts with a click ends once they are all done.

#include "ui/umain.h"

#include <QEventLoop>
#include <QTimer>

namespace vok::bench {

// Serves the event loop until the window's jobs have ended.
inline void WaitForWindowJobs(const TfrmMain& Window) {
    while (Window.Working()) {
        QEventLoop Loop;
        QTimer::singleShot(1, &Loop, &QEventLoop::quit);
        Loop.exec();
    }
}

} // namespace vok::bench
