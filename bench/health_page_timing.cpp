// SPDX-License-Identifier: GPL-3.0-or-later
// How soon the Health page is ready after an analysis of a large ERRORS file, and how the window
// serves its events meanwhile.
//
//   vok-health-page-timing FILE [REPEATS]      (QT_QPA_PLATFORM=offscreen without a display)
//
// First, on a list of its own, for every date of the file: BuildSummary alone (the analysis as it
// was), BuildHealth alone, both side by side as the window runs them, and the page filled and
// painted; the page is ready this long after the summary: the side-by-side run less the summary
// alone, plus the page. Then the window itself: it loads FILE, and Analyze is clicked for every
// date while a timer asks to be served every 10 ms; the longest gap between two of its firings is
// the longest time the window could not repaint or take a click. Minimum and median of REPEATS.

#include "log/loader.h"
#include "log/summary.h"
#include "query/health.h"
#include "query/period.h"
#include "ui/health_page.h"
#include "ui/umain.h"
#include "ui/window_seams.h"
#include "window_jobs.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

double Ms(TClock::duration Span) {
    return std::chrono::duration<double, std::milli>(Span).count();
}

double Median(std::vector<double> Values) {
    std::sort(Values.begin(), Values.end());
    return Values[Values.size() / 2];
}

double Min(const std::vector<double>& Values) {
    return *std::min_element(Values.begin(), Values.end());
}

void Print(const char* Name, const std::vector<double>& Values) {
    std::printf("  %-40s %9.1f %9.1f\n", Name, Min(Values), Median(Values));
}

} // namespace

