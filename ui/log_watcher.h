// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tells when a followed log may have changed: the system's file watcher where it sends events,
// and a check every second for file systems that send none (network shares, some mounts).

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

namespace vok {

class TLogWatcher : public QObject {
    Q_OBJECT
public:
    explicit TLogWatcher(QObject* Parent = nullptr);

    // Watches FileName (replacing any file watched before) until Stop.
    void Watch(const QString& FileName);
    void Stop();
    bool Watching() const { return !FileName_.isEmpty(); }

signals:
    // The file may have changed: grown, been replaced or gone. Also sent every second.
    void changed();

private:
    void WatchAgain();

    QFileSystemWatcher* Watcher_;
    QTimer* Poll_;
    QString FileName_;
};

} // namespace vok
