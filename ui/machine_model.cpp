// SPDX-License-Identifier: GPL-3.0-or-later
#include "machine_model.h"

#include "qt_text.h"

#include "query/calendar.h"

namespace vok {

// Feeds a read-only grid of per-machine counts. SetRows turns the counts into display strings and
// swaps them in under a model reset; data and headerData then answer the view from those rows and
// the static column table, which also sets each column's alignment.
TMachineTableModel::TMachineTableModel(QObject* Parent) : QAbstractTableModel(Parent) {}

void TMachineTableModel::SetRows(const std::vector<TMachineCount>& Rows,
                                 const std::vector<std::string>& Machines) {
    std::vector<TRow> Shown;
    Shown.reserve(Rows.size());
    // A machine index past the end of Machines leaves the name blank: with two names, index 2
    // gives an empty first cell, while its count and days still show.
    for (const TMachineCount& Row : Rows)
        Shown.push_back(
            {Row.Machine < Machines.size() ? ToQString(Machines[Row.Machine]) : QString(),
             Row.Count, ToQString(DayText(Row.FirstDay)), ToQString(DayText(Row.LastDay))});
    // The rows are built before the reset opens, so a throw while making them leaves the old table
    // intact.
    beginResetModel();
    Rows_ = std::move(Shown);
    endResetModel();
}

void TMachineTableModel::Clear() {
    beginResetModel();
    Rows_.clear();
    endResetModel();
}

int TMachineTableModel::rowCount(const QModelIndex& Parent) const {
    // The table is flat: a valid parent is a cell, and cells have no children.
    return Parent.isValid() ? 0 : static_cast<int>(Rows_.size());
}

int TMachineTableModel::columnCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : ColumnCount;
}

QVariant TMachineTableModel::data(const QModelIndex& Index, int Role) const {
    // The unchecked lookups in Rows_ and Columns below rely on this test of row and column.
    if (!checkIndex(Index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const TRow& Row = Rows_[static_cast<std::size_t>(Index.row())];
    if (Role == Qt::TextAlignmentRole)
        return GridColumnAlignment(Columns[static_cast<std::size_t>(Index.column())]).toInt();
    if (Role == CountRole && Index.column() == ColCount)
        return static_cast<qlonglong>(Row.Count);
    if (Role != Qt::DisplayRole)
        return {};
    switch (Index.column()) {
    case ColMachine:
        return Row.Machine;
    case ColCount:
        return QString::number(static_cast<qlonglong>(Row.Count));
    case ColFirstSeen:
        return Row.FirstSeen;
    case ColLastSeen:
        return Row.LastSeen;
    default:
        return {};
    }
}

QVariant TMachineTableModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
    if (Orientation != Qt::Horizontal || Section < 0 || Section >= ColumnCount)
        return {};
    const TGridColumn& Column = Columns[static_cast<std::size_t>(Section)];
    if (Role == Qt::TextAlignmentRole)
        return GridColumnAlignment(Column).toInt();
    if (Role != Qt::DisplayRole)
        return {};
    return ToQString(Column.Title);
}

} // namespace vok