int main(int Argc, char** Argv) {
    QApplication App(Argc, Argv);
    if (Argc < 2) {
        std::fprintf(stderr, "usage: vok-health-page-timing FILE [REPEATS]\n");
        return 2;
    }
    const int Repeats = Argc > 2 ? std::max(1, std::atoi(Argv[2])) : 5;
    std::vector<double> Summary, Health, Both, PageShown, Ready;
    {
        vok::TErrorList Errors;
        std::string ErrMsg;
        if (!vok::LoadErrorsFile(Argv[1], Errors, ErrMsg)) {
            std::fprintf(stderr, "%s\n", ErrMsg.c_str());
            return 1;
        }
        std::printf("%zu records\n", Errors.size());
        const vok::TDateRange All = vok::AllDatesRange();
        const vok::TTrendPeriod Period = vok::RangeTrendPeriod(All);
        vok::THealthOptions Options;
        Options.KeepBursts = true;
        vok::THealthPage Page;
        Page.resize(1000, 600);
        Page.show();
        QImage Canvas(Page.size(), QImage::Format_ARGB32_Premultiplied);
        for (int R = 0; R < Repeats; ++R) {
            vok::TSummaryList List;
            std::int64_t Total = 0;
            std::string First, Last;
            TClock::time_point Start = TClock::now();
            vok::BuildSummary(Errors, All.FromDay, All.ToDay, List, Total, First, Last);
            Summary.push_back(Ms(TClock::now() - Start));

            Start = TClock::now();
            vok::THealth Alone = vok::BuildHealth(Errors, Period, Options);
            Health.push_back(Ms(TClock::now() - Start));

            Start = TClock::now();
            std::future<vok::THealth> Counted = std::async(
                std::launch::async, [&] { return vok::BuildHealth(Errors, Period, Options); });
            vok::BuildSummary(Errors, All.FromDay, All.ToDay, List, Total, First, Last);
            vok::THealth Beside = Counted.get();
            Both.push_back(Ms(TClock::now() - Start));

            Start = TClock::now();
            Page.ShowHealth(std::move(Beside), Argv[1]);
            QPainter Painter(&Canvas);
            Page.render(&Painter);
            Painter.end();
            PageShown.push_back(Ms(TClock::now() - Start));
            Ready.push_back(std::max(0.0, Both.back() - Summary.back()) + PageShown.back());
            if (Page.Health().Total != Total) {
                std::fprintf(stderr, "the health figures do not count the summary's records\n");
                return 1;
            }
        }
    }
    std::printf("all dates, ms                              min    median\n");
    Print("BuildSummary alone (the analysis)", Summary);
    Print("BuildHealth alone", Health);
    Print("both side by side (as the window)", Both);
    Print("page filled and painted", PageShown);
    Print("page ready after the summary", Ready);
    std::printf("  goal <= 200 ms: %s\n", Median(Ready) <= 200.0 ? "met" : "MISSED");

    vok::TfrmMain Window({}, vok::MakeDesktopSeams());
    Window.show();
    auto* Path = Window.findChild<QLineEdit*>(QStringLiteral("edtFile"));
    auto* Load = Window.findChild<QAbstractButton*>(QStringLiteral("btnLoad"));
    auto* Analyze = Window.findChild<QAbstractButton*>(QStringLiteral("btnAnalyze"));
    auto* PastDays = Window.findChild<QSpinBox*>(QStringLiteral("sePastDays"));
    auto* Page = Window.findChild<vok::THealthPage*>(QStringLiteral("tsHealth"));
    auto* SummaryGrid = Window.findChild<QTableView*>(QStringLiteral("grdSummary"));
    auto* Figures = Window.findChild<QTableView*>(QStringLiteral("grdFigures"));
    if (!Path || !Load || !Analyze || !PastDays || !Page || !SummaryGrid || !Figures) {
        std::fputs("vok-health-page-timing: the window has not the controls asked for\n", stderr);
        return 1;
    }
    bool Measuring = false;
    TClock::time_point LastTick;
    TClock::duration Gap{};
    QTimer Tick;
    Tick.setInterval(10);
    QObject::connect(&Tick, &QTimer::timeout, [&] {
        const TClock::time_point Now = TClock::now();
        if (Measuring)
            Gap = std::max(Gap, Now - LastTick);
        LastTick = Now;
    });
    Tick.start();
    // When each table takes its rows: the summary's, then the Health page's.
    TClock::time_point SummaryShown;
    TClock::time_point HealthShown;
    QObject::connect(SummaryGrid->model(), &QAbstractItemModel::modelReset,
                     [&] { SummaryShown = TClock::now(); });
    QObject::connect(Figures->model(), &QAbstractItemModel::modelReset,
                     [&] { HealthShown = TClock::now(); });
    int Status = 0;
    QTimer::singleShot(300, [&] {
        PastDays->setValue(PastDays->maximum()); // the longest analysis: every date
        Path->setText(QString::fromLocal8Bit(Argv[1]));
        Load->click();
        vok::bench::WaitForWindowJobs(Window);
        std::vector<double> Clicks, Gaps, Summaries, After;
        for (int R = 0; R < Repeats; ++R) {
            Gap = {};
            Measuring = true;
            const TClock::time_point Start = TClock::now();
            LastTick = Start;
            Analyze->click();
            vok::bench::WaitForWindowJobs(Window); // the summary and the Health page shown
            const TClock::time_point End = TClock::now();
            Gap = std::max(Gap, End - LastTick);
            Measuring = false;
            Clicks.push_back(Ms(End - Start));
            Gaps.push_back(Ms(Gap));
            Summaries.push_back(Ms(SummaryShown - Start));
            After.push_back(Ms(HealthShown - SummaryShown));
        }
        if (Page->Health().Total == 0) {
            std::fputs("vok-health-page-timing: the window's Health page is empty\n", stderr);
            Status = 1;
        }
        std::printf("the window, Analyze of every date, ms     min    median\n");
        Print("click to summary shown", Summaries);
        Print("summary shown to Health page shown", After);
        Print("click to both shown (click returns)", Clicks);
        Print("longest gap between served events", Gaps);
        std::fflush(stdout);
        QApplication::exit(Status);
    });
    return QApplication::exec();
}
