// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The status bar in simple mode: one text over the whole bar, which each action replaces.

#include <QStatusBar>

class QLabel;

namespace vok {

class TStatusLine : public QStatusBar {
    Q_OBJECT
public:
    explicit TStatusLine(QWidget* Parent = nullptr);

    QString Text() const;
    void SetText(const QString& Text);

signals:
    void textChanged(const QString& Text);

private:
    QLabel* Label_ = nullptr;
};

} // namespace vok
