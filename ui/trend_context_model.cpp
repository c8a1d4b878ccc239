// SPDX-License-Identifier: GPL-3.0-or-later
#include "trend_context_model.h"

#include "qt_text.h"

namespace vok {

// Holds the context rows handed over by its caller and lets a Qt view read them as a flat table.
// Each new list replaces the old one whole within a model reset, and clearing takes the same path
// with an empty list. Cell texts are made when the view asks for them, from the stored row.
TTrendContextModel::TTrendContextModel(QObject* Parent) : QAbstractTableModel(Parent) {}

void TTrendContextModel::SetRows(std::vector<TContextRow> Rows) {
    beginResetModel();
    Rows_ = std::move(Rows);
    endResetModel();
}

void TTrendContextModel::Clear() {
    SetRows({});
}

int TTrendContextModel::rowCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : static_cast<int>(Rows_.size());
}

int TTrendContextModel::columnCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : ColumnCount;
}

QVariant TTrendContextModel::data(const QModelIndex& Index, int Role) const {
    if (!checkIndex(Index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const TContextRow& Row = Rows_[static_cast<std::size_t>(Index.row())];
    // The code column falls through to the role check below and returns nothing, which leaves its
    // alignment to the view; the other columns are set to the right.
    if (Role == Qt::TextAlignmentRole && Index.column() != ColCode)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (Role != Qt::DisplayRole)
        return {};
    switch (Index.column()) {
    case ColCode:
        return ToQString(Row.CodeText);
    case ColCount:
        return QString::number(Row.Count);
    case ColShare:
        return ToQString(Row.Context.Share);
    case ColFirstSeen:
        return ToQString(Row.Context.FirstSeen);
    case ColLastSeen:
        return ToQString(Row.Context.LastSeen);
    case ColPrevious:
        return ToQString(Row.Context.Previous);
    case ColChange:
        // The change is worded from the row's context on each request, not stored as a cell.
        return ToQString(ChangeText(Row.Context));
    default:
        return {};
    }
}

QVariant TTrendContextModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
    // No model index guards a header request, so the section is tested here before it indexes
    // Columns: 0 to 6 pass, 7 (ColumnCount) does not.
    if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole || Section < 0 ||
        Section >= ColumnCount)
        return {};
    return QString::fromLatin1(Columns[static_cast<std::size_t>(Section)].Title);
}

} // namespace vok
