// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Trends page: how the codes of the last analysis spread over its period, as stacked bars
// per day, week or month, and a table of each shown code's context (share, first and last day
// seen, the previous period and the change).
//
// The page keeps no view into the loaded records: the window hands them over for each drawing,
// so a new load can never leave the page reading a list that has gone.

#include "log/error_list.h"
#include "log/summary.h"
#include "query/summary_rows.h"
#include "query/trend.h"
#include "ui/chart_file.h"
#include "ui/trend_context_model.h"

#include <QColor>
#include <QWidget>

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;

class QChart;
class QChartView;
class QStackedBarSeries;

namespace vok {

class TGridView;
class TTrendContextModel;
class TWindowSeams;

class TTrendsPage : public QWidget {
    Q_OBJECT
public:
    // At most this many codes get a series of their own; the rest are "Other".
    static constexpr std::size_t MaxOwnSeries = 10;
    // Above this many buckets the chart stays empty and says why (the table still fills).
    static constexpr std::size_t MaxChartBuckets = 1500;

    explicit TTrendsPage(QWidget* Parent = nullptr);
    ~TTrendsPage() override;

    // Where the page asks for a file name and shows a failure; the window's.
    void SetSeams(TWindowSeams* Seams) { Seams_ = Seams; }

    // Draws the period of the last analysis. Shown: the summary rows the grid shows, in its
    // order; Selected: positions in Shown of the rows selected there (none: all shown codes).
    // Options: the summary's, which the chart follows as the grid does; LoadedFile: the log the
    // records are of, named in the saved chart's title and never written over by a save.
    void ShowAnalysis(const TErrorList& Errors, const TTrendPeriod& Period,
                      const TSummaryList& Summary, const std::vector<std::size_t>& Shown,
                      const std::vector<std::size_t>& Selected, const TSummaryOptions& Options = {},
                      const std::string& LoadedFile = {});
    void Clear(const QString& Note = {});

    // What a drawing shows, worked out from the records without touching the page: on a big log
    // that takes a while, so the window works it out on its worker and the page then only draws
    // it. The arguments are ShowAnalysis's, with the bucket size chosen.
    struct TPrepared {
        bool Nothing = false;         // no row shown: no chart
        bool NothingInPeriod = false; // and no record in the period either
        TTrendPeriod Period;
        TSummaryOptions Options;
        TBucketSize Wanted = TBucketSize::Auto;
        bool ByMonthInstead = false; // too many buckets of the size wanted
        std::string LoadedFile;
        TTrend Trend;
        std::vector<std::string> SeriesCodes;
        bool HasOther = false;
        std::vector<TContextRow> Rows;
        std::vector<std::string> SelectedCodes; // the codes chosen on the summary, if any
    };
    static TPrepared Prepare(const TErrorList& Errors, const TTrendPeriod& Period,
                             const TSummaryList& Summary, const std::vector<std::size_t>& Shown,
                             const std::vector<std::size_t>& Selected,
                             const TSummaryOptions& Options, TBucketSize Wanted,
                             const std::string& LoadedFile,
                             const std::atomic<bool>* Stop = nullptr);
    void ShowPrepared(TPrepared Prepared);

    // The bucket size the combo box asks for.
    TBucketSize ChosenSize() const;
    // Whether this build draws the chart (it needs Qt Charts).
    static bool HasChart();
    // What the chart shows: the last trend counted (empty before any), and the code of each own
    // series in order ("Other" is the series after them, when there is one).
    const TTrend& Trend() const { return Trend_; }
    const std::vector<std::string>& SeriesCodes() const { return SeriesCodes_; }
    bool HasOtherSeries() const { return HasOther_; }
    // The chart as the page shows it (drawn first if it waits for the page to be shown); null
    // when the build has no chart.
    QChart* Chart();
    // The text a bar shows under the mouse: bucket, code, count.
    QString BarText(int Series, int Bucket) const;
    // The title a saved chart carries: the log's name, the period and the options.
    const QString& ChartTitle() const { return Title_; }

signals:
    // The bucket size changed: the window draws the page again.
    void bucketSizeChanged();
    // A bar of a code was double-clicked: its code and its bucket's days in the period.
    void detailsRequested(const QString& Code, int FromDay, int ToDay);

protected:
    void showEvent(QShowEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QChart* ChartOf() const;
    void BuildChart();
    void BuildPendingChart();
    void BarHovered(bool Status, int Bucket, int Series);
    void BarDoubleClicked(int Bucket, int Series);
    void btnSaveChartClick();
    TChartPicture ChartPicture() const;
    QString BucketLabel(std::size_t Bucket) const;
    void FillLegend(const std::vector<std::pair<QString, QColor>>& Entries);
    void FitContextTable();

    QComboBox* cbBucket = nullptr;
    QLabel* lblTrend = nullptr;
    QPushButton* btnSaveChart = nullptr;
    // The chart with its legend and notes: what a saved chart shows.
    QWidget* pnlChart = nullptr;
    // The chart's view; where the build has no Qt Charts, a note saying so in its place.
    QWidget* chvTrend = nullptr;
    // The chart's own legend keeps to one column or row and cuts what does not fit; this one
    // wraps.
    QWidget* lgdTrend = nullptr;
    QLabel* lblChartNote = nullptr;
    TGridView* grdContext = nullptr;
    TTrendContextModel* ContextModel_ = nullptr;
    TWindowSeams* Seams_ = nullptr;

    TTrend Trend_;
    std::vector<std::string> SeriesCodes_;
    bool HasOther_ = false;
    bool Drawn_ = false;    // the chart holds bars
    bool Analysed_ = false; // a period was shown, though it may have had no records
    QString Title_;
    std::string LoadedFile_;
    // The bar under the mouse, for the tooltip the view asks for as the mouse rests.
    int HoveredSeries_ = -1;
    int HoveredBucket_ = -1;
    // The chart of the last analysis is drawn once the page is shown: thousands of bars take the
    // window's thread a good part of a second, wasted while another page is in front.
    bool ChartPending_ = false;
};

} // namespace vok
