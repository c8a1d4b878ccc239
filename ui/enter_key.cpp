// SPDX-License-Identifier: GPL-3.0-or-later
#include "enter_key.h"

#include <QKeyEvent>

namespace vok {

// Turns Return and Enter presses on the watched object into enterPressed; returning true stops the
// press there, and other events take the base class's path.
bool TEnterKeyFilter::eventFilter(QObject* Watched, QEvent* Event) {
    if (Event->type() == QEvent::KeyPress) {
        const int Key = static_cast<QKeyEvent*>(Event)->key();
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
            emit enterPressed();
            return true;
        }
    }
    return QObject::eventFilter(Watched, Event);
}

} // namespace vok
