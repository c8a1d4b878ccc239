// SPDX-License-Identifier: GPL-3.0-or-later
#include "summary_model.h"

#include "qt_text.h"

namespace vok {

TSummaryTableModel::TSummaryTableModel(QObject* Parent) : QAbstractTableModel(Parent) {}

void TSummaryTableModel::SetRows(const TSummaryList& Summary,
                                 const std::vector<std::size_t>& Shown) {
    // An empty list of machines means no "Machines" column.
    SetRows(Summary, Shown, {});
}

// Shown holds indexes into Summary, and each must be in range, as Summary is read here without a
// check. The new rows are built before the reset begins, while the views can still use the old
// ones.
void TSummaryTableModel::SetRows(const TSummaryList& Summary, const std::vector<std::size_t>& Shown,
                                 const std::vector<std::size_t>& Machines) {
    std::vector<TReportRow> Rows = ReportRowsOf(Summary, Shown);
    std::vector<std::int64_t> Counts;
    Counts.reserve(Shown.size());
    for (const std::size_t Index : Shown)
        Counts.push_back(Summary[Index].Count);
    std::vector<std::size_t> MachinesShown;
    if (!Machines.empty()) {
        MachinesShown.reserve(Shown.size());
        // An entry that Machines doesn't reach shows 0. The list keeps one number per row shown,
        // so data can index it by row.
        for (const std::size_t Index : Shown)
            MachinesShown.push_back(Index < Machines.size() ? Machines[Index] : 0);
    }
    // A full reset, since the number of columns can change along with the rows. Views drop their
    // selection and current cell on it.
    beginResetModel();
    Rows_ = std::move(Rows);
    Entries_ = Shown;
    Counts_ = std::move(Counts);
    Machines_ = std::move(MachinesShown);
    endResetModel();
}

// Rows follow the order of Shown, not that of the summary: with Shown {4, 1}, row 0 gives entry 4.
// A row of -1, as an invalid index has, gives nothing.
std::optional<std::size_t> TSummaryTableModel::EntryAt(int Row) const {
    if (Row < 0 || static_cast<std::size_t>(Row) >= Entries_.size())
        return std::nullopt;
    return Entries_[static_cast<std::size_t>(Row)];
}

void TSummaryTableModel::Clear() {
    beginResetModel();
    Rows_.clear();
    Entries_.clear();
    Counts_.clear();
    Machines_.clear();
    endResetModel();
}

// With machines the grid shows Err#, Freq., Machines, Source, Error Description. Column 2 then
// gives ColumnCount, the value that stands for the machines, while 3 becomes ColSource (2) and 4
// becomes ColDescription (3). The columns up to "Freq." are the same in both layouts.
int TSummaryTableModel::Logical(int Column) const {
    if (Machines_.empty() || Column <= ColCount)
        return Column;
    return Column == ColMachines ? ColumnCount : Column - 1;
}

// Column must be one that columnCount covers; data and headerData check theirs before they ask.
const TGridColumn& TSummaryTableModel::ColumnAt(int Column) const {
    const int At = Logical(Column);
    return At == ColumnCount ? MachinesColumn : Columns[static_cast<std::size_t>(At)];
}

int TSummaryTableModel::rowCount(const QModelIndex& Parent) const {
    // A table has no rows below a cell, so a valid parent gives 0.
    return Parent.isValid() ? 0 : static_cast<int>(Rows_.size());
}

int TSummaryTableModel::columnCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : ColumnCount + (Machines_.empty() ? 0 : 1);
}

QVariant TSummaryTableModel::data(const QModelIndex& Index, int Role) const {
    // Refuses an index that is invalid, out of range or another model's, so the lists below are
    // read by row without further checks.
    if (!checkIndex(Index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const auto Row = static_cast<std::size_t>(Index.row());
    if (Role == Qt::TextAlignmentRole)
        return GridColumnAlignment(ColumnAt(Index.column())).toInt();
    // "Freq." stays in place in both layouts, so the column needs no mapping through Logical here.
    if (Role == CountRole && Index.column() == ColCount)
        return static_cast<qlonglong>(Counts_[Row]);
    if (Role != Qt::DisplayRole)
        return {};
    const TReportRow& Cells = Rows_[Row];
    switch (Logical(Index.column())) {
    // Reached only while Machines_ has entries, as Logical gives this value in no other case for a
    // column shown.
    case ColumnCount:
        return QString::number(static_cast<qulonglong>(Machines_[Row]));
    case ColCode:
        return ToQString(Cells.CodeText);
    case ColCount:
        return ToQString(Cells.Count);
    case ColSource:
        return ToQString(Cells.Source);
    case ColDescription:
        return ToQString(Cells.Description);
    default:
        return {};
    }
}

QVariant TSummaryTableModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
    if (Orientation != Qt::Horizontal || Section < 0 || Section >= columnCount())
        return {};
    if (Role == Qt::TextAlignmentRole)
        return GridColumnAlignment(ColumnAt(Section)).toInt();
    if (Role != Qt::DisplayRole)
        return {};
    return ToQString(ColumnAt(Section).Title);
}

} // namespace vok
