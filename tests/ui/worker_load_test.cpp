// SPDX-License-Identifier: GPL-3.0-or-later
// A load on the worker thread: the window serves its events meanwhile, Cancel at any point leaves
// it as it was, the controls that act on the records wait for the load, and the display options
// do nothing while no analysis result stands.

#include "ui/date_edit.h"
#include "ui/status_line.h"
#include "ui/trends_page.h"
#include "window_test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <functional>

using namespace vok::test;
using vok::TMessageKind;

namespace {

// A log of about Megabytes MB: 40 codes, dated 2024-01-01 to 2024-01-28, long descriptions.
QByteArray BigLog(int Megabytes) {
    QByteArray Log;
    const QByteArray Description =
        "Axis servo following error exceeded the limit " + QByteArray(60, 'x');
    Log.reserve(Megabytes * 1024 * 1024 + 1024);
    for (int Record = 0; Log.size() < Megabytes * 1024 * 1024; ++Record) {
        const int Day = 1 + Record % 28;
        const QByteArray Date =
            QStringLiteral("2024-01-%1 10:00:00").arg(Day, 2, 10, QLatin1Char('0')).toLatin1();
        Log += ErrorsLine(Date, QByteArray::number(1 + (Record * 7) % 40), "Axis", Description);
    }
    return Log;
}

// What a person sees of the window's result.
struct TShownState {
    QString Status;
    QStringList SummaryCodes;
    QStringList DetailRows;
    QString From;
    QString To;
    int Page = 0;

    bool operator==(const TShownState&) const = default;
};

char* toString(const TShownState& State) {
    return QTest::toString(QStringList({State.Status, State.SummaryCodes.join(u','),
                                        QString::number(State.DetailRows.size()), State.From,
                                        State.To, QString::number(State.Page)})
                               .join(u'/'));
}

TShownState Shown(const TWindowUnderTest& W) {
    TShownState State;
    State.Status = W.Status();
    State.SummaryCodes = ColumnTexts(W.Get<QTableView>("grdSummary"), 0);
    for (int Row = 0; Row < RowCount(W.Get<QTableView>("grdDetail")); ++Row)
        State.DetailRows << RowTexts(W.Get<QTableView>("grdDetail"), Row).join(u'|');
    State.From = W.Get<vok::TDateEdit>("deFrom")->Text();
    State.To = W.Get<vok::TDateEdit>("deTo")->Text();
    State.Page = W.Get<QTabWidget>("pcMain")->currentIndex();
    return State;
}

// Runs Action once, the first time the load's progress bar reaches Permille (0: as soon as the
// load starts).
void AtProgress(const TWindowUnderTest& W, int Permille, std::function<void()> Action) {
    auto* Bar = W.Get<QProgressBar>("pbLoad");
    auto* Panel = W.Get<QWidget>("pnlLoadProgress");
    auto Done = std::make_shared<bool>(false);
    auto Run = [=] {
        if (*Done || !Panel->isVisible() || Bar->value() < Permille)
            return;
        *Done = true;
        Action();
    };
    // At the start the bar is reset inside the signal that starts the load: Cancel comes as soon
    // as the event loop runs. Later, it comes in the very report of that progress.
    QObject::connect(Bar, &QProgressBar::valueChanged, Bar, Run,
                     Permille == 0 ? Qt::QueuedConnection : Qt::AutoConnection);
}

const QStringList LockedControls = {"btnBrowse", "btnLoad",  "btnAnalyze",    "seTop",
                                    "cbShowAll", "cbNonRec", "btnSaveReport", "btnShowDetail"};

void Drop(QWidget* Window, const QString& File) {
    QMimeData Data;
    Data.setUrls({QUrl::fromLocalFile(File)});
    const QPoint Where(Window->width() / 2, Window->height() / 2);
    QDragEnterEvent Enter(Where, Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Window, &Enter);
    QDropEvent Dropped(QPointF(Where), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Window, &Dropped);
}

} // namespace

class WorkerLoadTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void bigLoadServesEventsMeanwhile();
    void cancelLeavesTheEarlierState_data();
    void cancelLeavesTheEarlierState();
    void cancelOfTheFirstLoadLeavesNothingLoaded();
    void controlsWaitForTheLoad_data();
    void controlsWaitForTheLoad();
    void recordActionsDuringALoadDoNothing();
    void closingTheWindowStopsTheLoad();
    void loadClickReturnsAtOnce();
    void windowDestroyedDuringALoadWaitsForIt();
    void selectionDrawsTheTrendOnTheWorker();
    void tabReachesCancelDuringALoad();
    void optionsDoNothingWithoutAResult();

private:
    QTemporaryDir Dir_;
    QString Big_;
    QString Small_;
    int BigRecords_ = 0;
};

void WorkerLoadTest::initTestCase() {
    const QByteArray Big = BigLog(40);
    BigRecords_ = static_cast<int>(Big.count('\n'));
    Big_ = WriteFile(Dir_, "ERRORS_big.txt", Big);
    Small_ = WriteFile(Dir_, "ERRORS_small.txt", TwelveCodesLog());
}

void WorkerLoadTest::cleanupTestCase() {
    QFile::remove(Big_);
}

void WorkerLoadTest::bigLoadServesEventsMeanwhile() {
    const TWindowUnderTest W = MakeWindow();
    auto* Panel = W.Get<QWidget>("pnlLoadProgress");
    int FiredWhileLoading = 0;
    int RepaintsWhileLoading = 0;
    QTimer Timer;
    Timer.setInterval(0);
    QObject::connect(&Timer, &QTimer::timeout, [&] {
        if (Panel->isVisible()) {
            ++FiredWhileLoading;
            // A resize made during the load is carried out during the load.
            if (FiredWhileLoading == 1)
                W.Window->resize(1000, 640);
        }
    });
    Timer.start();
    QObject::connect(W.Get<QProgressBar>("pbLoad"), &QProgressBar::valueChanged,
                     [&] { ++RepaintsWhileLoading; });
    W.Load(Big_);
    Timer.stop();

    QVERIFY2(FiredWhileLoading > 0, "no timer event was served during the load");
    QVERIFY(RepaintsWhileLoading > 0);
    QVERIFY(W.Seams->Messages.empty());
    QCOMPARE(W.Window->size(), QSize(1000, 640));
    QCOMPARE(W.Status(), QStringLiteral("Num of errors: %1   Unique errors: 40   Showing top 20 "
                                        "from 2024-01-01 to 2024-01-%2")
                             .arg(BigRecords_)
                             .arg(1 + (BigRecords_ - 1) % 28, 2, 10, QLatin1Char('0')));
    QVERIFY(!Panel->isVisible());
}

void WorkerLoadTest::cancelLeavesTheEarlierState_data() {
    QTest::addColumn<int>("Permille"); // where in the load Cancel comes
    QTest::addColumn<bool>("Escape");  // Esc in place of the button
    QTest::newRow("early") << 0 << false;
    QTest::newRow("half-way") << 500 << false;
    QTest::newRow("half-way, Esc") << 500 << true;
    QTest::newRow("at the end") << 1000 << false;
}

void WorkerLoadTest::cancelLeavesTheEarlierState() {
    QFETCH(int, Permille);
    QFETCH(bool, Escape);
    const TWindowUnderTest W = MakeWindow();
    W.Load(Small_);
    W.Get<QLineEdit>("edtCode")->setText(QStringLiteral("17"));
    W.Click("btnShowDetail");
    W.Get<QTabWidget>("pcMain")->setCurrentIndex(0);
    const TShownState Before = Shown(W);
    QCOMPARE(Before.DetailRows.size(), 12);

    AtProgress(W, Permille, [&] {
        if (Escape) {
            QApplication::setActiveWindow(W.Window.get());
            QTest::keyClick(W.Window.get(), Qt::Key_Escape);
        } else
            QTest::mouseClick(W.Get<QPushButton>("btnCancelLoad"), Qt::LeftButton);
    });
    W.Load(Big_);

    QCOMPARE(W.Seams->Loads, 2);
    QVERIFY(W.Seams->Messages.empty());
    // Only the status line moves on: it says which file is loaded now, and the path names it.
    TShownState After = Shown(W);
    QCOMPARE(After.Status, "Load of " + Big_ + " cancelled; " + Small_ + " is still loaded");
    QCOMPARE(W.Get<QLineEdit>("edtFile")->text(), Small_);
    After.Status = Before.Status;
    QCOMPARE(After, Before);
    QVERIFY(!W.Get<QWidget>("pnlLoadProgress")->isVisible());
    for (const QString& Name : LockedControls)
        QVERIFY2(W.Get<QWidget>(qPrintable(Name))->isEnabled(), qPrintable(Name));

    // The earlier file is still the loaded one, with its result: no new reading, and the options
    // redraw its table.
    W.Get<QLineEdit>("edtFile")->setText(Small_);
    W.Get<QSpinBox>("seTop")->setValue(5);
    QCOMPARE(ColumnTexts(W.Get<QTableView>("grdSummary"), 0),
             QStringList({"17", "1001", "5", "1000", "2002"}));
    W.Click("btnAnalyze");
    QCOMPARE(W.Seams->Loads, 2);
    W.Click("btnSaveReport");
    QCOMPARE(W.Seams->SaveDialogs.size(), std::size_t{1});
}

