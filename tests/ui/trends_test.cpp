// SPDX-License-Identifier: GPL-3.0-or-later
// The Trends page: the chart's series against the log's own counts, the summary options and
// selection it follows, the context table of a small log worked out by hand, the double-click
// into the Details page, the hover text and the saved chart.

#include "query/calendar.h"
#include "ui/date_edit.h"
#include "ui/trends_page.h"
#include "window_test_support.h"

#include <QBarSet>
#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsView>
#include <QHelpEvent>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedBarSeries>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolTip>
#include <QValueAxis>

#include <cmath>
#include <filesystem>
#include <system_error>

using namespace vok::test;
using vok::TMessageKind;
using vok::TTrendsPage;

namespace {

// The tests load small logs into a real window, change options as a user would and compare what
// the Trends page draws with counts obtained some other way: from the log's raw lines, from the
// summary grid or by hand. Most of them use the log of TwelveCodesLog, so the code order 17, 1001,
// 5, 1000 and so on, and the total of 78 records, recur as literals. Series, legend entries and
// summary rows share one order, and indexes are used across them. Typed dates and a changed number
// of past days are followed by a click on btnAnalyze before anything is read.
QStackedBarSeries* BarsOf(const TWindowUnderTest& W) {
    // The chart is expected to hold exactly one stacked series whose bar sets are the codes.
    // Anything else gives null, so a test that uses the pointer checks it with QVERIFY first.
    const QList<QAbstractSeries*> Series = W.Get<TTrendsPage>("tsTrends")->Chart()->series();
    return Series.size() == 1 ? qobject_cast<QStackedBarSeries*>(Series.front()) : nullptr;
}

// The titles keep the order of the bar sets, so the index of a title is also the index of its set.
QStringList SetTitles(const QStackedBarSeries* Bars) {
    QStringList Titles;
    for (const QBarSet* Set : Bars->barSets())
        Titles << Set->label();
    return Titles;
}

// Records per code and day of the log's own lines, read straight from its bytes.
QMap<QString, QMap<QDate, int>> CountsOfLog(const QByteArray& Log) {
    QMap<QString, QMap<QDate, int>> Counts;
    // The lines are split here without the program's own reader, so a mistake in that reader can't
    // cancel itself out in the comparison.
    for (const QByteArray& Line : Log.split('\n')) {
        const QList<QByteArray> Cells = Line.split('\t');
        // The empty piece after the last line break ends up here, as does any line without a code
        // cell.
        if (Cells.size() < 3)
            continue;
        // The second cell starts with the date as yyyy-MM-dd, so its first ten characters are the
        // day and the time is cut off.
        const QDate Day = QDate::fromString(QString::fromLatin1(Cells[1].left(10)), Qt::ISODate);
        // operator[] creates a missing code or day with a count of 0, so the first record gives 1.
        ++Counts[QString::fromLatin1(Cells[2])][Day];
    }
    return Counts;
}

// The trend works with day numbers. Turning them into QDate lets the tests compare them with
// calendar days and prints readable dates when a check fails.
QDate DateOf(std::int32_t Day) {
    const vok::TCalendarDate Date = vok::CalendarDateOf(Day);
    return QDate(Date.Year, Date.Month, Date.Day);
}

// The text is typed key by key after clearing, as a user would do it. The "Date range" button
// isn't chosen here, so the tests also rely on a typed date being enough for the next analysis to
// use the range.
void TypeDate(const TWindowUnderTest& W, const char* Edit, const QString& Text) {
    QLineEdit* Editor = W.Get<vok::TDateEdit>(Edit)->Editor();
    Editor->clear();
    QTest::keyClicks(Editor, Text);
}

void SelectSummaryRows(const TWindowUnderTest& W, const QList<int>& Rows) {
    QTableView* Grid = W.Get<QTableView>("grdSummary");
    // An earlier selection has to go first, so that what is selected afterwards is just the given
    // rows.
    Grid->clearSelection();
    // A click on the first row, Ctrl+click on the others, as a person chooses several.
    for (qsizetype K = 0; K < Rows.size(); ++K) {
        // visualRect() gives viewport coordinates, which is why the clicks go to the viewport and
        // not to the grid. The rows have to be in view for the clicks to hit them.
        const QRect Cell = Grid->visualRect(Grid->model()->index(Rows[K], 0));
        QTest::mouseClick(Grid->viewport(), Qt::LeftButton,
                          K == 0 ? Qt::NoModifier : Qt::ControlModifier, Cell.center());
    }
}

} // namespace

