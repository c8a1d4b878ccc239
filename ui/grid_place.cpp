// SPDX-License-Identifier: GPL-3.0-or-later
#include "grid_place.h"

#include <QItemSelectionModel>
#include <QScrollBar>
#include <QSet>
#include <QTableView>

namespace vok {

namespace {

// Saves the place in a grid as row keys and scroll offsets, not as model indexes, since a model
// reset makes those invalid. GridPlaceOf has to run before the rows are replaced and
// RestoreGridPlace after it, both with the same KeyColumn, or the keys would not match.
QString KeyOf(const QAbstractItemModel& Model, int Row, int KeyColumn) {
    return KeyColumn < 0 ? QString::number(Row) : Model.index(Row, KeyColumn).data().toString();
}

} // namespace

TGridPlace GridPlaceOf(const QTableView& Grid, int KeyColumn) {
    TGridPlace Place;
    const QAbstractItemModel& Model = *Grid.model();
    for (const QModelIndex& Row : Grid.selectionModel()->selectedRows())
        Place.Selected.push_back(KeyOf(Model, Row.row(), KeyColumn));
    const QModelIndex Current = Grid.currentIndex();
    if (Current.isValid()) {
        Place.Current = KeyOf(Model, Current.row(), KeyColumn);
        Place.CurrentColumn = Current.column();
    }
    Place.VerticalScroll = Grid.verticalScrollBar()->value();
    Place.HorizontalScroll = Grid.horizontalScrollBar()->value();
    return Place;
}

void RestoreGridPlace(QTableView& Grid, const TGridPlace& Place, int KeyColumn) {
    const QAbstractItemModel& Model = *Grid.model();
    QItemSelectionModel& Selection = *Grid.selectionModel();
    const int Rows = Model.rowCount();
    const auto RowOf = [&](const QString& Key) {
        if (KeyColumn < 0) {
            bool Number = false;
            const int Row = Key.toInt(&Number);
            // A row number past the new end counts as gone: key "7" in a grid of 5 rows gives -1.
            return Number && Row < Rows ? Row : -1;
        }
        for (int Row = 0; Row < Rows; ++Row) {
            if (KeyOf(Model, Row, KeyColumn) == Key)
                return Row;
        }
        return -1;
    };
    if (!Place.Current.isEmpty()) {
        // NoUpdate moves the current cell without touching the selection, which is set further
        // down.
        if (const int Row = RowOf(Place.Current); Row >= 0)
            Selection.setCurrentIndex(Model.index(Row, Place.CurrentColumn),
                                      QItemSelectionModel::NoUpdate);
    }
    QItemSelection Chosen;
    if (KeyColumn >= 0) {
        // One pass over the rows with a set, instead of a search from the top for each key.
        const QSet<QString> Keys(Place.Selected.begin(), Place.Selected.end());
        for (int Row = 0; Row < Rows; ++Row) {
            if (Keys.contains(KeyOf(Model, Row, KeyColumn)))
                Chosen.select(Model.index(Row, 0), Model.index(Row, 0));
        }
    } else {
        for (const QString& Key : Place.Selected) {
            if (const int Row = RowOf(Key); Row >= 0)
                Chosen.select(Model.index(Row, 0), Model.index(Row, 0));
        }
    }
    // The Rows flag widens the indexes of column 0 to whole rows.
    Selection.select(Chosen, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Scrolled last, because a change of the current cell can scroll the view by itself. A scroll
    // bar clamps a value beyond its range, as after the grid got shorter.
    Grid.verticalScrollBar()->setValue(Place.VerticalScroll);
    Grid.horizontalScrollBar()->setValue(Place.HorizontalScroll);
}

} // namespace vok