void WorkerLoadTest::cancelOfTheFirstLoadLeavesNothingLoaded() {
    const TWindowUnderTest W = MakeWindow();
    AtProgress(W, 0, [&] { W.Get<QPushButton>("btnCancelLoad")->click(); });
    W.Load(Big_);
    QCOMPARE(W.Status(), "Load of " + Big_ + " cancelled; no file is loaded");
    QCOMPARE(RowCount(W.Get<QTableView>("grdSummary")), 0);
    W.Click("btnSaveReport");
    QCOMPARE(W.Seams->Messages.size(), std::size_t{1});
    QCOMPARE(W.Seams->Messages.front().Text,
             QStringLiteral("Nothing to save - load a file and run Analyze first."));
    // The path still names the file: Analyze reads it now, to its end.
    W.Click("btnAnalyze");
    QCOMPARE(W.Seams->Loads, 2);
    QCOMPARE(RowCount(W.Get<QTableView>("grdSummary")), 20);
}

void WorkerLoadTest::controlsWaitForTheLoad_data() {
    QTest::addColumn<bool>("Fails");
    QTest::newRow("load that works") << false;
    QTest::newRow("load that fails") << true;
}

void WorkerLoadTest::controlsWaitForTheLoad() {
    QFETCH(bool, Fails);
    // The bad line comes last, so that the load runs through the whole file before it fails.
    const QString Log =
        Fails ? WriteFile(Dir_, "ERRORS_bad.txt", BigLog(12) + "not a record\n") : Big_;
    const TWindowUnderTest W = MakeWindow();
    QStringList EnabledDuring;
    QStringList DisabledDuring;
    AtProgress(W, 1, [&] {
        for (const QString& Name : LockedControls)
            (W.Get<QWidget>(qPrintable(Name))->isEnabled() ? EnabledDuring : DisabledDuring)
                << Name;
        // What does not touch the records stays in use.
        QVERIFY(W.Get<QWidget>("edtFile")->isEnabled());
        QVERIFY(W.Get<QWidget>("rbRange")->isEnabled());
        QVERIFY(W.Get<QWidget>("pcMain")->isEnabled());
        QVERIFY(W.Get<QWidget>("btnCancelLoad")->isEnabled());
    });
    W.Load(Log);
    if (Fails)
        QFile::remove(Log);

    QCOMPARE(EnabledDuring, QStringList());
    QCOMPARE(DisabledDuring, LockedControls);
    for (const QString& Name : LockedControls)
        QVERIFY2(W.Get<QWidget>(qPrintable(Name))->isEnabled(), qPrintable(Name));
    if (Fails) {
        QCOMPARE(W.Status(), QStringLiteral("Load failed."));
        QCOMPARE(W.Seams->Messages.size(), std::size_t{1});
        QCOMPARE(W.Seams->Messages.front().Kind, TMessageKind::Error);
        QVERIFY(W.Seams->Messages.front().Text.startsWith(
            QLatin1String("Improperly formatted ERRORS file, or file corrupted!\nLine ")));
        // The box comes once the load has ended and the hourglass is down.
        QVERIFY(!W.Seams->Messages.front().CursorBusy);
    } else {
        QVERIFY(W.Seams->Messages.empty());
        QVERIFY(W.Status().startsWith(QLatin1String("Num of errors: ")));
    }
}