class TrendsTest : public QObject {
    Q_OBJECT
private slots:
    void seriesAreTheLogsCountsPerBucket_data();
    void seriesAreTheLogsCountsPerBucket();
    void selectedRowsAreTheOnlySeries();
    void contextTableWorkedOutByHand();
    void doubleClickOnABarListsItsRecords();
    void hoverTextNamesBucketCodeAndCount();
    void chartIsSavedAsPngOrSvg_data();
    void chartIsSavedAsPngOrSvg();
    void chartIsNeverSavedOverTheLog();
    void nothingToSaveBeforeAnAnalysis();
    void nothingToSaveOfAPeriodWithoutRecords();
    void failedLoadEmptiesThePage();
    void chartFillsThePageAndTheLegendIsWhole_data();
    void chartFillsThePageAndTheLegendIsWhole();
    void barTextComesBackWhenTheMouseRests();
    void periodBeforeTheLogIsDrawnFromItsFirstRecord();
    void previousPeriodSaysHowMuchTheLogCovers_data();
    void previousPeriodSaysHowMuchTheLogCovers();
    void countAxisHasWholeTicks_data();
    void countAxisHasWholeTicks();
    void bucketBoxShowsItsWholeText();

private:
    // One temporary folder serves the whole run and is removed with the test object. Several tests
    // use the name twelve.txt, and each writes the file again before loading it.
    QTemporaryDir Dir_;
};

void TrendsTest::seriesAreTheLogsCountsPerBucket_data() {
    QTest::addColumn<int>("Size"); // index in the combo box: Auto, Day, Week, Month
    QTest::addColumn<bool>("NonRecoverable");
    QTest::addColumn<int>("Top");
    QTest::addColumn<QStringList>("Titles");
    QTest::addColumn<int>("Drawn"); // the records of all series together
    // The log has twelve codes, but the chart gives a series of their own to ten at most, even
    // with a top of 20. The remaining two share "Other". The order is that of the summary grid.
    const QStringList TopTen = {"17", "1001", "5", "1000", "2002", "42", "7", "3001", "8", "9"};
    QTest::newRow("auto: days") << 0 << false << 20 << (TopTen + QStringList{"Other"})
                                << TwelveCodesTotal;
    QTest::newRow("weeks") << 2 << false << 20 << (TopTen + QStringList{"Other"})
                           << TwelveCodesTotal;
    QTest::newRow("months") << 3 << false << 20 << (TopTen + QStringList{"Other"})
                            << TwelveCodesTotal;
    QTest::newRow("top 3: the rest is Other")
        << 1 << false << 3 << QStringList{"17", "1001", "5", "Other"} << TwelveCodesTotal;
    // Codes of 1000 or less are in no series, "Other" neither: 11 + 8 + 5 records.
    QTest::newRow("non-recoverable only")
        << 2 << true << 20 << QStringList{"1001", "2002", "3001"} << 24;
}

// Every bar equals the records of its code in its bucket, counted from the log's lines; every
// bucket's bars add up to the bucket's records, and each series to the code's Freq.
void TrendsTest::seriesAreTheLogsCountsPerBucket() {
    // For each series and bucket the expected bar is added up from the raw counts, then the sums
    // are checked in three directions: per bar, per series against the summary grid, and over the
    // whole chart against the header.
    QFETCH(int, Size);
    QFETCH(bool, NonRecoverable);
    QFETCH(int, Top);
    QFETCH(QStringList, Titles);
    QFETCH(int, Drawn);
    const QByteArray Log = TwelveCodesLog();
    const TWindowUnderTest W = MakeWindow();
    // These two options are set before the load, so the analysis that comes with the load already
    // uses them. The bucket size is changed afterwards, and the page has to follow without a click
    // on btnAnalyze.
    W.Get<QSpinBox>("seTop")->setValue(Top);
    W.Get<QCheckBox>("cbNonRec")->setChecked(NonRecoverable);
    W.Load(WriteFile(Dir_, "twelve.txt", Log));
    W.Get<QComboBox>("cbBucket")->setCurrentIndex(Size);

    const TTrendsPage* Page = W.Get<TTrendsPage>("tsTrends");
    const vok::TTrend& Trend = Page->Trend();
    QStackedBarSeries* Bars = BarsOf(W);
    QVERIFY(Bars);
    QCOMPARE(SetTitles(Bars), Titles);
    // Past 90 days from 2024-03-01: 2023-12-02 to 2024-03-01, drawn from the log's first record
    // on 2024-02-01: 30 days, the 5 weeks from Monday 2024-01-29, February and March.
    QCOMPARE(DateOf(Trend.FirstDay), QDate(2024, 2, 1));
    QCOMPARE(DateOf(Trend.LastDay), QDate(2024, 3, 1));
    // Index 0 is Auto and index 1 Day, and both give days for this log. 2024 is a leap year, so
    // the 29 days of February and 1 March make 30 buckets.
    const int Buckets = Size == 0 || Size == 1 ? 30 : Size == 2 ? 5 : 2;
    QCOMPARE(static_cast<int>(Trend.BucketCount()), Buckets);

    const auto Counts = CountsOfLog(Log);
    QList<int> FreqOfSeries;
    // Column 1 of the summary grid is the frequency, and row S belongs to series S. The loop ends
    // at "Other", which has no row of its own.
    for (int S = 0; S < Titles.size() && Titles[S] != "Other"; ++S)
        FreqOfSeries << W.Get<QTableView>("grdSummary")->model()->index(S, 1).data().toInt();
    for (int S = 0; S < Titles.size(); ++S) {
        const QBarSet* Set = Bars->barSets()[S];
        QCOMPARE(Set->count(), Buckets);
        double SetSum = 0;
        for (int B = 0; B < Buckets; ++B) {
            const vok::TDateRange Days = Trend.BucketDays(static_cast<std::size_t>(B));
            int Want = 0;
            for (auto Code = Counts.begin(); Code != Counts.end(); ++Code) {
                const bool Own = Code.key() == Titles[S];
                // A code belongs to "Other" when it has no title of its own. In the
                // non-recoverable row there is no such title, so codes of 1000 or less are counted
                // nowhere.
                const bool InOther = Titles[S] == "Other" && !Titles.contains(Code.key());
                if (!Own && !InOther)
                    continue;
                for (auto Day = Code->begin(); Day != Code->end(); ++Day)
                    if (Day.key() >= DateOf(Days.FromDay) && Day.key() <= DateOf(Days.ToDay))
                        Want += Day.value();
            }
            QCOMPARE(Set->at(B), double(Want));
            SetSum += Set->at(B);
        }
        // "Other" is left out because FreqOfSeries has no entry for it; indexing it would run past
        // the end of the list.
        if (Titles[S] != "Other")
            QCOMPARE(SetSum, double(FreqOfSeries[S]));
    }
    // All series together: every record of the period the options let in, which the header
    // counts too.
    double All = 0;
    for (const QBarSet* Set : Bars->barSets())
        All += Set->sum();
    QCOMPARE(All, double(Drawn));
    QVERIFY(
        W.Get<QLabel>("lblTrend")->text().startsWith(QStringLiteral("%1 records by ").arg(Drawn)));
    // The status line keeps counting every record of the period. In the non-recoverable row the
    // header says 24 while the status still says 78.
    QVERIFY(W.Status().startsWith(QStringLiteral("Num of errors: 78 ")));
}

