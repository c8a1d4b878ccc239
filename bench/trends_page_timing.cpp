// SPDX-License-Identifier: GPL-3.0-or-later
// How long the Trends page takes to show its figures after an analysis, on a large ERRORS file:
// from the summary in hand to the page drawn (the pass over the records, the context table, the
// chart's series and one paint of the whole page into an image).
//
//   vok-trends-timing FILE [REPEATS]      (QT_QPA_PLATFORM=offscreen without a display)
//
// It times, for "past 90 days" of the file's last record and for every date: BuildSummary (the
// analysis itself, as a baseline in the same run) and the page, and prints the minimum and median
// of each over the repeats.

#include "log/loader.h"
#include "log/summary.h"
#include "query/summary_rows.h"
#include "query/trend.h"
#include "ui/trends_page.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

struct TFigures {
    std::vector<double> Summary;
    std::vector<double> Figures; // the page's figures in place: pass, table, chart series
    std::vector<double> Page;    // and the page painted
    std::vector<double> PageCpu; // processor time of the process for the same
};

double CpuMs() {
    return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

double Median(std::vector<double> Values) {
    std::sort(Values.begin(), Values.end());
    return Values[Values.size() / 2];
}

double Min(const std::vector<double>& Values) {
    return *std::min_element(Values.begin(), Values.end());
}

void Print(const char* Name, const TFigures& F, std::size_t Buckets) {
    std::printf("%s (%zu buckets), ms min / median:\n", Name, Buckets);
    std::printf("  BuildSummary (the analysis)        %7.1f %7.1f\n", Min(F.Summary),
                Median(F.Summary));
    std::printf("  page figures in place              %7.1f %7.1f\n", Min(F.Figures),
                Median(F.Figures));
    std::printf("  page figures and painted           %7.1f %7.1f   goal <= 100 ms: %s\n",
                Min(F.Page), Median(F.Page), Median(F.Page) <= 100.0 ? "met" : "MISSED");
    std::printf("  the same, processor time           %7.1f %7.1f\n", Min(F.PageCpu),
                Median(F.PageCpu));
}

} // namespace

int main(int Argc, char** Argv) {
    QApplication App(Argc, Argv);
    if (Argc < 2) {
        std::fprintf(stderr, "usage: vok-trends-timing FILE [REPEATS]\n");
        return 2;
    }
    const int Repeats = Argc > 2 ? std::max(1, std::atoi(Argv[2])) : 5;
    vok::TErrorList Errors;
    std::string ErrMsg;
    QElapsedTimer Clock;
    Clock.start();
    if (!vok::LoadErrorsFile(Argv[1], Errors, ErrMsg)) {
        std::fprintf(stderr, "%s\n", ErrMsg.c_str());
        return 1;
    }
    std::printf("loaded %zu records in %.0f ms\n", Errors.size(),
                static_cast<double>(Clock.nsecsElapsed()) / 1e6);

    vok::TTrendsPage Page;
    Page.resize(1000, 560);
    Page.show();
    QImage Canvas(Page.size(), QImage::Format_ARGB32_Premultiplied);

    const std::int32_t LastDay = Errors.DayNumberAt(Errors.size() - 1);
    const struct {
        const char* Name;
        vok::TTrendPeriod Period;
    } Periods[] = {
        {"past 90 days (by day)", vok::PastDaysTrendPeriod(LastDay, 90)},
        {"all dates (by month)", vok::RangeTrendPeriod(vok::AllDatesRange())},
    };
    for (const auto& Each : Periods) {
        TFigures Figures;
        for (int R = 0; R < Repeats; ++R) {
            vok::TSummaryList Summary;
            std::int64_t Total = 0;
            std::string FirstDate;
            std::string LastDate;
            Clock.restart();
            vok::BuildSummary(Errors, Each.Period.Range.FromDay, Each.Period.Range.ToDay, Summary,
                              Total, FirstDate, LastDate);
            Figures.Summary.push_back(static_cast<double>(Clock.nsecsElapsed()) / 1e6);
            const std::vector<std::size_t> Shown = vok::ShownSummaryRows(Summary, {});

            const double Cpu = CpuMs();
            Clock.restart();
            Page.ShowAnalysis(Errors, Each.Period, Summary, Shown, {});
            Figures.Figures.push_back(static_cast<double>(Clock.nsecsElapsed()) / 1e6);
            QPainter Painter(&Canvas);
            Page.render(&Painter);
            Painter.end();
            Figures.Page.push_back(static_cast<double>(Clock.nsecsElapsed()) / 1e6);
            Figures.PageCpu.push_back(CpuMs() - Cpu);
            if (Page.Trend().Total != Total) {
                std::fprintf(stderr, "the buckets do not add up to the summary's total\n");
                return 1;
            }
        }
        Print(Each.Name, Figures, Page.Trend().BucketCount());
    }
    return 0;
}