void WorkerLoadTest::recordActionsDuringALoadDoNothing() {
    const TWindowUnderTest W = MakeWindow();
    W.Load(Small_);
    const TShownState Before = Shown(W);
    AtProgress(W, 1, [&] {
        // What a person may still reach: Enter in the filter edits and the path edit, a double
        // click on the summary, a file dropped on the window.
        QTest::keyClick(W.Get<QLineEdit>("edtCode"), Qt::Key_Return);
        QTest::keyClick(W.Get<QLineEdit>("edtFile"), Qt::Key_Return);
        auto* Grid = W.Get<QTableView>("grdSummary");
        Grid->setCurrentIndex(Grid->model()->index(0, 0));
        emit Grid->doubleClicked(Grid->model()->index(0, 0));
        Drop(W.Window.get(), Small_);
        // The clicks that would be queued behind a blocked window.
        W.Click("btnAnalyze");
        W.Get<QCheckBox>("cbNonRec")->click();
        QCOMPARE(Shown(W), Before);
    });
    W.Load(Big_);
    QCOMPARE(W.Seams->Loads, 2);
    QVERIFY(W.Seams->Messages.empty());
    QCOMPARE(W.Get<QLineEdit>("edtFile")->text(), Big_);
    QVERIFY(!W.Get<QCheckBox>("cbNonRec")->isChecked());
    QCOMPARE(RowCount(W.Get<QTableView>("grdSummary")), 20);
}

void WorkerLoadTest::closingTheWindowStopsTheLoad() {
    const TWindowUnderTest W = MakeWindow();
    AtProgress(W, 1, [&] { W.Window->close(); });
    W.Load(Big_);
    QVERIFY(!W.Window->isVisible());
    QVERIFY(!W.Get<QWidget>("pnlLoadProgress")->isVisible());
    QCOMPARE(W.Seams->Loads, 1);
    QVERIFY(W.Seams->Messages.empty());
    QCOMPARE(W.Status(), QStringLiteral("Select an ERRORS file and click Load."));
    QCOMPARE(RowCount(W.Get<QTableView>("grdSummary")), 0);
}

void WorkerLoadTest::loadClickReturnsAtOnce() {
    // No handler waits in an event loop of its own: the click that starts a load returns while
    // the load runs, and what comes of it arrives through the window's own event loop.
    const TWindowUnderTest W = MakeWindow();
    W.Get<QLineEdit>("edtFile")->setText(Big_);
    const int LevelBefore = QThread::currentThread()->loopLevel();
    int DeepestLevel = LevelBefore;
    QObject::connect(W.Get<QProgressBar>("pbLoad"), &QProgressBar::valueChanged, [&] {
        DeepestLevel = std::max(DeepestLevel, QThread::currentThread()->loopLevel());
    });
    auto* Status = W.Get<vok::TStatusLine>("sbMain");
    QTest::mouseClick(W.Get<QPushButton>("btnLoad"), Qt::LeftButton);
    QVERIFY(W.Window->Working());
    QCOMPARE(W.Seams->Loads, 0); // not even started: jobs start from the event loop
    QCOMPARE(Status->Text(), QStringLiteral("Select an ERRORS file and click Load."));
    W.Settle();
    // Settle serves one event loop: the progress came from it, not from one the window ran.
    QCOMPARE(DeepestLevel, LevelBefore + 1);
    QCOMPARE(W.Seams->Loads, 1);
    QVERIFY(Status->Text().startsWith(QLatin1String("Num of errors: ")));
}

