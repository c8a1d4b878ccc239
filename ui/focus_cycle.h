// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tab goes round the window: from the last control of the page shown back to the first control
// of the top panel, and Shift+Tab the other way. Between them, while it is shown, comes one more
// control outside the pages (the Cancel of a running load).

#include <QObject>
#include <QPointer>

#include <vector>

class QWidget;

namespace vok {

class TFocusCycle : public QObject {
    Q_OBJECT
public:
    // First: where the cycle starts. PageLasts: the last control of each page; only the one of
    // the page shown can hold the focus. Extra: taken in between while it is visible and enabled.
    TFocusCycle(QWidget* First, std::vector<QWidget*> PageLasts, QWidget* Extra,
                QObject* Parent = nullptr);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QWidget* ActivePageLast() const;
    bool Usable(const QWidget* Control) const;

    QPointer<QWidget> First_;
    std::vector<QPointer<QWidget>> PageLasts_;
    QPointer<QWidget> Extra_;
};

} // namespace vok
