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
#include <string>
#include <vector>

namespace vok {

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

    explicit TDetailTableModel(QObject* Parent = nullptr);

    // Shows the records of Errors at Indices, in that order. Errors must outlive the rows or be
    // released from them first by KeepOwnCopy.
    void ShowMatches(const TErrorList& Errors, std::vector<std::size_t> Indices);
    // Copies the texts of the rows shown, so that the list they came from can change.
    void KeepOwnCopy();
    void Clear();

    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation,
                        int Role = Qt::DisplayRole) const override;

private:
    using TCopiedRow = std::array<std::string, ColumnCount>;

    const TErrorList* Errors_ = nullptr;
    std::vector<std::size_t> Indices_;
    std::vector<TCopiedRow> Copied_;
};

} // namespace vok
