// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The machines that saw the code chosen on the Summary page: how often each, and on which days
// first and last.

#include "grid_view.h"
#include "query/set_summary.h"

#include <QAbstractTableModel>
#include <QString>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vok {

class TMachineTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TColumn { ColMachine, ColCount, ColFirstSeen, ColLastSeen, ColumnCount };
    static constexpr std::array<TGridColumn, ColumnCount> Columns{{
        {"Machine", 160},
        {"Count", 70, true},
        {"First seen", 90},
        {"Last seen", 90},
    }};
    // The count of a row as a number.
    static constexpr int CountRole = Qt::UserRole;

    explicit TMachineTableModel(QObject* Parent = nullptr);

    // One row per entry of Rows, in their order; Machines names them (TLogSet::Machines).
    void SetRows(const std::vector<TMachineCount>& Rows, const std::vector<std::string>& Machines);
    void Clear();

    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation,
                        int Role = Qt::DisplayRole) const override;

private:
    // The texts are made once: the rows hold nothing of the records they were counted from.
    struct TRow {
        QString Machine;
        std::int64_t Count = 0;
        QString FirstSeen;
        QString LastSeen;
    };
    std::vector<TRow> Rows_;
};

} // namespace vok