void WorkerLoadTest::windowDestroyedDuringALoadWaitsForIt() {
    // The window goes while its worker reads: the worker is stopped and waited for before the
    // list and the loader it reads into are freed (an address sanitizer build says so).
    TWindowUnderTest W = MakeWindow();
    bool Destroyed = false;
    AtProgress(W, 100, [&] {
        QTimer::singleShot(0, [&] {
            W.Window.reset();
            Destroyed = true;
        });
    });
    W.Get<QLineEdit>("edtFile")->setText(Big_);
    QTest::mouseClick(W.Get<QPushButton>("btnLoad"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(Destroyed, 60000);
    // Whatever the worker had queued for the window went with it.
    QTest::qWait(50);
}

void WorkerLoadTest::selectionDrawsTheTrendOnTheWorker() {
    const TWindowUnderTest W = MakeWindow();
    W.Load(Big_);
    auto* Grid = W.Get<QTableView>("grdSummary");
    // The choice of a row returns before the chart is worked out, which the worker does.
    Grid->selectRow(2);
    QVERIFY(W.Window->Working());
    QVERIFY(W.Get<QTableView>("grdSummary")->selectionModel()->isRowSelected(2));
    QCOMPARE(W.Get<vok::TTrendsPage>("tsTrends")->SeriesCodes().size(), std::size_t{1});
    QCOMPARE(W.Get<vok::TTrendsPage>("tsTrends")->SeriesCodes().front(),
             ColumnTexts(Grid, 0).at(2).toStdString());
}

void WorkerLoadTest::tabReachesCancelDuringALoad() {
    const TWindowUnderTest W = MakeWindow();
    QApplication::setActiveWindow(W.Window.get());
    QVERIFY(QTest::qWaitForWindowActive(W.Window.get()));
    QStringList Visited;
    AtProgress(W, 1, [&] {
        auto* Grid = W.Get<QTableView>("grdSummary");
        Grid->setFocus();
        QTest::keyClick(Grid, Qt::Key_Tab);
        Visited << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        Visited << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        Visited << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        Visited << QApplication::focusWidget()->objectName();
    });
    W.Load(Big_);
    QCOMPARE(Visited, QStringList({"btnCancelLoad", "edtFile", "btnCancelLoad", "grdSummary"}));
    // With the load over, the grid leads back to the path edit again.
    W.Get<QTableView>("grdSummary")->setFocus();
    QTest::keyClick(W.Get<QTableView>("grdSummary"), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("edtFile"));
}

void WorkerLoadTest::optionsDoNothingWithoutAResult() {
    // Its first record is dated after its last: with "Date range:" the analysis is refused.
    const QString Reversed = WriteFile(Dir_, "ERRORS_reversed.txt",
                                       ErrorsLine("2024-05-02 08:00:00", "1001") +
                                           ErrorsLine("2024-05-01 08:00:00", "98"));
    const TWindowUnderTest W = MakeWindow();
    W.Load(Small_);
    W.Get<QRadioButton>("rbRange")->setChecked(true);
    W.Load(Reversed);
    QCOMPARE(W.Seams->Messages.size(), std::size_t{1});
    QCOMPARE(W.Seams->Messages.front().Kind, TMessageKind::Warning);
    const QString Loaded =
        QStringLiteral("Loaded 2 error records (2024-05-02 to 2024-05-01) from ") + Reversed;
    QCOMPARE(W.Status(), Loaded);

    W.Get<QCheckBox>("cbShowAll")->setChecked(true);
    W.Get<QCheckBox>("cbNonRec")->setChecked(true);
    W.Get<QSpinBox>("seTop")->setValue(3);
    W.Get<QCheckBox>("cbShowAll")->setChecked(false);
    QCOMPARE(W.Status(), Loaded);
    QCOMPARE(RowCount(W.Get<QTableView>("grdSummary")), 0);
    QCOMPARE(W.Seams->Messages.size(), std::size_t{1});

    // Once an analysis has run through, the options redraw its result again.
    W.Get<QRadioButton>("rbPastDays")->setChecked(true);
    W.Get<QSpinBox>("sePastDays")->setValue(36500);
    W.Click("btnAnalyze");
    QCOMPARE(ColumnTexts(W.Get<QTableView>("grdSummary"), 0), QStringList({"1001"}));
    W.Get<QCheckBox>("cbNonRec")->setChecked(false);
    QCOMPARE(RowCount(W.Get<QTableView>("grdSummary")), 2);
}

QTEST_MAIN(WorkerLoadTest)
#include "worker_load_test.moc"
