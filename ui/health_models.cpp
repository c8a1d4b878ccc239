// SPDX-License-Identifier: GPL-3.0-or-later
#include "health_models.h"

#include "qt_text.h"
#include "query/decimal.h"

namespace vok {

// Turns the results of a health analysis into rows of texts and background colours, and serves
// them to the grids. The row functions word the records, SetRows stores the outcome, and data and
// headerData answer the view from what is stored, so a changed analysis shows only after new rows
// are set. The model keeps just a span of its columns: the array behind it must outlive the model,
// as the static arrays of the class do.
QColor HealthStatusColor(THealthStatus Status) {
    switch (Status) {
    case THealthStatus::Within:
        return QColor(0xC8, 0xE6, 0xC9);
    case THealthStatus::AboveAcceptable:
        return QColor(0xFF, 0xE0, 0x8A);
    case THealthStatus::AboveManageable:
        return QColor(0xFF, 0xAB, 0xAB);
    case THealthStatus::None:
        break;
    }
    return {};
}

THealthTableModel::THealthTableModel(std::span<const TGridColumn> Columns, QObject* Parent)
    : QAbstractTableModel(Parent), Columns_(Columns) {}

void THealthTableModel::SetRows(std::vector<QStringList> Rows, std::vector<QColor> Colors) {
    // Both lists are swapped inside one reset, so a view never sees new rows with old colours; it
    // also drops its indexes and selection.
    beginResetModel();
    Rows_ = std::move(Rows);
    Colors_ = std::move(Colors);
    endResetModel();
}

void THealthTableModel::Clear() {
    // The default empty Colors goes along, so the old colours leave together with the rows.
    SetRows({});
}

int THealthTableModel::rowCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : static_cast<int>(Rows_.size());
}

int THealthTableModel::columnCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : static_cast<int>(Columns_.size());
}

QVariant THealthTableModel::data(const QModelIndex& Index, int Role) const {
    if (!Index.isValid() || Index.row() >= rowCount() || Index.column() >= columnCount())
        return {};
    const auto Row = static_cast<std::size_t>(Index.row());
    const auto Column = static_cast<std::size_t>(Index.column());
    switch (Role) {
    case Qt::DisplayRole:
        // A row with fewer texts than there are columns shows empty cells at its end.
        return Index.column() < Rows_[Row].size() ? Rows_[Row][Index.column()] : QString();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(GridColumnAlignment(Columns_[Column]));
    case Qt::BackgroundRole:
        // Of five columns only column 4 is coloured, as 4 + 1 == 5. A row without an entry in
        // Colors_, or with the invalid colour that stands for THealthStatus::None, keeps the usual
        // background.
        if (Column + 1 == Columns_.size() && Row < Colors_.size() && Colors_[Row].isValid())
            return Colors_[Row];
        return {};
    default:
        return {};
    }
}

QVariant THealthTableModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
    if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole || Section < 0 ||
        Section >= columnCount())
        return {};
    return QString::fromLatin1(Columns_[static_cast<std::size_t>(Section)].Title);
}

std::vector<QStringList> FigureRows(const std::vector<THealthFigure>& Figures) {
    std::vector<QStringList> Rows;
    Rows.reserve(Figures.size());
    for (const THealthFigure& F : Figures)
        Rows.push_back({ToQString(F.Label), ToQString(F.Value), ToQString(F.Acceptable),
                        ToQString(F.Manageable), QString::fromLatin1(HealthStatusName(F.Status))});
    return Rows;
}

// Entry K belongs to row K of FigureRows for the same Figures; the model pairs them by position
// alone.
std::vector<QColor> FigureColors(const std::vector<THealthFigure>& Figures) {
    std::vector<QColor> Colors;
    Colors.reserve(Figures.size());
    for (const THealthFigure& F : Figures)
        Colors.push_back(HealthStatusColor(F.Status));
    return Colors;
}

// No flood is left out or moved, so a row number is also the place in Health.Floods, which the
// page relies on for double-clicks.
std::vector<QStringList> FloodRows(const THealth& Health) {
    std::vector<QStringList> Rows;
    Rows.reserve(Health.Floods.size());
    for (const THealthFlood& Flood : Health.Floods)
        Rows.push_back({ToQString(MomentText(Flood.Start)), ToQString(MomentText(Flood.End)),
                        ToQString(DecimalText(Flood.Records)), ToQString(FloodCodesText(Flood))});
    return Rows;
}

// Codes without bursts are skipped, so row numbers and places drift apart: bursts of 2, 0 and 5
// give two rows and Places {0, 2}, and row 1 leads back to Codes[2].
std::vector<QStringList> ChatterRows(const THealth& Health, std::vector<std::size_t>& Places) {
    std::vector<QStringList> Rows;
    Places.clear();
    for (std::size_t K = 0; K < Health.Codes.size(); ++K) {
        const THealthCode& Code = Health.Codes[K];
        if (Code.Bursts == 0)
            continue;
        Rows.push_back({ToQString(Code.CodeText), ToQString(DecimalText(Code.Bursts)),
                        ToQString(DecimalText(Code.LargestBurst)),
                        ToQString(MomentText(Code.LastBurst))});
        Places.push_back(K);
    }
    return Rows;
}

} // namespace vok
