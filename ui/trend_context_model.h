// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The context table of the Trends page: for each code the summary grid shows, its count, share,
// first and last day seen, and the previous period's count with the change against it.

#include "grid_view.h"
#include "query/trend.h"

#include <QAbstractTableModel>

#include <array>
#include <string>
#include <vector>

namespace vok {

struct TContextRow {
    std::string CodeText;
    std::int64_t Count = 0;
    TCodeContext Context;
};

class TTrendContextModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TColumn {
        ColCode,
        ColCount,
        ColShare,
        ColFirstSeen,
        ColLastSeen,
        ColPrevious,
        ColChange,
        ColumnCount
    };
    static constexpr std::array<TGridColumn, ColumnCount> Columns{{
        {"Err#", 70},
        {"Count", 70},
        {"Share %", 70},
        {"First seen", 90},
        {"Last seen", 90},
        {"Previous", 70},
        {"Change", 160},
    }};

    explicit TTrendContextModel(QObject* Parent = nullptr);

    void SetRows(std::vector<TContextRow> Rows);
    void Clear();
    const std::vector<TContextRow>& Rows() const { return Rows_; }

    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation,
                        int Role = Qt::DisplayRole) const override;

private:
    std::vector<TContextRow> Rows_;
};

} // namespace vok
