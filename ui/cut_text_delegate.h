// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Grid cells that show their text whole, or cut with an ellipsis when the column is too narrow;
// a cut cell shows its whole text as a tooltip, a cell shown whole has none.

#include <QStyledItemDelegate>

namespace vok {

class TCutTextDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // True when the cell's text does not fit the room the cell gives it.
    bool IsCut(const QStyleOptionViewItem& Option, const QModelIndex& Index) const;

    bool helpEvent(QHelpEvent* Event, QAbstractItemView* View, const QStyleOptionViewItem& Option,
                   const QModelIndex& Index) override;
};

} // namespace vok
