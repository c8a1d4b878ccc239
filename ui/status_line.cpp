// SPDX-License-Identifier: GPL-3.0-or-later
#include "status_line.h"

#include <QLabel>

namespace vok {

TStatusLine::TStatusLine(QWidget* Parent) : QStatusBar(Parent), Label_(new QLabel(this)) {
    // A long text (a long file name) is cut at the bar's edge; it never widens the window.
    Label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    Label_->setTextFormat(Qt::PlainText);
    addWidget(Label_, 1);
}

QString TStatusLine::Text() const {
    return Label_->text();
}

void TStatusLine::SetText(const QString& Text) {
    Label_->setText(Text);
    emit textChanged(Text);
}

} // namespace vok
