// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_drop.h"

#include "qt_text.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace vok {

// Accepts drags and drops whose URLs yield at least one file name, and announces the names of a
// drop through filesDropped; the same extraction runs while the drag hovers and at the drop, so
// both steps judge a payload by one rule.
std::vector<std::string> DroppedFileNames(const QMimeData& Data) {
    std::vector<std::string> Names;
    if (!Data.hasUrls())
        return Names;
    for (const QUrl& Url : Data.urls()) {
        std::string Name = FileNameFromUrl(Url);
        if (!Name.empty())
            Names.push_back(std::move(Name));
    }
    return Names;
}

bool TFileDropFilter::eventFilter(QObject* Watched, QEvent* Event) {
    switch (Event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, and that from QDropEvent, so one cast
        // serves both event types.
        auto* Drag = static_cast<QDropEvent*>(Event);
        if (!Drag->mimeData() || DroppedFileNames(*Drag->mimeData()).empty())
            return false;
        Drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* Drop = static_cast<QDropEvent*>(Event);
        if (!Drop->mimeData())
            return false;
        std::vector<std::string> Names = DroppedFileNames(*Drop->mimeData());
        if (Names.empty())
            return false;
        Drop->acceptProposedAction();
        emit filesDropped(Names);
        return true;
    }
    default:
        return QObject::eventFilter(Watched, Event);
    }
}

} // namespace vok
