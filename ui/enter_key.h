// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Enter in an edit runs an action and goes no further.

#include <QObject>

namespace vok {

// Installed on an edit: swallows Return and Enter and reports them; every other key passes.
class TEnterKeyFilter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void enterPressed();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
};

} // namespace vok
