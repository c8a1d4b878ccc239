// SPDX-License-Identifier: GPL-3.0-or-later
// The Health page: its figures and tables against what `vok health` computes from the same file,
// the colours of the benchmarks, the double-clicks into the Details page and the saved chart.

#include "query/calendar.h"
#include "query/health_figures.h"
#include "query/period.h"
#include "query/streamed_health.h"
#include "query/trend.h"
#include "ui/date_edit.h"
#include "ui/health_page.h"
#include "window_test_support.h"

#ifdef VOK_HAVE_CHARTS
#include <QChart>
#endif

#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace vok::test;
using vok::THealthPage;

namespace {

// Second counts from midnight and must stay below 86400, or the hour runs past 23. Example: day 5
// and 10 * 3600 + 275 = 36275 give hour 10, minute 604 % 60 = 4 and second 35, so "2024-02-05
// 10:04:35".
QByteArray Stamp(int Day, int Second) {
    return QStringLiteral("2024-02-%1 %2:%3:%4")
        .arg(Day, 2, 10, QChar(u'0'))
        .arg(Second / 3600, 2, 10, QChar(u'0'))
        .arg(Second / 60 % 60, 2, 10, QChar(u'0'))
        .arg(Second % 60, 2, 10, QChar(u'0'))
        .toLatin1();
}

// A quiet log with two floods: on 2024-02-05 from 10:00 twelve records of 17 every 25 seconds
// (chattering: bursts of three within a minute) and three of 1001; on 2024-02-07 from 14:20
// eleven records of 42 every 50 seconds (too far apart to chatter). Besides, 1000 at noon on
// every day from the 1st to the 20th.
QByteArray HealthLog() {
    // Holds 46 records: 20 at noon, 12 of code 17, 3 of 1001 and 11 of 42. The tests below expect
    // counts, times and rows worked out from these loops, so a change here has to be carried into
    // their data tables.
    QByteArray Log;
    // In time order, as a machine writes it.
    for (int Day = 1; Day <= 20; ++Day) {
        if (Day == 5) {
            // The last record has K = 11, 275 seconds after ten: 10:04:35.
            for (int K = 0; K < 12; ++K)
                Log += ErrorsLine(Stamp(Day, 10 * 3600 + 25 * K), "17");
            // These fall at 10:06:40, 10:07:10 and 10:07:40, close enough to the records of 17 to
            // join their flood and make it fifteen. The third comes exactly 60 seconds after the
            // first, and the tests expect 17 as the one chattering code: a span of a full minute
            // makes no burst.
            for (int K = 0; K < 3; ++K)
                Log += ErrorsLine(Stamp(Day, 10 * 3600 + 400 + 30 * K), "1001");
        }
        // Noon lies after the morning flood of the 5th and before the afternoon flood of the 7th,
        // so adding it between the two keeps the log in time order.
        Log += ErrorsLine(Stamp(Day, 12 * 3600), "1000");
        // Eleven records from 14:20:00 to 14:28:20 are just over the ten that a 10-minute stretch
        // may hold without being a flood. Three in a row span 100 seconds, too long for a burst.
        if (Day == 7)
            for (int K = 0; K < 11; ++K)
                Log += ErrorsLine(Stamp(Day, 14 * 3600 + 1200 + 50 * K), "42");
    }
    return Log;
}

// visualRect answers in the viewport's coordinates, so the events are sent to the viewport; sent
// to the grid itself they would be off by its frame and headers. The plain click comes first, as
// from a real mouse. Row must exist and be scrolled into view, or there is no cell under the
// point.
void DoubleClick(QAbstractItemView* Grid, int Row) {
    const QPoint Where = Grid->visualRect(Grid->model()->index(Row, 0)).center();
    QTest::mouseClick(Grid->viewport(), Qt::LeftButton, Qt::NoModifier, Where);
    QTest::mouseDClick(Grid->viewport(), Qt::LeftButton, Qt::NoModifier, Where);
}

// Types both dates into the editors, as a person would, and then runs the analysis. The dates are
// ISO text. Analyze comes last because it works on the period chosen at the moment of the click.
void AnalyseRange(const TWindowUnderTest& W, const QString& From, const QString& To) {
    W.Get<vok::TDateEdit>("deFrom")->Editor()->setText(From);
    W.Get<vok::TDateEdit>("deTo")->Editor()->setText(To);
    // The same dates as the load put there change nothing: the range is chosen as a person would.
    QTest::mouseClick(W.Get<QRadioButton>("rbRange"), Qt::LeftButton);
    W.Click("btnAnalyze");
}

// What `vok health` counts for the period, read straight from the file.
vok::THealth HealthOfFile(const QString& Path, const vok::TTrendPeriod& Period) {
    // Default options stand for the thresholds the page uses; a page with other thresholds would
    // differ from this result in its floods and bursts.
    vok::THealth Health;
    std::string Message;
    if (!vok::HealthOfErrorsFile(Path.toStdString(), Period, vok::THealthOptions{}, Health,
                                 Message))
        qFatal("the log did not load: %s", Message.c_str());
    // Reached only after a good load. The function returns a value, so QVERIFY, which leaves with
    // a plain return, cannot be used in it; qFatal ends the whole run instead.
    return Health;
}

// Turns an ISO date into the day number the query code counts in. The text must be a valid date:
// QDate gives zeros for year, month and day otherwise.
std::int32_t DayOf(const QString& Iso) {
    const QDate Date = QDate::fromString(Iso, Qt::ISODate);
    return vok::DateToDayNumber({Date.year(), Date.month(), Date.day()});
}

} // namespace

