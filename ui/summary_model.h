// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rows of the Summary page: the codes of the last analysis that the display options show.

#include "grid_view.h"
#include "log/summary.h"
#include "query/report.h"

#include <QAbstractTableModel>

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

namespace vok {

class TSummaryTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TColumn { ColCode, ColCount, ColSource, ColDescription, ColumnCount };
    static constexpr std::array<TGridColumn, ColumnCount> Columns{{
        {"Err#", 70, true},
        {"Freq.", 70, true},
        {"Source", 60},
        {"Error Description", 700},
    }};
    // Shown after "Freq." when the rows come from a set of logs of several machines.
    static constexpr TGridColumn MachinesColumn{"Machines", 70, true};
    static constexpr int ColMachines = ColCount + 1;
    // The count of a row as a number, in the "Freq." column.
    static constexpr int CountRole = Qt::UserRole;

    explicit TSummaryTableModel(QObject* Parent = nullptr);

    // Shows the entries of Summary that Shown selects, in that order.
    void SetRows(const TSummaryList& Summary, const std::vector<std::size_t>& Shown);
    // The same, with per entry of Summary the number of machines that saw its code: a
    // "Machines" column.
    void SetRows(const TSummaryList& Summary, const std::vector<std::size_t>& Shown,
                 const std::vector<std::size_t>& Machines);
    // The column the grid shows at Column.
    const TGridColumn& ColumnAt(int Column) const;
    void Clear();
    // The cells of the rows shown, as the report copies them.
    const std::vector<TReportRow>& Rows() const { return Rows_; }
    // The entry of the summary shown at Row, if Row is one.
    std::optional<std::size_t> EntryAt(int Row) const;

    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation,
                        int Role = Qt::DisplayRole) const override;

private:
    // The logical column (a TColumn, or ColMachines past them) shown at Column.
    int Logical(int Column) const;

    std::vector<TReportRow> Rows_;
    std::vector<std::size_t> Entries_;  // per row shown, its entry of the summary
    std::vector<std::size_t> Machines_; // per row shown; empty: no such column
    std::vector<std::int64_t> Counts_;
};

} // namespace vok
