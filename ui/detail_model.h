// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rows of the Details page: the records a search found, at most MaxDetailRows of them.
//
// The rows are read from the loaded list when they are drawn, so a search that shows a hundred
// thousand rows copies nothing. Before the window replaces that list (a new load), it has the
// model copy the texts of its rows, which stay on the page until the next search.

#include "grid_view.h"
#include "log/error_list.h"

#include <QAbstractTableModel>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vok {

// Where each record of a list loaded from a set of logs came from.
struct TRecordOrigins {
    std::vector<std::uint32_t> FileOf;     // per record, its file
    std::vector<std::string> FileTexts;    // per file, as the grid names it
    std::vector<std::string> MachineTexts; // per file, the machine that wrote it
};

class TDetailTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TColumn { ColDate, ColTime, ColCode, ColSource, ColDescription, ColumnCount };
    static constexpr std::array<TGridColumn, ColumnCount> Columns{{
        {"Date", 90},
        {"Time", 100},
        {"Err#", 60, true},
        {"Source", 60},
        {"Error Description", 620},
    }};
    // Shown after "Time" for the records of a set of logs.
    static constexpr TGridColumn MachineColumn{"Machine", 90};
    static constexpr TGridColumn FileColumn{"File", 160};
    static constexpr int ColMachine = ColTime + 1;
    static constexpr int ColFile = ColTime + 2;

    explicit TDetailTableModel(QObject* Parent = nullptr);

    // Shows the records of Errors at Indices, in that order; with Origins, the machine and file of
    // each too. Errors and Origins must outlive the rows or be released from them first by
    // KeepOwnCopy.
    void ShowMatches(const TErrorList& Errors, std::vector<std::size_t> Indices,
                     const TRecordOrigins* Origins = nullptr);
    // The column the grid shows at Column.
    const TGridColumn& ColumnAt(int Column) const;
    // Copies the texts of the rows shown, so that the list they came from can change.
    void KeepOwnCopy();
    void Clear();

    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation,
                        int Role = Qt::DisplayRole) const override;

private:
    // The record's columns, then the machine and the file.
    static constexpr int AllColumns = ColumnCount + 2;
    using TCopiedRow = std::array<std::string, AllColumns>;

    bool WithOrigins() const { return Errors_ ? Origins_ != nullptr : CopiedOrigins_; }
    // The logical column (a TColumn, or ColumnCount for the machine, ColumnCount + 1 for the
    // file) shown at Column.
    int Logical(int Column) const;
    std::string_view CellOf(std::size_t Row, int Logical) const;

    const TErrorList* Errors_ = nullptr;
    const TRecordOrigins* Origins_ = nullptr;
    bool CopiedOrigins_ = false;
    std::vector<std::size_t> Indices_;
    std::vector<TCopiedRow> Copied_;
};

} // namespace vok