// Qt Test runs initTestCase first and then the other slots in the order declared. A slot ending in
// _data is not a test: it fills the table for the slot of the same name, which then runs once per
// row.
class HealthTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void pageShowsWhatTheCommandLineComputes_data();
    void pageShowsWhatTheCommandLineComputes();
    void benchmarksAreColouredByStanding();
    void thresholdsAreStated();
    void doubleClickOnAFloodListsItsRecords_data();
    void doubleClickOnAFloodListsItsRecords();
    void doubleClickOnAChatteringCodeListsItsBursts();
    void failedLoadEmptiesThePage();
    void followedLogGrowsThePage();
    void chartIsSavedAsPngOrSvg_data();
    void chartIsSavedAsPngOrSvg();
    void chartIsNeverSavedOverTheLog();
    void figuresAreWholeBesideTheChart_data();
    void figuresAreWholeBesideTheChart();

private:
    QTemporaryDir Dir_;
    // Shared by the tests that only read a log. Those that append to one or aim a save at it write
    // a copy into a directory of their own, so the order of the tests does not matter.
    QString Log_;
};

void HealthTest::initTestCase() {
    Log_ = WriteFile(Dir_, "ERRORS.txt", HealthLog());
}

void HealthTest::pageShowsWhatTheCommandLineComputes_data() {
    // QFETCH looks a column up by this name and type, so a renamed column has to be renamed in the
    // test as well.
    QTest::addColumn<QString>("From"); // empty: the past 30 days from 2024-03-01
    QTest::addColumn<QString>("To");
    QTest::addColumn<int>("Floods");
    QTest::addColumn<int>("Chattering");
    QTest::newRow("whole log") << "2024-02-01"
                               << "2024-02-20" << 2 << 1;
    QTest::newRow("the first flood's day") << "2024-02-05"
                                           << "2024-02-05" << 1 << 1;
    QTest::newRow("after the floods") << "2024-02-08"
                                      << "2024-02-20" << 0 << 0;
    // Thirty days back from 1 March reach past the start of February, which has 29 days in 2024.
    // The whole fixture is covered, hence the same counts as for the whole log.
    QTest::newRow("past 30 days") << QString() << QString() << 2 << 1;
}

