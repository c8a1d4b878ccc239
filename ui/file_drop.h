// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Files dropped anywhere on a window, as the names the loader opens.

#include <QObject>

#include <string>
#include <vector>

class QMimeData;

namespace vok {

// The local files that a drag carries, in its order; other URLs are left out.
std::vector<std::string> DroppedFileNames(const QMimeData& Data);

// Installed on a window (which must accept drops): takes drags that carry local files and
// reports the names of a drop.
class TFileDropFilter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void filesDropped(const std::vector<std::string>& FileNames);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
};

} // namespace vok