void TrendsTest::selectedRowsAreTheOnlySeries() {
    const TWindowUnderTest W = MakeWindow();
    W.Load(WriteFile(Dir_, "twelve.txt", TwelveCodesLog()));
    // Rows count from 0, so 1 and 3 are the second and fourth codes of the grid: 1001 and 1000.
    SelectSummaryRows(W, {1, 3});
    QStackedBarSeries* Bars = BarsOf(W);
    QVERIFY(Bars);
    QCOMPARE(SetTitles(Bars), (QStringList{"1001", "1000"}));
    QCOMPARE(Bars->barSets()[0]->sum(), 11.0);
    QCOMPARE(Bars->barSets()[1]->sum(), 9.0);
    // The table and the header follow the selection too.
    QCOMPARE(ColumnTexts(W.Get<QTableView>("grdContext"), 0), (QStringList{"1001", "1000"}));
    // 11 records of 1001 and 9 of 1000 make the 20 of the header.
    QVERIFY(W.Get<QLabel>("lblTrend")->text().startsWith(QStringLiteral("20 records by day ")));
    W.Get<QTableView>("grdSummary")->clearSelection();
    // The series is fetched again because the pointer from before the change need not be the one
    // drawn now. Ten codes and "Other" make 11 sets.
    QCOMPARE(BarsOf(W)->barSets().size(), 11);
    // The table has 12 rows against 11 sets because it lists every code by itself and doesn't
    // gather any into "Other".
    QCOMPARE(RowCount(W.Get<QTableView>("grdContext")), 12);
    QVERIFY(W.Get<QLabel>("lblTrend")->text().startsWith(QStringLiteral("78 records by day ")));
}

