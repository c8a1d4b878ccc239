// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Health page: how the last analysis's period stands against the alarm-management benchmarks.
// The figures beside their benchmarks, a Pareto chart of the codes, the floods and the chattering
// codes, all as query/ computes them for `vok health`.

#include "query/health.h"
#include "ui/chart_file.h"

#include <QWidget>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class QChart;

namespace Ui {
class THealthPage;
}

namespace vok {

class THealthTableModel;
class TWindowSeams;

class THealthPage : public QWidget {
    Q_OBJECT
public:
    // The chart's bars: the codes ranked first, the rest only in the cumulative line's end.
    static constexpr std::size_t ParetoCodes = 20;

    explicit THealthPage(QWidget* Parent = nullptr);
    ~THealthPage() override;

    // Where the page asks for a file name and shows a failure; the window's.
    void SetSeams(TWindowSeams* Seams) { Seams_ = Seams; }

    // Shows the figures of the last analysis. LoadedFile: the log they are of, named in the saved
    // chart's title and never written over by a save.
    void ShowHealth(THealth Health, const std::string& LoadedFile);
    void Clear();

    const THealth& Health() const { return Health_; }
    // The place in Health().Codes of each row of the chattering table.
    const std::vector<std::size_t>& ChatterCodes() const { return ChatterCodes_; }
    static bool HasChart();
    // The Pareto chart; null when the build has no chart.
    QChart* Chart() const;
    const QString& ChartTitle() const { return Title_; }

signals:
    // A flood's row was double-clicked: its place in Health().Floods.
    void floodRequested(int Flood);
    // A chattering code's row was double-clicked: its place in Health().Codes.
    void burstsRequested(int Code);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void BuildChart();
    void btnSaveHealthChartClick();
    // The figures' table as wide as its columns, while the chart keeps room and the splitter
    // between them has not been moved by hand.
    void FitFigures();
    // The codes under the bars stand upright when the chart is too narrow for them side by side.
    void FitCodeLabels();
    TChartPicture ChartPicture() const;

    std::unique_ptr<Ui::THealthPage> Ui_;
    QWidget* chvPareto = nullptr; // the chart's view, or a note where the build has no chart
    THealthTableModel* FigureModel_ = nullptr;
    THealthTableModel* FloodModel_ = nullptr;
    THealthTableModel* ChatterModel_ = nullptr;
    TWindowSeams* Seams_ = nullptr;

    THealth Health_;
    bool Analysed_ = false;
    bool FiguresSplitMoved_ = false;
    std::vector<std::size_t> ChatterCodes_;
    std::string LoadedFile_;
    QString Title_;
};

} // namespace vok
