// SPDX-License-Identifier: GPL-3.0-or-later
#include "log_watcher.h"

namespace vok {

namespace {
constexpr int PollMilliseconds = 1000;
} // namespace

TLogWatcher::TLogWatcher(QObject* Parent)
    : QObject(Parent), Watcher_(new QFileSystemWatcher(this)), Poll_(new QTimer(this)) {
    Poll_->setInterval(PollMilliseconds);
    connect(Poll_, &QTimer::timeout, this, [this] {
        // A file replaced under its name drops out of the system's watch: it is taken up again.
        WatchAgain();
        emit changed();
    });
    connect(Watcher_, &QFileSystemWatcher::fileChanged, this, [this] {
        WatchAgain();
        emit changed();
    });
}

void TLogWatcher::Watch(const QString& FileName) {
    Stop();
    FileName_ = FileName;
    WatchAgain();
    Poll_->start();
}

void TLogWatcher::Stop() {
    Poll_->stop();
    if (!Watcher_->files().isEmpty())
        Watcher_->removePaths(Watcher_->files());
    FileName_.clear();
}

void TLogWatcher::WatchAgain() {
    if (!FileName_.isEmpty() && !Watcher_->files().contains(FileName_))
        Watcher_->addPath(FileName_);
}

} // namespace vok