// Every figure, flood and chattering code as `vok health` has it, worked out from the file by the
// command line's own streaming pass rather than from the window's loaded list.
void HealthTest::pageShowsWhatTheCommandLineComputes() {
    QFETCH(QString, From);
    QFETCH(QString, To);
    QFETCH(int, Floods);
    QFETCH(int, Chattering);
    const TWindowUnderTest W = MakeWindow();
    // Set in every row of the table, though it matters only where no dates are given; the expected
    // period below is built with the same 30.
    W.Get<QSpinBox>("sePastDays")->setValue(30);
    W.Load(Log_);
    vok::TTrendPeriod Period;
    if (From.isEmpty()) {
        W.Click("btnAnalyze");
        const std::int32_t Today = DayOf(QStringLiteral("2024-03-01"));
        // The reference day is rebuilt as the first day of the range plus 30, which ties the
        // expected period to the first day PastDaysRange gives for the test's today.
        Period = vok::PastDaysTrendPeriod(vok::PastDaysRange(Today, 30).FromDay + 30, 30);
    } else {
        AnalyseRange(W, From, To);
        // Both ends belong to the period: the row for the first flood's day has the same date
        // twice and still expects that day's flood.
        Period = vok::RangeTrendPeriod({DayOf(From), DayOf(To)});
    }
    const vok::THealth Expected = HealthOfFile(Log_, Period);
    // The reference is held against the numbers counted by hand before the window is held against
    // the reference. Without this, a fault shared by both, such as finding no flood at all, would
    // go unnoticed.
    QCOMPARE(static_cast<int>(Expected.Floods.size()), Floods);
    QCOMPARE(static_cast<int>(Expected.ChatteringCodes), Chattering);

    const auto* Figures = W.Get<QTableView>("grdFigures");
    const std::vector<vok::THealthFigure> Wanted = vok::HealthFigures(Expected);
    // The loop below walks the expected figures, so surplus rows in the grid would escape it; the
    // count catches them, and also keeps the loop from asking for a row the grid lacks.
    QCOMPARE(RowCount(Figures), static_cast<int>(Wanted.size()));
    for (std::size_t K = 0; K < Wanted.size(); ++K) {
        const vok::THealthFigure& F = Wanted[K];
        // The columns are label, value, acceptable, manageable and standing. Texts are compared
        // and not numbers, so the formatting has to agree too.
        QCOMPARE(
            RowTexts(Figures, static_cast<int>(K)),
            QStringList({QString::fromStdString(F.Label), QString::fromStdString(F.Value),
                         QString::fromStdString(F.Acceptable), QString::fromStdString(F.Manageable),
                         QString::fromLatin1(vok::HealthStatusName(F.Status))}));
    }

    const auto* FloodGrid = W.Get<QTableView>("grdFloods");
    QCOMPARE(RowCount(FloodGrid), Floods);
    // Floods are compared by position: the grid has to list them in the order in which the
    // streaming pass found them.
    for (int K = 0; K < Floods; ++K) {
        const vok::THealthFlood& F = Expected.Floods[static_cast<std::size_t>(K)];
        QCOMPARE(
            RowTexts(FloodGrid, K),
            QStringList({QString::fromStdString(vok::MomentText(F.Start)),
                         QString::fromStdString(vok::MomentText(F.End)), QString::number(F.Records),
                         QString::fromStdString(vok::FloodCodesText(F))}));
    }

    const auto* ChatterGrid = W.Get<QTableView>("grdChatter");
    QStringList WantedChatter;
    // Codes holds the quiet ones too, such as 1000 with one record a day, and the grid lists only
    // those with a burst. For the whole log one row remains, which begins "17|4|3|": four bursts,
    // the largest of three records.
    for (const vok::THealthCode& Code : Expected.Codes)
        if (Code.Bursts > 0)
            WantedChatter << QStringList({QString::fromStdString(Code.CodeText),
                                          QString::number(Code.Bursts),
                                          QString::number(Code.LargestBurst),
                                          QString::fromStdString(vok::MomentText(Code.LastBurst))})
                                 .join(u'|');
    QStringList ShownChatter;
    for (int Row = 0; Row < RowCount(ChatterGrid); ++Row)
        ShownChatter << RowTexts(ChatterGrid, Row).join(u'|');
    // One comparison of the whole lists covers number, order and content of the rows, and also the
    // periods in which both are empty.
    QCOMPARE(ShownChatter, WantedChatter);

#ifdef VOK_HAVE_CHARTS
    // The Pareto chart: the ranked codes as bars, their cumulative share as a line.
    QCOMPARE(W.Get<THealthPage>("tsHealth")->Chart()->series().size(),
             qsizetype{Expected.Codes.empty() ? 0 : 2});
#endif
}

