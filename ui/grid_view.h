// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The read-only table both pages use: a title row, whole-row selection, fixed columns.

#include <QTableView>

#include <span>

namespace vok {

// A column as the grid shows it: its title, its width at 96 dpi, and whether it holds numbers
// (drawn against its right edge).
struct TGridColumn {
    const char* Title;
    int Width;
    bool Number = false;
};

// Where a column's texts stand in their cells.
inline Qt::Alignment GridColumnAlignment(const TGridColumn& Column) {
    return (Column.Number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

class TGridView : public QTableView {
    Q_OBJECT
public:
    explicit TGridView(QWidget* Parent = nullptr);

    // Shows Model with the widths of Columns.
    void UseModel(QAbstractItemModel* Model, std::span<const TGridColumn> Columns);

signals:
    // The area the cells are drawn in changed size (the grid's or a scroll bar's doing).
    void resized();

protected:
    void resizeEvent(QResizeEvent* Event) override;
    // Copy (Ctrl+C) puts the selected rows on the clipboard as tab-separated text.
    void keyPressEvent(QKeyEvent* Event) override;
};

// The last column fills what the others leave of the grid's width, but never less than a
// readable width.
void FitLastColumn(QTableView& Grid);

// The widths of the columns Model shows now, once its columns changed.
template <typename TModel> void FitColumns(QTableView& Grid, const TModel& Model) {
    for (int Column = 0; Column < Model.columnCount(); ++Column)
        Grid.setColumnWidth(Column, Model.ColumnAt(Column).Width);
    FitLastColumn(Grid);
}

} // namespace vok
