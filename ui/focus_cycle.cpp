// SPDX-License-Identifier: GPL-3.0-or-later
#include "focus_cycle.h"

#include <QKeyEvent>
#include <QWidget>

#include <algorithm>

namespace vok {

// Closes the Tab order into a ring by filtering key presses on the controls where it would
// otherwise leave the window. The constructor installs the filter; eventFilter then works out the
// direction, picks the next stop from the control that got the key and moves the focus itself.
// Other keys, and a Tab without a usable target, go on to Qt's own handling. The controls are held
// through QPointer, so one destroyed earlier reads as null and is passed over.
TFocusCycle::TFocusCycle(QWidget* First, std::vector<QWidget*> PageLasts, QWidget* Extra,
                         QObject* Parent)
    : QObject(Parent), First_(First), Extra_(Extra) {
    First->installEventFilter(this);
    for (QWidget* Last : PageLasts) {
        PageLasts_.emplace_back(Last);
        Last->installEventFilter(this);
    }
    if (Extra)
        Extra->installEventFilter(this);
}

bool TFocusCycle::Usable(const QWidget* Control) const {
    // isVisible also needs the ancestors to be shown, so a control on a hidden page fails here;
    // ActivePageLast finds the page shown that way.
    return Control && Control->isVisible() && Control->isEnabled() &&
           Control->focusPolicy() != Qt::NoFocus;
}

QWidget* TFocusCycle::ActivePageLast() const {
    for (const QPointer<QWidget>& Last : PageLasts_)
        if (Usable(Last))
            return Last;
    return nullptr;
}

bool TFocusCycle::eventFilter(QObject* Watched, QEvent* Event) {
    if (Event->type() != QEvent::KeyPress)
        return QObject::eventFilter(Watched, Event);
    const auto* Key = static_cast<QKeyEvent*>(Event);
    if (Key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return QObject::eventFilter(Watched, Event);
    const bool Forward = Key->key() == Qt::Key_Tab && !(Key->modifiers() & Qt::ShiftModifier);
    // Shift+Tab can arrive as Key_Backtab or as Key_Tab with the Shift modifier, so both count as
    // backward.
    const bool Backward = Key->key() == Qt::Key_Backtab ||
                          (Key->key() == Qt::Key_Tab && (Key->modifiers() & Qt::ShiftModifier));
    if (!Forward && !Backward)
        return QObject::eventFilter(Watched, Event);

    const bool FromPageLast =
        std::any_of(PageLasts_.begin(), PageLasts_.end(),
                    [Watched](const QPointer<QWidget>& Last) { return Last.data() == Watched; });
    QWidget* Next = nullptr;
    if (Forward && FromPageLast)
        Next = Usable(Extra_) ? Extra_.data() : First_.data();
    else if (Forward && Watched == Extra_)
        Next = First_;
    else if (Backward && Watched == First_)
        Next = Usable(Extra_) ? Extra_.data() : ActivePageLast();
    else if (Backward && Watched == Extra_)
        Next = ActivePageLast();
    if (!Usable(Next))
        return QObject::eventFilter(Watched, Event);
    Next->setFocus(Forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

} // namespace vok
