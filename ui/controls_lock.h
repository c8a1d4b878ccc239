// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Controls taken out of use for the length of one step, so that no click is queued behind it,
// and given back however the step ends, with the keyboard focus where it was.

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <initializer_list>
#include <vector>

namespace vok {

class TControlsLock {
public:
    TControlsLock(std::initializer_list<QWidget*> Controls) : Focus_(QApplication::focusWidget()) {
        for (QWidget* Control : Controls) {
            if (Control->isEnabled()) {
                Control->setEnabled(false);
                Locked_.emplace_back(Control);
            }
        }
        Handed_ = QApplication::focusWidget();
    }
    ~TControlsLock() {
        for (const QPointer<QWidget>& Control : Locked_)
            if (Control)
                Control->setEnabled(true);
        // A disabled control hands its focus on; it comes back, unless the person moved it.
        if (Focus_ && Focus_ != Handed_ && Focus_->isEnabled() && Focus_->isVisible() &&
            QApplication::focusWidget() == Handed_)
            Focus_->setFocus();
    }
    TControlsLock(const TControlsLock&) = delete;
    TControlsLock& operator=(const TControlsLock&) = delete;

private:
    std::vector<QPointer<QWidget>> Locked_;
    QPointer<QWidget> Focus_;  // where the focus was
    QPointer<QWidget> Handed_; // where it went when the controls were locked
};

} // namespace vok