// Period 2024-03-04 to 2024-03-10 (7 days); the previous period 2024-02-26 to 2024-03-03.
//   1001: 03-04, 03-05, 03-10 in the period; 02-27 before.      3 of 6 = 50.0 %, +2 (+200.0%)
//   205:  03-06, 03-06 in the period; 02-26, 03-01, 03-03 before. 2 of 6 = 33.3 %, -1 (-33.3%)
//   77:   03-08 in the period; nothing before.                  1 of 6 = 16.7 %, new
//   999:  02-25 only, before the previous period: in no table.
void TrendsTest::contextTableWorkedOutByHand() {
    // The earliest lines lie outside the analyzed period on purpose. They check that the previous
    // period is counted from the log without its records entering the shares.
    const QByteArray Log =
        ErrorsLine("2024-02-25 10:00:00", "999") + ErrorsLine("2024-02-26 10:00:00", "205") +
        ErrorsLine("2024-02-27 10:00:00", "1001") + ErrorsLine("2024-03-01 10:00:00", "205") +
        ErrorsLine("2024-03-03 10:00:00", "205") + ErrorsLine("2024-03-04 10:00:00", "1001") +
        ErrorsLine("2024-03-05 10:00:00", "1001") + ErrorsLine("2024-03-06 10:00:00", "205") +
        ErrorsLine("2024-03-06 11:00:00", "205") + ErrorsLine("2024-03-08 10:00:00", "77") +
        ErrorsLine("2024-03-10 10:00:00", "1001");
    const TWindowUnderTest W = MakeWindow();
    W.Load(WriteFile(Dir_, "context.txt", Log));
    TypeDate(W, "deFrom", QStringLiteral("2024-03-04"));
    TypeDate(W, "deTo", QStringLiteral("2024-03-10"));
    W.Click("btnAnalyze");
    const QTableView* Table = W.Get<QTableView>("grdContext");
    QCOMPARE(RowCount(Table), 3);
    // The cells are code, count, share in percent, first and last day, previous count and change.
    // For 1001 that is 3 of 6 records, and 3 against 1 before gives +2, which is 200 % of 1.
    QCOMPARE(RowTexts(Table, 0),
             (QStringList{"1001", "3", "50.0", "2024-03-04", "2024-03-10", "1", "+2 (+200.0%)"}));
    QCOMPARE(RowTexts(Table, 1),
             (QStringList{"205", "2", "33.3", "2024-03-06", "2024-03-06", "3", "-1 (-33.3%)"}));
    QCOMPARE(RowTexts(Table, 2),
             (QStringList{"77", "1", "16.7", "2024-03-08", "2024-03-08", "0", "new"}));
    // Without an end there is no previous period.
    W.Get<vok::TDateEdit>("deTo")->Editor()->clear();
    W.Click("btnAnalyze");
    QCOMPARE(RowTexts(Table, 0),
             (QStringList{"1001", "3", "50.0", "2024-03-04", "2024-03-10", "", ""}));
}

void TrendsTest::doubleClickOnABarListsItsRecords() {
    const TWindowUnderTest W = MakeWindow();
    W.Load(WriteFile(Dir_, "twelve.txt", TwelveCodesLog()));
    // Week buckets make the result easy to tell apart from a single day: the click has to set two
    // different dates.
    W.Get<QComboBox>("cbBucket")->setCurrentIndex(2); // weeks
    const TTrendsPage* Page = W.Get<TTrendsPage>("tsTrends");
    QStackedBarSeries* Bars = BarsOf(W);
    QVERIFY(Bars);
    // The week of Monday 2024-02-12, series 1001.
    int Bucket = -1;
    // The bucket is searched by its first day instead of being written as a number, so the test
    // doesn't depend on where the chart begins.
    for (std::size_t B = 0; B < Page->Trend().BucketCount(); ++B)
        if (DateOf(Page->Trend().Starts[B]) == QDate(2024, 2, 12))
            Bucket = static_cast<int>(B);
    QVERIFY(Bucket >= 0);
    // Set 1 is code 1001, the second in the order of the summary grid. Its bar height is the
    // number of rows the Details grid must show afterwards.
    const int Want = static_cast<int>(Bars->barSets()[1]->at(Bucket));
    // An empty bar would make the row count below true without proving anything.
    QVERIFY(Want > 0);
    // The signal is emitted directly, so no pixel position of the bar has to be worked out.
    emit Bars->doubleClicked(Bucket, Bars->barSets()[1]);
    QCOMPARE(W.Get<QTabWidget>("pcMain")->currentWidget(), W.Get<QWidget>("tsDetails"));
    QCOMPARE(W.Get<QLineEdit>("edtCode")->text(), QStringLiteral("1001"));
    // The bucket starts on Monday the 12th and ends six days later on Sunday the 18th. The dates
    // land in the edits, and the choice moves from "Past" to "Date range".
    QCOMPARE(W.Get<vok::TDateEdit>("deFrom")->Text(), QStringLiteral("2024-02-12"));
    QCOMPARE(W.Get<vok::TDateEdit>("deTo")->Text(), QStringLiteral("2024-02-18"));
    QVERIFY(W.Get<QRadioButton>("rbRange")->isChecked());
    QCOMPARE(RowCount(W.Get<QTableView>("grdDetail")), Want);
    // The first number is the bucket's total over all codes, the second the records of 1001 in it.
    QCOMPARE(W.Status(), QStringLiteral("Out of %1 errors, %2 match error code 1001")
                             .arg(Page->Trend().Totals[static_cast<std::size_t>(Bucket)])
                             .arg(Want));
    // "Other" stands for many codes: nothing happens.
    W.Get<QTabWidget>("pcMain")->setCurrentWidget(W.Get<QWidget>("tsTrends"));
    // back() is "Other", the last set. The page was put in front just before, so staying there
    // shows that the double-click did nothing.
    emit BarsOf(W)->doubleClicked(Bucket, BarsOf(W)->barSets().back());
    QCOMPARE(W.Get<QTabWidget>("pcMain")->currentWidget(), W.Get<QWidget>("tsTrends"));
}

