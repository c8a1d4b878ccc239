// SPDX-License-Identifier: GPL-3.0-or-later
#include "detail_model.h"

#include "qt_text.h"

#include <string_view>

namespace vok {

namespace {

// Serves the rows of a grid from one of two sources: records borrowed from a loaded list by index,
// or texts copied out of it. Errors_ decides which: while it is set, CellOf reads the live
// records, and when it is null, Copied_. ShowMatches starts borrowing, KeepOwnCopy moves to the
// copy and has to run before the borrowed list changes, and Clear drops both. Requests from the
// view pass through Logical first, because the machine and file are shown after the time but
// stored last.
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

void TDetailTableModel::ShowMatches(const TErrorList& Errors, std::vector<std::size_t> Indices,
                                    const TRecordOrigins* Origins) {
    // A full reset, because the number of columns can change along with the rows.
    beginResetModel();
    Errors_ = &Errors;
    Origins_ = Origins;
    Indices_ = std::move(Indices);
    Copied_.clear();
    endResetModel();
}

void TDetailTableModel::KeepOwnCopy() {
    // Null when the rows are already copied or none are shown; going on would replace an earlier
    // copy with an empty one.
    if (!Errors_)
        return;
    std::vector<TCopiedRow> Copied;
    Copied.reserve(Indices_.size());
    for (std::size_t Row = 0; Row < Indices_.size(); ++Row) {
        TCopiedRow& Cells = Copied.emplace_back();
        // All seven columns are copied even without origins; the machine and file are then empty
        // texts.
        for (int Column = 0; Column < AllColumns; ++Column)
            Cells[static_cast<std::size_t>(Column)] = CellOf(Row, Column);
    }
    // The texts are the same, only their owner changes: nothing to redraw.
    Copied_ = std::move(Copied);
    // Has to be read before Origins_ is cleared: it keeps columnCount at 7 or 5 as before, which
    // is why no reset is needed.
    CopiedOrigins_ = Origins_ != nullptr;
    Origins_ = nullptr;
    Errors_ = nullptr;
    Indices_.clear();
}

void TDetailTableModel::Clear() {
    beginResetModel();
    Errors_ = nullptr;
    Origins_ = nullptr;
    CopiedOrigins_ = false;
    Indices_.clear();
    Copied_.clear();
    endResetModel();
}

int TDetailTableModel::rowCount(const QModelIndex& Parent) const {
    if (Parent.isValid())
        return 0;
    return static_cast<int>(Errors_ ? Indices_.size() : Copied_.size());
}

int TDetailTableModel::columnCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : ColumnCount + (WithOrigins() ? 2 : 0);
}

// With origins, shown columns 0 to 6 map to 0, 1, 5, 6, 2, 3, 4: column 2 is the machine (5), and
// column 4 is the code (4 - 2 = 2).
int TDetailTableModel::Logical(int Column) const {
    if (!WithOrigins() || Column <= ColTime)
        return Column;
    if (Column == ColMachine)
        return ColumnCount;
    if (Column == ColFile)
        return ColumnCount + 1;
    return Column - 2;
}

const TGridColumn& TDetailTableModel::ColumnAt(int Column) const {
    const int At = Logical(Column);
    if (At == ColumnCount)
        return MachineColumn;
    if (At == ColumnCount + 1)
        return FileColumn;
    return Columns[static_cast<std::size_t>(At)];
}

std::string_view TDetailTableModel::CellOf(std::size_t Row, int Logical) const {
    if (!Errors_)
        return Copied_[Row][static_cast<std::size_t>(Logical)];
    const std::size_t Index = Indices_[Row];
    if (Logical < ColumnCount)
        return Cell((*Errors_)[Index], Logical);
    // A record with no entry in FileOf gets an empty cell, as does a file number with no text
    // below.
    if (!Origins_ || Index >= Origins_->FileOf.size())
        return {};
    const std::uint32_t File = Origins_->FileOf[Index];
    const std::vector<std::string>& Texts =
        Logical == ColumnCount ? Origins_->MachineTexts : Origins_->FileTexts;
    return File < Texts.size() ? std::string_view(Texts[File]) : std::string_view();
}

QVariant TDetailTableModel::data(const QModelIndex& Index, int Role) const {
    // Rejects indexes out of range or from another model, so CellOf can use the row and column
    // unchecked.
    if (!checkIndex(Index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (Role == Qt::TextAlignmentRole)
        return GridColumnAlignment(ColumnAt(Index.column())).toInt();
    if (Role != Qt::DisplayRole)
        return {};
    return ToQString(CellOf(static_cast<std::size_t>(Index.row()), Logical(Index.column())));
}

QVariant TDetailTableModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
    if (Orientation != Qt::Horizontal || Section < 0 || Section >= columnCount())
        return {};
    if (Role == Qt::TextAlignmentRole)
        return GridColumnAlignment(ColumnAt(Section)).toInt();
    if (Role != Qt::DisplayRole)
        return {};
    return ToQString(ColumnAt(Section).Title);
}

} // namespace vok
