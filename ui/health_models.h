// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tables of the Health page: the figures beside their benchmarks, the floods, the chattering
// codes. Each row is the texts query/ words; the figures carry their standing as a colour.

#include "grid_view.h"
#include "query/health.h"
#include "query/health_figures.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>

#include <array>
#include <span>
#include <vector>

namespace vok {

// Green within the acceptable, amber above it, red above the manageable.
QColor HealthStatusColor(THealthStatus Status);

class THealthTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr std::array<TGridColumn, 5> FigureColumns{{
        {"Figure", 260},
        {"Value", 80, true},
        {"Acceptable", 80, true},
        {"Manageable", 80, true},
        {"Status", 120},
    }};
    static constexpr std::array<TGridColumn, 4> FloodColumns{{
        {"Start", 140},
        {"End", 140},
        {"Records", 70, true},
        {"Codes", 220},
    }};
    static constexpr std::array<TGridColumn, 4> ChatterColumns{{
        {"Err#", 70},
        {"Bursts", 70, true},
        {"Largest", 70, true},
        {"Last burst", 140},
    }};

    THealthTableModel(std::span<const TGridColumn> Columns, QObject* Parent = nullptr);

    // Rows of texts, one a column; Colors: a background for the last column of each row, or
    // none.
    void SetRows(std::vector<QStringList> Rows, std::vector<QColor> Colors = {});
    void Clear();

    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation,
                        int Role = Qt::DisplayRole) const override;

private:
    std::span<const TGridColumn> Columns_;
    std::vector<QStringList> Rows_;
    std::vector<QColor> Colors_;
};

// The rows of each table, as the command line words them.
std::vector<QStringList> FigureRows(const std::vector<THealthFigure>& Figures);
std::vector<QColor> FigureColors(const std::vector<THealthFigure>& Figures);
std::vector<QStringList> FloodRows(const THealth& Health);
// The chattering codes, and for each its place in Health.Codes.
std::vector<QStringList> ChatterRows(const THealth& Health, std::vector<std::size_t>& Places);

} // namespace vok
