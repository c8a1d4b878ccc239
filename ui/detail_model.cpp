// SPDX-License-Identifier: GPL-3.0-or-later
#include "detail_model.h"

#include "qt_text.h"

#include <string_view>

namespace vok {

namespace {

// Serves search results to a table view from one of two sources. While Errors_ is set, each row is
// an index in Indices_ into that list and Cell picks the text on demand; once it is null, the rows
// come from Copied_. ShowMatches starts the first state, KeepOwnCopy moves to the second, and
// Clear empties both. Cell returns a view into the record, so the record must outlive its use.
std::string_view Cell(const TErrorRec& Rec, int Column) {
    switch (Column) {
    case TDetailTableModel::ColDate:
        return Rec.DateText;
    case TDetailTableModel::ColTime:
        return Rec.TimeText;
    case TDetailTableModel::ColCode:
        return Rec.CodeText;
    case TDetailTableModel::ColSource:
        return Rec.Source;
    default:
        return Rec.Description;
    }
}

} // namespace

TDetailTableModel::TDetailTableModel(QObject* Parent) : QAbstractTableModel(Parent) {}

void TDetailTableModel::ShowMatches(const TErrorList& Errors, std::vector<std::size_t> Indices) {
    beginResetModel();
    Errors_ = &Errors;
    Indices_ = std::move(Indices);
    Copied_.clear();
    endResetModel();
}

void TDetailTableModel::KeepOwnCopy() {
    if (!Errors_)
        return;
    // Filled apart from the members: if an allocation throws here, the model still reads its rows
    // from the list.
    std::vector<TCopiedRow> Copied;
    Copied.reserve(Indices_.size());
    for (const std::size_t Index : Indices_) {
        // A named record keeps the views from Cell valid until they are copied into the row's
        // strings.
        const TErrorRec Rec = (*Errors_)[Index];
        TCopiedRow& Row = Copied.emplace_back();
        for (int Column = 0; Column < ColumnCount; ++Column)
            Row[static_cast<std::size_t>(Column)] = Cell(Rec, Column);
    }
    // The texts are the same, only their owner changes: nothing to redraw.
    Copied_ = std::move(Copied);
    Errors_ = nullptr;
    Indices_.clear();
}

void TDetailTableModel::Clear() {
    beginResetModel();
    Errors_ = nullptr;
    Indices_.clear();
    Copied_.clear();
    endResetModel();
}

int TDetailTableModel::rowCount(const QModelIndex& Parent) const {
    // A table has no children: rows exist only under the invalid root index.
    if (Parent.isValid())
        return 0;
    return static_cast<int>(Errors_ ? Indices_.size() : Copied_.size());
}

int TDetailTableModel::columnCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : ColumnCount;
}

QVariant TDetailTableModel::data(const QModelIndex& Index, int Role) const {
    // Past this check the row and column are in range, which the unchecked indexing below relies
    // on.
    if (!checkIndex(Index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (Role == Qt::TextAlignmentRole)
        return GridColumnAlignment(Columns[static_cast<std::size_t>(Index.column())]).toInt();
    if (Role != Qt::DisplayRole)
        return {};
    const auto Row = static_cast<std::size_t>(Index.row());
    if (Errors_)
        return ToQString(Cell((*Errors_)[Indices_[Row]], Index.column()));
    return ToQString(Copied_[Row][static_cast<std::size_t>(Index.column())]);
}

QVariant TDetailTableModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
    if (Orientation != Qt::Horizontal || Section < 0 || Section >= ColumnCount)
        return {};
    if (Role == Qt::TextAlignmentRole)
        return GridColumnAlignment(Columns[static_cast<std::size_t>(Section)]).toInt();
    if (Role != Qt::DisplayRole)
        return {};
    return ToQString(Columns[static_cast<std::size_t>(Section)].Title);
}

} // namespace vok