void HealthTest::benchmarksAreColouredByStanding() {
    const TWindowUnderTest W = MakeWindow();
    W.Load(Log_);
    AnalyseRange(W, QStringLiteral("2024-02-01"), QStringLiteral("2024-02-20"));
    const QAbstractItemModel* Model = W.Get<QTableView>("grdFigures")->model();
    QSet<QString> Seen;
    for (int Row = 0; Row < Model->rowCount(); ++Row) {
        // The standing is in the last column, which also carries the colour.
        const QModelIndex Cell = Model->index(Row, Model->columnCount() - 1);
        const QString Status = Cell.data().toString();
        const QColor Color = Cell.data(Qt::BackgroundRole).value<QColor>();
        Seen << Status;
        // A figure without a benchmark has no standing. Its cell must give no background at all:
        // an empty variant turns into an invalid QColor.
        if (Status.isEmpty()) {
            QVERIFY(!Color.isValid());
        } else if (Status == QStringLiteral("within")) {
            // The tests compare the colour channels with each other and not with fixed values, so
            // a shade may be changed as long as its hue still says the same.
            QVERIFY2(Color.green() > Color.red() && Color.green() > Color.blue(),
                     qPrintable(Status));
        } else if (Status == QStringLiteral("above acceptable")) {
            // Between green and red: red leads, green follows and blue comes last, which makes a
            // yellow or an orange.
            QVERIFY2(Color.red() > Color.blue() && Color.green() > Color.blue() &&
                         Color.green() < Color.red(),
                     qPrintable(Status));
        } else {
            // Any standing not handled above must be this one, so a new or misspelt name fails
            // here and does not pass uncoloured.
            QCOMPARE(Status, QStringLiteral("above manageable"));
            QVERIFY2(Color.red() > Color.green() && Color.red() > Color.blue(), qPrintable(Status));
        }
    }
    // The fixture's floods put its busiest hour and 10 minutes above the manageable.
    QVERIFY(Seen.contains(QStringLiteral("above manageable")));
    // Together with the line above it shows that the loop met both a green and a red cell;
    // otherwise the colour checks might have run on empty standings alone.
    QVERIFY(Seen.contains(QStringLiteral("within")));
}

void HealthTest::thresholdsAreStated() {
    const TWindowUnderTest W = MakeWindow();
    // Taken before any log is loaded: the rules must be readable on an empty page as well.
    const QString Before = W.Get<QLabel>("lblHealthRules")->text();
    QVERIFY2(Before.contains(QStringLiteral("more than 10 records in 10 minutes")),
             qPrintable(Before));
    QVERIFY2(Before.contains(QStringLiteral("3 or more records of one code within 60 seconds")),
             qPrintable(Before));
    W.Load(Log_);
    AnalyseRange(W, QStringLiteral("2024-02-01"), QStringLiteral("2024-02-20"));
    // Loading and analysing must leave the text alone, since the thresholds do not depend on the
    // log or the period.
    QCOMPARE(W.Get<QLabel>("lblHealthRules")->text(), Before);
}

void HealthTest::doubleClickOnAFloodListsItsRecords_data() {
    QTest::addColumn<int>("Row");
    QTest::addColumn<QString>("Day");
    QTest::addColumn<QString>("FirstTime");
    QTest::addColumn<QString>("LastTime");
    QTest::addColumn<int>("Records");
    // Fifteen are the twelve records of 17 and the three of 1001, so the flood begins with the
    // first of 17 at 10:00:00 and ends with the last of 1001 at 10:07:40.
    QTest::newRow("first flood") << 0 << "2024-02-05"
                                 << "10:00:00"
                                 << "10:07:40" << 15;
    QTest::newRow("second flood") << 1 << "2024-02-07"
                                  << "14:20:00"
                                  << "14:28:20" << 11;
}

