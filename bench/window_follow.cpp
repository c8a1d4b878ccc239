// SPDX-License-Identifier: GPL-3.0-or-later
// vok-bench-follow: how soon the window shows records a machine appends to the log it follows,
// beside the time a whole load of the same file takes.
//
// Usage: vok-bench-follow FILE [ROUNDS] [RECORDS] [--trends]   (default 5 rounds of 10000)
// FILE is appended to: give it a copy. The window (offscreen is fine) is shown with "Follow"
// ticked and every date in the period, FILE is loaded with the Load button (timed: load and the
// analysis that ends it), then each round writes RECORDS lines at once to the end of FILE (lines
// taken from the start of the file) and waits until the window's status says it is following
// them: the summary, the Trends page and the Details page are redrawn by then. Prints per round
// the time from the end of the write to that moment, then the medians, and a second whole load
// of the grown file. With --trends the Trends page is in front, so that its chart is drawn anew
// each round (otherwise the Summary page is, and the chart waits until its page is shown).

#include "ui/log_watcher.h"
#include "ui/status_line.h"
#include "ui/umain.h"
#include "ui/window_seams.h"
#include "window_jobs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

double Milliseconds(TClock::duration Span) {
    return std::chrono::duration<double, std::milli>(Span).count();
}

double Median(std::vector<double> Values) {
    std::sort(Values.begin(), Values.end());
    const std::size_t N = Values.size();
    return N == 0 ? 0.0 : N % 2 ? Values[N / 2] : (Values[N / 2 - 1] + Values[N / 2]) / 2;
}

} // namespace

int main(int Argc, char** Argv) {
    QApplication Application(Argc, Argv);
    QStringList Arguments = QApplication::arguments();
    const bool TrendsInFront = Arguments.removeAll(QStringLiteral("--trends")) > 0;
    if (Arguments.size() < 2 || Arguments.size() > 4) {
        std::fputs("Usage: vok-bench-follow FILE [ROUNDS] [RECORDS] [--trends]\n", stderr);
        return 2;
    }
    const QString File = Arguments[1];
    const int Rounds = Arguments.size() > 2 ? Arguments[2].toInt() : 5;
    const int Records = Arguments.size() > 3 ? Arguments[3].toInt() : 10000;

    // The lines appended each round, read before anything is timed.
    std::string Lines;
    {
        std::ifstream In(File.toStdString(), std::ios::binary);
        std::string Line;
        for (int I = 0; I < Records && std::getline(In, Line); ++I)
            Lines.append(Line).push_back('\n');
    }

    vok::TfrmMain Window({}, vok::MakeDesktopSeams());
    Window.show();
    auto* Path = Window.findChild<QLineEdit*>(QStringLiteral("edtFile"));
    auto* Load = Window.findChild<QAbstractButton*>(QStringLiteral("btnLoad"));
    auto* Follow = Window.findChild<QCheckBox*>(QStringLiteral("cbFollow"));
    auto* PastDays = Window.findChild<QSpinBox*>(QStringLiteral("sePastDays"));
    auto* Status = Window.findChild<vok::TStatusLine*>(QStringLiteral("sbMain"));
    auto* Watcher = Window.findChild<vok::TLogWatcher*>();
    auto* Pages = Window.findChild<QTabWidget*>(QStringLiteral("pcMain"));
    auto* Trends = Window.findChild<QWidget*>(QStringLiteral("tsTrends"));
    if (!Path || !Load || !Follow || !PastDays || !Status || !Watcher || !Pages || !Trends) {
        std::fputs("vok-bench-follow: this window cannot follow a log\n", stderr);
        return 1;
    }

    int ExitCode = 0;
    QTimer::singleShot(300, [&] {
        PastDays->setValue(PastDays->maximum());
        Follow->setChecked(true);
        Path->setText(File);
        const auto LoadOnce = [&] {
            const TClock::time_point Start = TClock::now();
            Load->click();
            vok::bench::WaitForWindowJobs(Window); // the load and the analysis that ends it
            return Milliseconds(TClock::now() - Start);
        };
        const double FirstLoad = LoadOnce();
        std::printf("whole load and analysis: %.1f ms\n", FirstLoad);
        if (TrendsInFront)
            Pages->setCurrentWidget(Trends);
        std::printf("page in front: %s\n", qPrintable(Pages->currentWidget()->objectName()));

        const QString Expected = QStringLiteral(": %1 new records at ").arg(Records);
        std::vector<double> Shown;
        for (int Round = 0; Round < Rounds; ++Round) {
            QEventLoop Wait;
            TClock::time_point Written;
            TClock::time_point Done;
            // The status says so once the redraws the new records asked for have been shown.
            const QMetaObject::Connection Seen =
                QObject::connect(Status, &vok::TStatusLine::textChanged, [&] {
                    if (Status->Text().contains(Expected) && Done == TClock::time_point{}) {
                        Done = TClock::now();
                        Wait.quit();
                    }
                });
            QTimer::singleShot(5000, &Wait, &QEventLoop::quit);
            Status->SetText(QStringLiteral("waiting")); // the last round's text is no answer
            {
                std::ofstream Out(File.toStdString(), std::ios::binary | std::ios::app);
                Out.write(Lines.data(), static_cast<std::streamsize>(Lines.size()));
            }
            Written = TClock::now();
            Wait.exec();
            QObject::disconnect(Seen);
            if (Done == TClock::time_point{}) {
                std::fputs("vok-bench-follow: the window did not show the records in 5 s\n",
                           stderr);
                ExitCode = 1;
                break;
            }
            Shown.push_back(Milliseconds(Done - Written));
            std::printf("round %d: %d records shown %.1f ms after the write\n", Round + 1, Records,
                        Shown.back());
            // Status reads like "Following FILE: N new records at ..."; a pause before the next
            // round lets the once-a-second check pass without news.
            QEventLoop Pause;
            QTimer::singleShot(300, &Pause, &QEventLoop::quit);
            Pause.exec();
        }
        const double SecondLoad = LoadOnce();
        std::printf("median over %zu rounds: %.1f ms (min %.1f, max %.1f); whole load of the grown "
                    "file: %.1f ms; ratio %.3f\n",
                    Shown.size(), Median(Shown),
                    Shown.empty() ? 0.0 : *std::min_element(Shown.begin(), Shown.end()),
                    Shown.empty() ? 0.0 : *std::max_element(Shown.begin(), Shown.end()), SecondLoad,
                    SecondLoad > 0 ? Median(Shown) / SecondLoad : 0.0);
        QApplication::exit(ExitCode);
    });
    return QApplication::exec();
}