void TrendsTest::hoverTextNamesBucketCodeAndCount() {
    const TWindowUnderTest W = MakeWindow();
    W.Load(WriteFile(Dir_, "twelve.txt", TwelveCodesLog()));
    W.Get<QComboBox>("cbBucket")->setCurrentIndex(3); // months
    const TTrendsPage* Page = W.Get<TTrendsPage>("tsTrends");
    // Months cut by the period: March up to its 1st.
    QCOMPARE(Page->BarText(0, 0), QStringLiteral("2024-02-01 to 2024-02-29\nErr# 17: 12"));
    // Series 10 is "Other", after the ten codes. A bucket of one day is written as a single date
    // and not as a range, and a count of 0 is still named.
    QCOMPARE(Page->BarText(10, 1), QStringLiteral("2024-03-01\nOther: 0"));
    QCOMPARE(Page->BarText(10, 0), QStringLiteral("2024-02-01 to 2024-02-29\nOther: 3"));
    // A period that starts within the log cuts its first month there.
    TypeDate(W, "deFrom", QStringLiteral("2024-02-10"));
    TypeDate(W, "deTo", QStringLiteral("2024-03-05"));
    W.Click("btnAnalyze");
    QVERIFY(Page->BarText(0, 0).startsWith(QStringLiteral("2024-02-10 to 2024-02-29\nErr# 17: ")));
    // The last bucket runs to the end of the period, 2024-03-05, even though code 17 has no record
    // in it.
    QCOMPARE(Page->BarText(0, 1), QStringLiteral("2024-03-01 to 2024-03-05\nErr# 17: 0"));
}

void TrendsTest::chartIsSavedAsPngOrSvg_data() {
    QTest::addColumn<QString>("Name");
    QTest::addColumn<QByteArray>("Start");
    QTest::newRow("png") << "chart.png" << QByteArray("\x89PNG\r\n\x1a\n");
    // The suffix is in capitals here, so the format has to be chosen without regard to case.
    QTest::newRow("svg") << "chart.SVG" << QByteArray("<?xml");
}

void TrendsTest::chartIsSavedAsPngOrSvg() {
    QFETCH(QString, Name);
    QFETCH(QByteArray, Start);
    const TWindowUnderTest W = MakeWindow();
    W.Get<QCheckBox>("cbNonRec")->setChecked(true);
    W.Load(WriteFile(Dir_, "twelve.txt", TwelveCodesLog()));
    const QString Path = Dir_.filePath(Name);
    W.Seams->SaveAnswer = Path;
    W.Click("btnSaveChart");
    QCOMPARE(W.Seams->SaveDialogs.size(), std::size_t{1});
    QCOMPARE(W.Seams->SaveDialogs.back().Filters,
             (QStringList{"PNG image (*.png)", "SVG image (*.svg)"}));
    QVERIFY(W.Seams->Messages.empty());
    const QByteArray Bytes = ReadFile(Path);
    QVERIFY(Bytes.startsWith(Start));
    // Far from the window, the picture says what it shows: the log, the period, the options.
    const QString Title =
        QStringLiteral("twelve.txt - 2024-02-01 to 2024-03-01 - top 20, non-recoverable only");
    if (Start == "<?xml") {
        QVERIFY(Bytes.contains("<svg") && Bytes.trimmed().endsWith("</svg>"));
        QVERIFY(Bytes.contains("<title>" + Title.toUtf8() + "</title>"));
    } else {
        QImageReader Reader(Path);
        QCOMPARE(Reader.text(QStringLiteral("Title")), Title);
        QVERIFY(!Reader.read().isNull());
    }
    // A folder that does not exist: an error that names the file, and no file.
    const QString Nowhere = Dir_.filePath(QStringLiteral("missing/") + Name);
    W.Seams->SaveAnswer = Nowhere;
    W.Click("btnSaveChart");
    QCOMPARE(W.Seams->Messages.size(), std::size_t{1});
    QCOMPARE(W.Seams->Messages.back().Kind, TMessageKind::Error);
    QVERIFY(W.Seams->Messages.back().Text.contains(QDir::toNativeSeparators(Nowhere)));
    QVERIFY(!QFile::exists(Nowhere));
}

void TrendsTest::chartIsNeverSavedOverTheLog() {
    // The log under its own name, and under a link to it: the report's writer refuses both, and
    // the log keeps its bytes.
    const QString Log = WriteFile(Dir_, "guarded.txt", TwelveCodesLog());
    const QString Link = Dir_.filePath(QStringLiteral("guarded-link.png"));
    const TWindowUnderTest W = MakeWindow();
    W.Load(Log);
    QVERIFY(BarsOf(W));
    QStringList Targets{Log};
    // A file-system link (QFile::link makes a shell shortcut on Windows, which nothing follows).
    std::error_code Error;
    std::filesystem::create_symlink(Log.toStdWString(), Link.toStdWString(), Error);
    if (!Error)
        Targets << Link;
    for (const QString& Target : Targets) {
        W.Seams->Messages.clear();
        W.Seams->SaveAnswer = Target;
        W.Click("btnSaveChart");
        QCOMPARE(ReadFile(Log), TwelveCodesLog());
        QVERIFY2(W.Seams->Messages.size() == 1, qPrintable(Target));
        QCOMPARE(W.Seams->Messages.front().Kind, TMessageKind::Error);
        QVERIFY(W.Seams->Messages.front().Text.contains(QFileInfo(Target).fileName()));
    }
}