// Only the flood's records: not the noon record of the same day, nor the other flood's.
void HealthTest::doubleClickOnAFloodListsItsRecords() {
    QFETCH(int, Row);
    QFETCH(QString, Day);
    QFETCH(QString, FirstTime);
    QFETCH(QString, LastTime);
    QFETCH(int, Records);
    const TWindowUnderTest W = MakeWindow();
    W.Load(Log_);
    AnalyseRange(W, QStringLiteral("2024-02-01"), QStringLiteral("2024-02-20"));
    auto* Tabs = W.Get<QTabWidget>("pcMain");
    // The page is brought to the front first, so that its grid is shown and laid out when the
    // cell's position is asked for. It also makes the change to Details below a real one.
    Tabs->setCurrentWidget(W.Get<THealthPage>("tsHealth"));
    DoubleClick(W.Get<QTableView>("grdFloods"), Row);
    // The records are listed by a pass that may still be running when the double-click returns, so
    // the page and the rows are checked after it has settled.
    W.Settle();
    QCOMPARE(Tabs->currentWidget()->objectName(), QStringLiteral("tsDetails"));
    const auto* Details = W.Get<QTableView>("grdDetail");
    QCOMPARE(RowCount(Details), Records);
    const QStringList Days = ColumnTexts(Details, 0);
    // As a set the days shrink to one entry, so a single record of another day makes the
    // comparison fail.
    QCOMPARE(QSet<QString>(Days.begin(), Days.end()), QSet<QString>({Day}));
    const QStringList Times = ColumnTexts(Details, 1);
    // First time, last time and count together pin down the flood: the noon record of the same day
    // would move the last time to 12:00:00.
    QCOMPARE(Times.front(), FirstTime);
    QCOMPARE(Times.back(), LastTime);
    QVERIFY2(W.Status().contains(QString::number(Records) + QStringLiteral(" records")),
             qPrintable(W.Status()));
}

// The code's records within its bursts: of 17's twelve records every 25 seconds, the bursts take
// three each (a burst's records lie within a minute of its first), so all twelve.
void HealthTest::doubleClickOnAChatteringCodeListsItsBursts() {
    const TWindowUnderTest W = MakeWindow();
    W.Load(Log_);
    AnalyseRange(W, QStringLiteral("2024-02-01"), QStringLiteral("2024-02-20"));
    auto* Chatter = W.Get<QTableView>("grdChatter");
    // Only 17 is listed. Code 1001 has three records too, but they span a full 60 seconds, and
    // those of 42 lie further apart still.
    QCOMPARE(RowCount(Chatter), 1);
    QCOMPARE(RowTexts(Chatter, 0).front(), QStringLiteral("17"));
    DoubleClick(Chatter, 0);
    QCOMPARE(W.Get<QTabWidget>("pcMain")->currentWidget()->objectName(),
             QStringLiteral("tsDetails"));
    const auto* Details = W.Get<QTableView>("grdDetail");
    const QStringList Codes = ColumnTexts(Details, 2);
    QCOMPARE(Codes, QStringList(12, QStringLiteral("17")));
    // A burst opened at 10:00:00 takes the records 25 and 50 seconds later; the one at 75 seconds
    // is outside the minute and opens the next. Bursts thus begin at 0, 75, 150 and 225 seconds,
    // and 12 records make 4 of them.
    QVERIFY2(W.Status().startsWith(QStringLiteral("Err# 17 in 4 bursts")), qPrintable(W.Status()));
}

void HealthTest::failedLoadEmptiesThePage() {
    const TWindowUnderTest W = MakeWindow();
    W.Load(Log_);
    AnalyseRange(W, QStringLiteral("2024-02-01"), QStringLiteral("2024-02-20"));
    // The page has to show something first, or finding it empty after the failed load would prove
    // nothing.
    QVERIFY(RowCount(W.Get<QTableView>("grdFloods")) > 0);
    // No test writes a file of this name into the shared directory, so the load fails for want of
    // a file.
    W.Load(Dir_.filePath(QStringLiteral("missing.txt")));
    QCOMPARE(RowCount(W.Get<QTableView>("grdFigures")), 0);
    QCOMPARE(RowCount(W.Get<QTableView>("grdFloods")), 0);
    QCOMPARE(RowCount(W.Get<QTableView>("grdChatter")), 0);
}

