// SPDX-License-Identifier: GPL-3.0-or-later
#include "load_progress_panel.h"

#include "load_progress.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

#include <algorithm>

namespace vok {

namespace {

// The bar counts in steps of a thousandth: a file of several GiB does not fit its int range.
constexpr int BarSteps = 1000;
constexpr int MinBarWidth = 320;
// Room around the text for the bar's frame and the style's padding.
constexpr int TextMargin = 24;
// How long a pass runs before the panel shows for it.
constexpr int PassPanelDelayMilliseconds = 400;

} // namespace

TLoadProgressPanel::TLoadProgressPanel(QWidget* Window, QWidget* Parent)
    : QWidget(Parent), Bar_(new QProgressBar(this)),
      Cancel_(new QPushButton(QStringLiteral("Cancel"), this)),
      Escape_(new QShortcut(QKeySequence(Qt::Key_Escape), Window)), ShowPass_(new QTimer(this)) {
    ShowPass_->setSingleShot(true);
    ShowPass_->setInterval(PassPanelDelayMilliseconds);
    connect(ShowPass_, &QTimer::timeout, this, [this] {
        Bar_->setFormat(QStringLiteral("Working..."));
        Bar_->setRange(0, 0); // busy: a pass does not know how far it is
        show();
    });
    setObjectName(QStringLiteral("pnlLoadProgress"));
    Bar_->setObjectName(QStringLiteral("pbLoad"));
    Cancel_->setObjectName(QStringLiteral("btnCancelLoad"));
    Bar_->setRange(0, BarSteps);
    Bar_->setTextVisible(true);
    Bar_->setMinimumWidth(MinBarWidth);
    Cancel_->setAutoDefault(false);
    auto* Layout = new QHBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(4);
    Layout->addWidget(Bar_);
    Layout->addWidget(Cancel_);
    connect(Cancel_, &QPushButton::clicked, this, &TLoadProgressPanel::cancelRequested);
    Escape_->setContext(Qt::WindowShortcut);
    Escape_->setEnabled(false);
    connect(Escape_, &QShortcut::activated, this, &TLoadProgressPanel::cancelRequested);
    Window->installEventFilter(this);
    hide();
}

bool TLoadProgressPanel::eventFilter(QObject* Watched, QEvent* Event) {
    if (Event->type() == QEvent::Close && Escape_->isEnabled())
        emit cancelRequested();
    return QWidget::eventFilter(Watched, Event);
}

void TLoadProgressPanel::Begin() {
    ShowPass_->stop();
    Escape_->setEnabled(true);
    Bar_->setRange(0, BarSteps);
    show();
    Bar_->setMinimumWidth(MinBarWidth);
    Bar_->setFormat(QStringLiteral("Loading..."));
    Bar_->setValue(0);
}

void TLoadProgressPanel::BeginPass() {
    Escape_->setEnabled(true);
    ShowPass_->start();
}

void TLoadProgressPanel::End() {
    ShowPass_->stop();
    Escape_->setEnabled(false);
    hide();
}

void TLoadProgressPanel::SetProgress(std::uint64_t BytesRead, std::uint64_t FileSize,
                                     std::size_t Records) {
    // A file that grew while it was read gives more bytes than its size at opening.
    const std::uint64_t Size = std::max(FileSize, BytesRead);
    const double Done =
        Size == 0 ? 1.0 : static_cast<double>(BytesRead) / static_cast<double>(Size);
    const QString Text = LoadProgressText(BytesRead, FileSize, Records);
    Bar_->setFormat(Text);
    // The text stays on one line: the bar widens to it (and never narrows during the load, so
    // that it does not jump as the digits change).
    const int Wanted = Bar_->fontMetrics().horizontalAdvance(Text) + TextMargin;
    if (Bar_->minimumWidth() < Wanted)
        Bar_->setMinimumWidth(Wanted);
    Bar_->setValue(static_cast<int>(Done * BarSteps));
}

} // namespace vok
