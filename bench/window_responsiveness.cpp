// SPDX-License-Identifier: GPL-3.0-or-later
// vok-bench-window: how the window serves its events while it loads a big log.
//
// Shows the main window (any platform; offscreen is fine), then, from the event loop, types FILE
// into the path edit and clicks Load, as a person would. A timer asks to be served every 10 ms
// all along; the longest gap between two of its firings is the longest time the window could not
// repaint or take a click. Prints to stdout:
//   load <seconds the click took: load and analysis>  gap <longest gap, ms> (when it ended)
//        ticks <firings>
// With --all-dates the analysis that ends the load covers the whole file (the longest one), not
// the default past 90 days. With --cancel PERMILLE it clicks the load's Cancel once the progress
// bar reaches PERMILLE thousandths, and prints how long the window took to come back and the
// resident memory before the load, when Cancel was clicked and after it came back:
//   cancel <ms from the click to the window back>  rss before <MiB> at-cancel <MiB> after <MiB>
//
// Built against the window of any version: it finds the controls by their names only.

#include "ui/umain.h"
#include "ui/window_seams.h"
#include "window_jobs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

using TClock = std::chrono::steady_clock;

double Milliseconds(TClock::duration Span) {
    return std::chrono::duration<double, std::milli>(Span).count();
}

// The resident set size of this process, in MiB.
double ResidentMiB() {
    std::ifstream Status("/proc/self/status");
    std::string Line;
    while (std::getline(Status, Line))
        if (Line.rfind("VmRSS:", 0) == 0)
            return std::stod(Line.substr(6)) / 1024.0;
    return 0.0;
}

} // namespace

int main(int Argc, char** Argv) {
    QApplication Application(Argc, Argv);
    const QStringList Arguments = QApplication::arguments();
    QString File;
    int CancelAt = -1;
    bool AllDates = false;
    bool Wrong = false;
    for (qsizetype Index = 1; Index < Arguments.size(); ++Index) {
        if (Arguments[Index] == QLatin1String("--cancel") && Index + 1 < Arguments.size())
            CancelAt = Arguments[++Index].toInt();
        else if (Arguments[Index] == QLatin1String("--all-dates"))
            AllDates = true;
        else if (File.isEmpty())
            File = Arguments[Index];
        else
            Wrong = true;
    }
    if (File.isEmpty() || Wrong) {
        std::fputs("Usage: vok-bench-window FILE [--all-dates] [--cancel PERMILLE]\n", stderr);
        return 2;
    }

    vok::TfrmMain Window({}, vok::MakeDesktopSeams());
    Window.show();
    auto* Path = Window.findChild<QLineEdit*>(QStringLiteral("edtFile"));
    auto* Load = Window.findChild<QAbstractButton*>(QStringLiteral("btnLoad"));
    auto* Bar = Window.findChild<QProgressBar*>(QStringLiteral("pbLoad"));
    auto* Cancel = Window.findChild<QAbstractButton*>(QStringLiteral("btnCancelLoad"));
    auto* PastDays = Window.findChild<QSpinBox*>(QStringLiteral("sePastDays"));
    if (!Path || !Load || !PastDays || (CancelAt >= 0 && (!Bar || !Cancel))) {
        std::fputs("vok-bench-window: this window has not the controls asked for\n", stderr);
        return 1;
    }

    bool Measuring = false;
    TClock::time_point Last;
    TClock::duration LongestGap{};
    TClock::time_point Start;
    double LongestGapEndedAt = 0.0; // ms after the click
    long Ticks = 0;
    bool Cancelled = false;
    TClock::time_point CancelClicked;
    double RssAtCancel = 0.0;

    QTimer Tick;
    Tick.setInterval(10);
    QObject::connect(&Tick, &QTimer::timeout, [&] {
        const TClock::time_point Now = TClock::now();
        if (!Measuring)
            return;
        if (Now - Last > LongestGap) {
            LongestGap = Now - Last;
            LongestGapEndedAt = Milliseconds(Now - Start);
        }
        Last = Now;
        ++Ticks;
        if (CancelAt >= 0 && !Cancelled && Bar->isVisible() && Bar->value() >= CancelAt) {
            Cancelled = true;
            RssAtCancel = ResidentMiB();
            CancelClicked = TClock::now();
            Cancel->click();
        }
    });
    Tick.start();

    int Status = 0;
    // Once the window has been up for a moment, the load as a person starts it.
    QTimer::singleShot(500, [&] {
        const double RssBefore = ResidentMiB();
        if (AllDates)
            PastDays->setValue(PastDays->maximum()); // the analysis that ends the load takes all
        Path->setText(File);
        Measuring = true;
        Start = TClock::now();
        Last = Start;
        Load->click();
        vok::bench::WaitForWindowJobs(Window); // the load and the analysis that ends it
        const TClock::time_point End = TClock::now();
        if (End - Last > LongestGap) {
            LongestGap = End - Last;
            LongestGapEndedAt = Milliseconds(End - Start);
        }
        Measuring = false;
        if (CancelAt >= 0) {
            if (!Cancelled) {
                std::fputs("vok-bench-window: the load ended before Cancel could be clicked\n",
                           stderr);
                Status = 1;
            } else {
                std::printf("cancel %.1f ms  rss before %.1f MiB at-cancel %.1f MiB after %.1f MiB"
                            "  gap %.1f ms\n",
                            Milliseconds(End - CancelClicked), RssBefore, RssAtCancel,
                            ResidentMiB(), Milliseconds(LongestGap));
            }
        } else {
            std::printf("load %.3f s  gap %.1f ms (ended %.0f ms after the click)  ticks %ld\n",
                        std::chrono::duration<double>(End - Start).count(),
                        Milliseconds(LongestGap), LongestGapEndedAt, Ticks);
        }
        std::fflush(stdout);
        QApplication::exit(Status);
    });
    return QApplication::exec();
}