void TrendsTest::nothingToSaveBeforeAnAnalysis() {
    const TWindowUnderTest W = MakeWindow();
    W.Click("btnSaveChart");
    // The refusal comes before the file dialog, so nobody picks a name for a picture that can't be
    // made. It is an information and not an error.
    QCOMPARE(W.Seams->SaveDialogs.size(), std::size_t{0});
    QCOMPARE(W.Seams->Messages.size(), std::size_t{1});
    QCOMPARE(W.Seams->Messages.back().Kind, TMessageKind::Information);
}

void TrendsTest::failedLoadEmptiesThePage() {
    const TWindowUnderTest W = MakeWindow();
    W.Load(WriteFile(Dir_, "twelve.txt", TwelveCodesLog()));
    QVERIFY(BarsOf(W));
    W.Load(WriteFile(Dir_, "bad.txt", "not an ERRORS line\n"));
    // The chart is asked directly, because BarsOf would also give null for a chart with several
    // series.
    QVERIFY(W.Get<TTrendsPage>("tsTrends")->Chart()->series().isEmpty());
    QCOMPARE(RowCount(W.Get<QTableView>("grdContext")), 0);
}

void TrendsTest::nothingToSaveOfAPeriodWithoutRecords() {
    const TWindowUnderTest W = MakeWindow();
    W.Load(WriteFile(Dir_, "twelve.txt", TwelveCodesLog()));
    // The log is loaded and analyzed, but none of its records falls in May. This is the case where
    // a log exists and there is still nothing to draw.
    TypeDate(W, "deFrom", QStringLiteral("2024-05-01"));
    TypeDate(W, "deTo", QStringLiteral("2024-05-31"));
    W.Click("btnAnalyze");
    W.Click("btnSaveChart");
    // As before any analysis, the refusal has to come before the dialog is opened.
    QCOMPARE(W.Seams->SaveDialogs.size(), std::size_t{0});
    QCOMPARE(W.Seams->Messages.size(), std::size_t{1});
    QCOMPARE(W.Seams->Messages.back().Text,
             QStringLiteral("Nothing to save - the period has no records to chart."));
}

void TrendsTest::chartFillsThePageAndTheLegendIsWhole_data() {
    QTest::addColumn<QSize>("WindowSize");
    QTest::newRow("960x620") << QSize(960, 620);
    QTest::newRow("1280x760") << QSize(1280, 760);
    QTest::newRow("2560x1400") << QSize(2560, 1400);
}

// The chart takes the page's height, beside the header and a context table that holds its rows;
// the legend names every series, none cut.
void TrendsTest::chartFillsThePageAndTheLegendIsWhole() {
    QFETCH(QSize, WindowSize);
#ifdef Q_OS_WIN
    // Under Wine the offscreen platform finds no font (Qt looks for them beside its libraries),
    // so the header and table are laid out without text metrics of a Windows user's fonts.
    if (WindowSize.height() < 700)
        QSKIP("under Wine the offscreen platform has no fonts; the smallest window is not laid out "
              "as on Windows yet");
#endif
    const TWindowUnderTest W = MakeWindow();
    W.Window->resize(WindowSize);
    W.Load(WriteFile(Dir_, "twelve.txt", TwelveCodesLog()));
    W.Get<QTabWidget>("pcMain")->setCurrentWidget(W.Get<QWidget>("tsTrends"));
    const auto* Page = W.Get<QWidget>("tsTrends");
    const auto* Chart = W.Get<QWidget>("chvTrend");
    QTRY_VERIFY(Chart->isVisible());
    QVERIFY2(
        Chart->height() * 2 >= Page->height(),
        qPrintable(QStringLiteral("chart %1 of page %2").arg(Chart->height()).arg(Page->height())));
    // The table below shows every one of its rows, or it takes no more than a quarter.
    const auto* Table = W.Get<QTableView>("grdContext");
    QVERIFY(Table->height() * 4 <= Page->height() + 4 ||
            Table->rowViewportPosition(RowCount(Table) - 1) + Table->rowHeight(0) <=
                Table->viewport()->height());

    const auto* Legend = W.Get<QWidget>("lgdTrend");
    QStringList Shown;
    for (const QLabel* Entry : Legend->findChildren<QLabel*>(QStringLiteral("lgdEntry"))) {
        QVERIFY(Entry->isVisible());
        // Whole: nothing of the entry lies outside what its parents show of it.
        QCOMPARE(Entry->visibleRegion().boundingRect(), Entry->rect());
        const QRect InPage(Entry->mapTo(Page, QPoint(0, 0)), Entry->size());
        QVERIFY(Page->rect().contains(InPage));
        QVERIFY(!InPage.intersects(QRect(Chart->mapTo(Page, QPoint(0, 0)), Chart->size())));
        Shown << QTextDocumentFragment::fromHtml(Entry->text()).toPlainText().trimmed();
    }
    QCOMPARE(Shown, (QStringList{"17", "1001", "5", "1000", "2002", "42", "7", "3001", "8", "9",
                                 "Other"}));
}

