// SPDX-License-Identifier: GPL-3.0-or-later
#include "grid_view.h"

#include "cut_text_delegate.h"
#include "grid_copy.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>

#include <algorithm>

namespace vok {

namespace {

// A read-only table with a single selectable row, plus the arithmetic that gives its last column
// the spare width. The constructor settles looks and behaviour, and UseModel attaches the data and
// then the column widths. A resize is only passed on as a signal, so whoever owns the grid decides
// when to call FitLastColumn, which reads the model and therefore needs one set.
constexpr int MinLastColumnSpace = 200;
constexpr int LastColumnMargin = 2;

} // namespace

TGridView::TGridView(QWidget* Parent) : QTableView(Parent) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Text too long for its column is cut with an ellipsis and shown whole as a tooltip.
    setItemDelegate(new TCutTextDelegate(this));
    setTextElideMode(Qt::ElideRight);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);

    QHeaderView* Titles = horizontalHeader();
    Titles->setSectionsMovable(false);
    Titles->setSectionResizeMode(QHeaderView::Fixed);
    Titles->setSectionsClickable(false);
    Titles->setHighlightSections(false);
    Titles->setStretchLastSection(false);
    Titles->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    // No title column; rows of one fixed height, so that a hundred thousand of them cost nothing.
    QHeaderView* Rows = verticalHeader();
    Rows->hide();
    Rows->setSectionResizeMode(QHeaderView::Fixed);
    Rows->setDefaultSectionSize(fontMetrics().height() + 6);
}

void TGridView::UseModel(QAbstractItemModel* Model, std::span<const TGridColumn> Columns) {
    // The model comes first: the header has no sections to size until it is attached.
    setModel(Model);
    int Column = 0;
    for (const TGridColumn& Each : Columns)
        setColumnWidth(Column++, Each.Width);
}

void TGridView::keyPressEvent(QKeyEvent* Event) {
    // Without a selection model there is nothing to copy, so the key takes the base class's path.
    if (Event != QKeySequence::Copy || !selectionModel()) {
        QTableView::keyPressEvent(Event);
        return;
    }
    QList<int> Rows;
    for (const QModelIndex& Index : selectionModel()->selectedRows())
        Rows << Index.row();
    std::sort(Rows.begin(), Rows.end());
    // With no row selected the clipboard keeps what it held, though the key still counts as
    // handled.
    if (!Rows.isEmpty())
        QGuiApplication::clipboard()->setText(RowsAsTabSeparatedText(*model(), Rows));
    Event->accept();
}

void TGridView::resizeEvent(QResizeEvent* Event) {
    QTableView::resizeEvent(Event);
    emit resized();
}

void FitLastColumn(QTableView& Grid) {
    const int Last = Grid.model()->columnCount() - 1;
    int Width = Grid.viewport()->width();
    for (int Column = 0; Column < Last; ++Column)
        Width -= Grid.isColumnHidden(Column) ? 0 : Grid.columnWidth(Column);
    // With a viewport of 900 and 500 taken by the others, the last column gets 398. With a
    // viewport of 600 the 100 left is raised to 200, giving 198, and the grid scrolls sideways.
    Grid.setColumnWidth(Last, std::max(Width, MinLastColumnSpace) - LastColumnMargin);
}

} // namespace vok