// A flood written while the log is followed comes onto the page as the summary takes its records.
void HealthTest::followedLogGrowsThePage() {
    const QTemporaryDir Dir;
    const QString Log = WriteFile(Dir, "ERRORS.txt", HealthLog());
    const TWindowUnderTest W = MakeWindow();
    W.Load(Log);
    // The range runs on to the 29th, past the last record of the fixture on the 20th, so that the
    // records appended for the 25th fall inside the period.
    AnalyseRange(W, QStringLiteral("2024-02-01"), QStringLiteral("2024-02-29"));
    QCOMPARE(RowCount(W.Get<QTableView>("grdFloods")), 2);
    W.Get<QCheckBox>("cbFollow")->setChecked(true);
    QByteArray Flood;
    // Eleven records 30 seconds apart run from 08:00:00 to 08:05:00, the smallest number that
    // counts as more than ten within 10 minutes. The 25th is later than everything in the log,
    // which keeps it in time order.
    for (int K = 0; K < 11; ++K)
        Flood += ErrorsLine(Stamp(25, 8 * 3600 + 30 * K), "77");
    QFile File(Log);
    QVERIFY(File.open(QIODevice::Append));
    QCOMPARE(File.write(Flood), Flood.size());
    // QFile buffers what is written; closing flushes it, so the window can find the records in the
    // file while the check below waits.
    File.close();
    // The window notices the new records in its own time, so the count is polled for up to three
    // seconds and not compared once.
    QTRY_COMPARE_WITH_TIMEOUT(RowCount(W.Get<QTableView>("grdFloods")), 3, 3000);
    // The new flood is the latest and takes the third row, below the two that were there.
    QCOMPARE(RowTexts(W.Get<QTableView>("grdFloods"), 2).front(),
             QStringLiteral("2024-02-25 08:00:00"));
}

void HealthTest::chartIsSavedAsPngOrSvg_data() {
    QTest::addColumn<QString>("Name");
    QTest::addColumn<QByteArray>("Format");
    QTest::newRow("png") << "health.png" << QByteArray("png");
    QTest::newRow("svg") << "health.svg" << QByteArray("svg");
}

void HealthTest::chartIsSavedAsPngOrSvg() {
    // A build without the chart library has nothing to save, so the test is reported as skipped
    // and not as failed.
    if (!THealthPage::HasChart())
        QSKIP("this build has no chart");
    QFETCH(QString, Name);
    QFETCH(QByteArray, Format);
    const QTemporaryDir Dir;
    const TWindowUnderTest W = MakeWindow();
    W.Load(Log_);
    AnalyseRange(W, QStringLiteral("2024-02-01"), QStringLiteral("2024-02-20"));
    W.Get<QTabWidget>("pcMain")->setCurrentWidget(W.Get<THealthPage>("tsHealth"));
    const QString Path = Dir.filePath(Name);
    // This is the path the save dialog will answer with, so it must be in place before the button
    // is clicked.
    W.Seams->SaveAnswer = Path;
    W.Click("btnSaveHealthChart");
    // Exactly one dialog: the file was written to the path that was asked for, and the person was
    // not asked twice.
    QCOMPARE(W.Seams->SaveDialogs.size(), std::size_t{1});
    QVERIFY(W.Seams->Messages.empty());
    QImageReader Reader(Path);
    // With no format set, the reader looks for a handler that can read the file, and format() is
    // empty when there is none. A picture written in another format than its name says therefore
    // fails here. Reading SVG this way needs Qt's SVG image plugin.
    QCOMPARE(Reader.format(), Format);
    // Decoding the whole picture also catches a file that begins correctly but was cut short or
    // left empty.
    QVERIFY(!Reader.read().isNull());
}