// The view asks for a tooltip each time the mouse rests, also within the bar it already named.
void TrendsTest::barTextComesBackWhenTheMouseRests() {
    const TWindowUnderTest W = MakeWindow();
    W.Load(WriteFile(Dir_, "twelve.txt", TwelveCodesLog()));
    W.Get<QTabWidget>("pcMain")->setCurrentWidget(W.Get<QWidget>("tsTrends"));
    QStackedBarSeries* Bars = BarsOf(W);
    QVERIFY(Bars);
    const auto* Page = W.Get<TTrendsPage>("tsTrends");
    // This stands in for the mouse entering a bar: series 0 at bucket 12, which is 2024-02-13 with
    // day buckets starting on 2024-02-01.
    emit Bars->hovered(true, 12, Bars->barSets()[0]);
    // Entering the bar may already show a text. It is hidden first, so that a tooltip seen later
    // can only come from the event sent below.
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());
    QWidget* Viewport = W.Get<QGraphicsView>("chvTrend")->viewport();
    // Any point of the viewport will do, because the text expected is that of the bar last
    // reported as hovered and not of whatever lies at this point.
    const QPoint Where = Viewport->rect().center();
    QHelpEvent Rest(QEvent::ToolTip, Where, Viewport->mapToGlobal(Where));
    QApplication::sendEvent(Viewport, &Rest);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), Page->BarText(0, 12));
    // Once the mouse has left the bar, the view's own answer stands again.
    emit Bars->hovered(false, 12, Bars->barSets()[0]);
    QTRY_VERIFY(!QToolTip::isVisible());
    // The same event is sent again and must show nothing now, because the leave signal has made
    // the page forget the bar.
    QApplication::sendEvent(Viewport, &Rest);
    QVERIFY(!QToolTip::isVisible());
}

void TrendsTest::periodBeforeTheLogIsDrawnFromItsFirstRecord() {
    const TWindowUnderTest W = MakeWindow();
    W.Load(WriteFile(Dir_, "twelve.txt", TwelveCodesLog()));
    // 36500 is the largest value the edit takes. Counted back from 2024-03-01 it gives 1924-03-26,
    // the date in the note below.
    W.Get<QSpinBox>("sePastDays")->setValue(36500);
    W.Click("btnAnalyze");
    // isVisible() is false for a label on a page that isn't in front. Without this line the first
    // check of the note would fail, and the last would pass for the wrong reason.
    W.Get<QTabWidget>("pcMain")->setCurrentWidget(W.Get<QWidget>("tsTrends"));
    const vok::TTrend& Trend = W.Get<TTrendsPage>("tsTrends")->Trend();
    QCOMPARE(DateOf(Trend.FirstDay), QDate(2024, 2, 1));
    // Auto chooses by the 30 days that are drawn and not by the 36500 asked for, or it would have
    // taken a coarser size.
    QCOMPARE(Trend.Size, vok::TBucketSize::Day);
    QCOMPARE(static_cast<int>(Trend.BucketCount()), 30);
    const auto* Note = W.Get<QLabel>("lblChartNote");
    QVERIFY(Note->isVisible());
    QCOMPARE(Note->text(),
             QStringLiteral("The period starts on 1924-03-26, before the log: the "
                            "chart starts at the log's first record, on 2024-02-01."));
    // Within the log, no note.
    W.Get<QSpinBox>("sePastDays")->setValue(10);
    W.Click("btnAnalyze");
    QVERIFY(!Note->isVisible());
}

// "Past 20" covers 21 days because both ends count: 20 in February and 1 March. The previous
// period has the same length and ends the day before: 12 days in January and 9 in February. With
// 29 the period has 30 days, so the 30 before it run from 2 to 31 January.
void TrendsTest::previousPeriodSaysHowMuchTheLogCovers_data() {
    QTest::addColumn<int>("Days");
    QTest::addColumn<QString>("Previous");
    QTest::addColumn<bool>("Compared"); // code 17 has a previous count and a change
    // Past 20 days: 2024-02-10 to 2024-03-01; before it 2024-01-20 to 2024-02-09, of which the
    // log (from 2024-02-01) holds 9 days.
    QTest::newRow("partly covered")
        << 20 << "previous period 2024-01-20 to 2024-02-09 (the log covers 9 of its 21 days)"
        << true;
    // Past 29 days: 2024-02-01 to 2024-03-01; the previous period lies wholly before the log.
    QTest::newRow("not covered")
        << 29 << "previous period 2024-01-02 to 2024-01-31 (before the log: not compared)" << false;
}

