// SPDX-License-Identifier: GPL-3.0-or-later
#include "cut_text_delegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QStyle>
#include <QToolTip>

namespace vok {

// Measures a cell's text against the room the style gives it and answers tooltip requests with the
// result. helpEvent asks IsCut about the cell under the mouse; both work from the option and index
// passed in, and no state is kept.
bool TCutTextDelegate::IsCut(const QStyleOptionViewItem& Option, const QModelIndex& Index) const {
    QStyleOptionViewItem Cell(Option);
    initStyleOption(&Cell, Index);
    if (Cell.text.isEmpty())
        return false;
    const QWidget* Widget = Cell.widget;
    const QStyle* Style = Widget ? Widget->style() : QApplication::style();
    // The room the style draws the text in, less the margin it keeps on both sides of it.
    const QRect Room = Style->subElementRect(QStyle::SE_ItemViewItemText, &Cell, Widget);
    const int Margin = Style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, Widget) + 1;
    // With a room of 100 pixels and a margin of 3, text up to 94 wide fits; 95 counts as cut.
    return Cell.fontMetrics.horizontalAdvance(Cell.text) > Room.width() - 2 * Margin;
}

bool TCutTextDelegate::helpEvent(QHelpEvent* Event, QAbstractItemView* View,
                                 const QStyleOptionViewItem& Option, const QModelIndex& Index) {
    if (!Event || !View || Event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(Event, View, Option, Index);
    if (Index.isValid() && IsCut(Option, Index)) {
        QToolTip::showText(Event->globalPos(), Index.data(Qt::DisplayRole).toString(),
                           View->viewport(), Option.rect);
        return true;
    }
    // A tooltip from a cut cell may still be up, so it is taken down here.
    QToolTip::hideText();
    Event->ignore();
    return true;
}

} // namespace vok