void HealthTest::chartIsNeverSavedOverTheLog() {
    if (!THealthPage::HasChart())
        QSKIP("this build has no chart");
    const QTemporaryDir Dir;
    // A copy of its own: if the save did go through, it would destroy this file and not the log
    // the other tests load.
    const QString Log = WriteFile(Dir, "ERRORS.txt", HealthLog());
    const TWindowUnderTest W = MakeWindow();
    W.Load(Log);
    AnalyseRange(W, QStringLiteral("2024-02-01"), QStringLiteral("2024-02-20"));
    // The person picks the loaded log itself as the file to save to.
    W.Seams->SaveAnswer = Log;
    W.Click("btnSaveHealthChart");
    // Compared byte for byte with what was written, so a log that was merely opened for writing,
    // and thereby emptied, is caught too.
    QCOMPARE(ReadFile(Log), HealthLog());
    QCOMPARE(W.Seams->Messages.size(), std::size_t{1});
    // The refusal has to be told to the person as an error, once; a silent one would look like a
    // saved chart.
    QCOMPARE(W.Seams->Messages.front().Kind, vok::TMessageKind::Error);
}

void HealthTest::figuresAreWholeBesideTheChart_data() {
    // Both sizes matter because the figures and the chart share the width: at 1280 it is scarce,
    // at 1920 the chart must still begin beside the grid.
    QTest::addColumn<QSize>("WindowSize");
    QTest::newRow("1280x800") << QSize(1280, 800);
    QTest::newRow("1920x1080") << QSize(1920, 1080);
}

// Each figure's value, benchmarks and standing are in view without scrolling sideways, and the
// chart keeps the rest of the width.
void HealthTest::figuresAreWholeBesideTheChart() {
    QFETCH(QSize, WindowSize);
    const TWindowUnderTest W = MakeWindow();
    // Resized before the load and the analysis, so the columns are fitted to the width under test.
    W.Window->resize(WindowSize);
    W.Get<QSpinBox>("sePastDays")->setValue(30);
    W.Load(Log_);
    W.Click("btnAnalyze");
    // A page that is not in front is hidden, and Qt does not lay out hidden widgets; its widths
    // would mean nothing.
    W.Get<QTabWidget>("pcMain")->setCurrentWidget(W.Get<QWidget>("tsHealth"));
    const auto* Figures = W.Get<QTableView>("grdFigures");
    const auto* Chart = W.Get<QWidget>("chvPareto");
    QTRY_VERIFY(Figures->isVisible() && Figures->model()->rowCount() > 0);
    const int Last = Figures->model()->columnCount() - 1;
    // The right edge of the last column is its position plus its width. With a position of 420 and
    // a width of 100 the viewport has to be at least 520 pixels wide. Polled, because the layout
    // may take a few more events after the page is shown.
    QTRY_VERIFY2(Figures->columnViewportPosition(Last) + Figures->columnWidth(Last) <=
                     Figures->viewport()->width(),
                 qPrintable(QStringLiteral("the figures' columns need %1 pixels, %2 are shown")
                                .arg(Figures->horizontalHeader()->length())
                                .arg(Figures->viewport()->width())));
    // The position above shifts when the grid is scrolled, so a grid scrolled to its end would
    // pass that check. A scroll range of zero shows that no column is hidden on either side.
    QCOMPARE(Figures->horizontalScrollBar()->maximum(), 0);
    // A lower bound for the chart: whole columns must not be bought by squeezing it to less than
    // half the width of the figures.
    QVERIFY(Chart->width() >= Figures->width() / 2);
    // The two widgets may have different parents, so both edges are mapped into the window, an
    // ancestor of both as mapTo requires, before they are compared. The chart's left edge must not
    // lie before the grid's right edge.
    const QWidget* Window = W.Window.get();
    QVERIFY(Chart->mapTo(Window, QPoint(0, 0)).x() >=
            Figures->mapTo(Window, QPoint(Figures->width(), 0)).x());
}

QTEST_MAIN(HealthTest)
#include "health_test.moc"