void TrendsTest::previousPeriodSaysHowMuchTheLogCovers() {
    QFETCH(int, Days);
    QFETCH(QString, Previous);
    QFETCH(bool, Compared);
    const TWindowUnderTest W = MakeWindow();
    W.Load(WriteFile(Dir_, "twelve.txt", TwelveCodesLog()));
    W.Get<QSpinBox>("sePastDays")->setValue(Days);
    W.Click("btnAnalyze");
    // The three spaces separate this part from what comes before it in the header, so the whole
    // part is compared and not just its tail.
    QVERIFY(W.Get<QLabel>("lblTrend")->text().endsWith(QStringLiteral("   ") + Previous));
    const QStringList Row = RowTexts(W.Get<QTableView>("grdContext"), 0);
    QCOMPARE(Row[0], QStringLiteral("17"));
    if (!Compared) {
        // Cells 5 and 6 are the previous count and the change. They stay empty instead of showing
        // 0 and "new", as the log says nothing about days before it began.
        QCOMPARE(Row[5], QString());
        QCOMPARE(Row[6], QString());
    } else {
        QVERIFY(!Row[5].isEmpty());
        // Either form is right here: a percentage if code 17 occurred in the covered days, "new"
        // if it didn't.
        QVERIFY(Row[6].endsWith(QLatin1String("%)")) || Row[6] == QLatin1String("new"));
    }
}

void TrendsTest::countAxisHasWholeTicks_data() {
    QTest::addColumn<int>("Highest"); // records on the busiest day
    QTest::addColumn<int>("Top");
    // Small counts are their own top, while 9 goes up to 10 and 23 to 25, so that the axis ends on
    // a tick.
    QTest::newRow("2") << 2 << 2;
    QTest::newRow("3") << 3 << 3;
    QTest::newRow("9") << 9 << 10;
    QTest::newRow("23") << 23 << 25;
}

void TrendsTest::countAxisHasWholeTicks() {
    QFETCH(int, Highest);
    QFETCH(int, Top);
    // One record on the day before gives the chart a second, lower bar, so the top has to come
    // from the highest one.
    QByteArray Log = ErrorsLine("2024-02-20 10:00:00", "17");
    for (int K = 0; K < Highest; ++K)
        Log += ErrorsLine("2024-02-21 10:00:00", "17");
    const TWindowUnderTest W = MakeWindow();
    W.Load(WriteFile(Dir_, "axis.txt", Log));
    const QList<QAbstractAxis*> Axes = W.Get<TTrendsPage>("tsTrends")->Chart()->axes(Qt::Vertical);
    QCOMPARE(Axes.size(), 1);
    const auto* Counts = qobject_cast<QValueAxis*>(Axes.front());
    QVERIFY(Counts);
    QCOMPARE(Counts->min(), 0.0);
    QCOMPARE(Counts->max(), double(Top));
    // With fewer than two ticks the division below would have no interval to divide by.
    QVERIFY(Counts->tickCount() >= 2);
    // The ticks include both ends, so there is one interval less than ticks: a top of 25 with 6
    // ticks makes steps of 5.
    const double Step = Counts->max() / (Counts->tickCount() - 1);
    QCOMPARE(Step, std::round(Step));
    QVERIFY(Step >= 1);
}

// "Auto" names the size it chose, once the page has been seen with the plain choices; the box is
// wide enough for it.
void TrendsTest::bucketBoxShowsItsWholeText() {
    const TWindowUnderTest W = MakeWindow();
    auto* Pages = W.Get<QTabWidget>("pcMain");
    auto* Box = W.Get<QComboBox>("cbBucket");
    // The page is shown once before any log is loaded, so the box gets its first width from the
    // plain choices. The longer text has to make it grow afterwards.
    Pages->setCurrentWidget(W.Get<QWidget>("tsTrends"));
    QTRY_VERIFY(Box->isVisible());
    W.Load(WriteFile(Dir_, "twelve.txt", TwelveCodesLog()));
    // The page is brought to the front again, so the check holds whichever page the load leaves
    // there.
    Pages->setCurrentWidget(W.Get<QWidget>("tsTrends"));
    QCOMPARE(Box->currentText(), QStringLiteral("Auto (Day)"));
    QTRY_VERIFY(Box->isVisible());
    QStyleOptionComboBox Option;
    Option.initFrom(Box);
    Option.currentText = Box->currentText();
    // The style gives the part of the box that is left for text, without the arrow and the frame.
    // The box's full width would hide a text that is cut off by the arrow.
    const QRect Field = Box->style()->subControlRect(QStyle::CC_ComboBox, &Option,
                                                     QStyle::SC_ComboBoxEditField, Box);
    // The text is measured in the box's own font, so the check holds on systems with different
    // fonts.
    const int Wanted = Box->fontMetrics().horizontalAdvance(Box->currentText());
    QVERIFY2(Field.width() >= Wanted,
             qPrintable(QStringLiteral("%1 < %2").arg(Field.width()).arg(Wanted)));
}

// As in the other test program, the moc file has to follow the class, since the class is declared
// in the .cpp itself.
QTEST_MAIN(TrendsTest)
#include "trends_test.moc"
