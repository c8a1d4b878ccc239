// SPDX-License-Identifier: GPL-3.0-or-later
// The period an analysis covers, the invalid-range warning, which way of giving the period is
// chosen, and the display options that redraw the last result.

#include "ui/date_edit.h"
#include "window_test_support.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace vok::test;
using vok::TMessageKind;

namespace {

// Six records around today (2024-03-01 for the tests), codes 1 to 6 in date order.
QByteArray DatedLog() {
    // Each code occurs once, so the number of errors equals the number of unique codes, and the
    // codes left in a summary tell which dates were inside the period. 2023-12-02 is exactly 90
    // days before 2024-03-01 (29 + 31 + 29 + 1, with the leap day), so codes 1 and 2 lie on either
    // side of the default period's start.
    return ErrorsLine("2023-12-01 08:00:00", "1") + ErrorsLine("2023-12-02 08:00:00", "2") +
           ErrorsLine("2024-02-28 08:00:00", "3") + ErrorsLine("2024-02-29 08:00:00", "4") +
           ErrorsLine("2024-03-01 08:00:00", "5") + ErrorsLine("2024-03-05 08:00:00", "6");
}

void TypeDate(const TWindowUnderTest& W, const char* Edit, const QString& Text) {
    // The date goes into the inner line edit by key strokes, as a user would enter it. Clearing
    // first keeps the keys from being added to the date already there; with an empty Text the edit
    // simply stays empty.
    QLineEdit* Editor = W.Get<vok::TDateEdit>(Edit)->Editor();
    Editor->clear();
    QTest::keyClicks(Editor, Text);
}

} // namespace

// The tests set controls, click a button and compare the status line, the grids and the recorded
// messages. Slots ending in "_data" fill the table for the slot of the same name, which then runs
// once per row. Each run builds a new window, so it starts from the defaults: 90 past days and
// both dates on 2024-03-01.
class PeriodSummaryTest : public QObject {
    Q_OBJECT
private slots:
    void periodOfTheAnalysis_data();
    void periodOfTheAnalysis();
    void invalidRangeWarnsAndChangesNothing_data();
    void invalidRangeWarnsAndChangesNothing();
    void changedControlChoosesTheWay();
    void calendarPickChoosesTheRange();
    void radioButtonsChangeNoValue();
    void optionsRedrawTheLastResult_data();
    void optionsRedrawTheLastResult();
    void optionsDoNothingWithoutAFile();
    void analyzeEndsOnTheSummaryPage();
};

void PeriodSummaryTest::periodOfTheAnalysis_data() {
    QTest::addColumn<int>("PastDays"); // 0: the explicit range of From and To
    QTest::addColumn<QString>("From");
    QTest::addColumn<QString>("To");
    QTest::addColumn<QString>("Status");
    // arg() with one value replaces every %1, so one number fills all three counts; the call with
    // two strings then fills %2 and %3. One number is enough because each code occurs once in the
    // log.
    const QString Rows = QStringLiteral("Num of errors: %1   Unique errors: %1   Showing top %1 "
                                        "from %2 to %3");
    // Today and the N days before it, and every later day.
    QTest::newRow("past 90") << 90 << ""
                             << "" << Rows.arg(5).arg("2023-12-02", "2024-03-05");
    // Two days before 2024-03-01 is 2024-02-28, as 2024 is a leap year. Codes 3 to 6 remain, the
    // last of them dated after today.
    QTest::newRow("past 2") << 2 << ""
                            << "" << Rows.arg(4).arg("2024-02-28", "2024-03-05");
    QTest::newRow("past 1") << 1 << ""
                            << "" << Rows.arg(3).arg("2024-02-29", "2024-03-05");
    // The period reaches back about a century, yet the status starts at 2023-12-01: it gives the
    // date of the first record found, not the start of the period.
    QTest::newRow("past 36500") << 36500 << ""
                                << "" << Rows.arg(6).arg("2023-12-01", "2024-03-05");
    // Both bounds belong to the range, so equal dates select that one day.
    QTest::newRow("one day") << 0 << "2024-02-29"
                             << "2024-02-29" << Rows.arg(1).arg("2024-02-29", "2024-02-29");
    QTest::newRow("two bounds") << 0 << "2023-12-02"
                                << "2024-02-28" << Rows.arg(2).arg("2023-12-02", "2024-02-28");
    // Without an end date the record of 2024-03-05 counts too, although it is later than today.
    QTest::newRow("To empty: open end") << 0 << "2024-03-01"
                                        << "" << Rows.arg(2).arg("2024-03-01", "2024-03-05");
    // The bar separates two inputs for the same edit: first a valid date, then a text that is not
    // one. The range still starts at 2024-02-28, so codes 3, 4 and 5 are found.
    QTest::newRow("From not a date: its last date")
        << 0 << "2024-02-28|not a date"
        << "2024-03-01" << Rows.arg(3).arg("2024-02-28", "2024-03-01");
    // An empty From stands for a date far in the future. As To is open, the range is still valid
    // and merely empty, so the outcome is a status text and not the warning.
    QTest::newRow("both empty: 9999-12-31") << 0 << ""
                                            << ""
                                            << "No errors found within the specified date range.";
}

void PeriodSummaryTest::periodOfTheAnalysis() {
    QFETCH(int, PastDays);
    QFETCH(QString, From);
    QFETCH(QString, To);
    QFETCH(QString, Status);
    const QTemporaryDir Dir;
    const QString Log = WriteFile(Dir, "ERRORS.txt", DatedLog());
    const TWindowUnderTest W = MakeWindow();
    W.Load(Log);
    if (PastDays > 0) {
        // For the row with 90 this changes nothing, as 90 is the default, so that row relies on
        // past days being the way chosen at the start.
        W.Get<QSpinBox>("sePastDays")->setValue(PastDays);
    } else {
        // Splitting an empty string gives a list with one empty entry, so front() is valid for the
        // rows without a From date.
        const QStringList Typed = From.split(u'|');
        TypeDate(W, "deFrom", Typed.front());
        // The second text replaces the first in one step, after the valid date has been entered.
        if (Typed.size() > 1)
            W.Get<vok::TDateEdit>("deFrom")->Editor()->setText(Typed.back());
        TypeDate(W, "deTo", To);
    }
    // The radio button is not clicked in this test; entering a value has to choose the way by
    // itself.
    QCOMPARE(W.Get<QRadioButton>("rbRange")->isChecked(), PastDays == 0);
    W.Click("btnAnalyze");
    QVERIFY(W.Seams->Messages.empty());
    QCOMPARE(W.Status(), Status);
    // The count stays at the one load from above: analysing another period works on the records
    // already read.
    QCOMPARE(W.Seams->Loads, 1);
}

void PeriodSummaryTest::invalidRangeWarnsAndChangesNothing_data() {
    QTest::addColumn<QString>("From");
    QTest::addColumn<QString>("To");
    QTest::newRow("From a day after To") << "2024-03-02"
                                         << "2024-03-01";
    // The empty From counts as 9999-12-31, which is after any To date given here, so the same
    // warning appears as for two dates in the wrong order.
    QTest::newRow("From empty") << ""
                                << "2024-03-01";
}

void PeriodSummaryTest::invalidRangeWarnsAndChangesNothing() {
    QFETCH(QString, From);
    QFETCH(QString, To);
    const QTemporaryDir Dir;
    const QString Log = WriteFile(Dir, "ERRORS.txt", DatedLog());
    const TWindowUnderTest W = MakeWindow();
    W.Load(Log);
    const QString Before = W.Status();
    // Neither button may switch pages on an invalid range. Starting from the second page would
    // reveal a jump to the summary, which a successful analysis ends on.
    W.Get<QTabWidget>("pcMain")->setCurrentIndex(1);
    TypeDate(W, "deFrom", From);
    TypeDate(W, "deTo", To);

    for (const char* Button : {"btnAnalyze", "btnShowDetail"}) {
        // Cleared for each button, so that a size of 1 below means one warning from this click.
        W.Seams->Messages.clear();
        W.Click(Button);
        QCOMPARE(W.Seams->Messages.size(), std::size_t{1});
        QCOMPARE(W.Seams->Messages.front().Kind, TMessageKind::Warning);
        QCOMPARE(W.Seams->Messages.front().Text,
                 QStringLiteral("Invalid date range: \"From\" date is after \"To\" date."));
        QCOMPARE(W.Status(), Before);
        // These are the five rows the load produced for the default 90 days; the details grid is
        // still empty because no search has succeeded.
        QCOMPARE(RowCount(W.Get<QTableView>("grdSummary")), 5);
        QCOMPARE(RowCount(W.Get<QTableView>("grdDetail")), 0);
        QCOMPARE(W.Get<QTabWidget>("pcMain")->currentIndex(), 1);
    }
}

void PeriodSummaryTest::changedControlChoosesTheWay() {
    const TWindowUnderTest W = MakeWindow();
    auto* Past = W.Get<QRadioButton>("rbPastDays");
    auto* Range = W.Get<QRadioButton>("rbRange");
    TypeDate(W, "deTo", QStringLiteral("2024-01-31"));
    QVERIFY(Range->isChecked());
    QVERIFY(!Past->isChecked());
    // One step up from the default 90 gives 91, and the change has to move the choice back from
    // the range to the past days.
    QTest::keyClick(W.Get<QSpinBox>("sePastDays"), Qt::Key_Up);
    QCOMPARE(W.Get<QSpinBox>("sePastDays")->value(), 91);
    QVERIFY(Past->isChecked());
    QVERIFY(!Range->isChecked());
    // Even a text that is not a date counts as a change and chooses the range.
    W.Get<vok::TDateEdit>("deFrom")->Editor()->setText(QStringLiteral("x"));
    QVERIFY(Range->isChecked());
    // Nothing is analysed by these changes.
    QCOMPARE(W.Status(), QStringLiteral("Select an ERRORS file and click Load."));
    QVERIFY(W.Seams->Messages.empty());
}

void PeriodSummaryTest::calendarPickChoosesTheRange() {
    const TWindowUnderTest W = MakeWindow();
    auto* From = W.Get<vok::TDateEdit>("deFrom");
    QTest::mouseClick(From->CalendarButton(), Qt::LeftButton);
    QCalendarWidget* Calendar = From->Calendar();
    QVERIFY(Calendar);
    // The popup may take a few turns of the event loop to appear, so the check is repeated until
    // it holds or times out. The same goes for its closing below.
    QTRY_VERIFY(Calendar->isVisible());
    // The calendar opens on the date in the edit, which at the start is today's date for the
    // tests.
    QCOMPARE(Calendar->selectedDate(), QDate(2024, 3, 1));
    Calendar->setSelectedDate(QDate(2024, 2, 10));
    // Selecting a date in code does not confirm it; Return does. The key goes to the table view
    // inside QCalendarWidget, which is the part that handles it.
    QTest::keyClick(Calendar->findChild<QTableView*>(), Qt::Key_Return);
    QTRY_VERIFY(!Calendar->isVisible());
    QCOMPARE(From->Text(), QStringLiteral("2024-02-10"));
    QVERIFY(W.Get<QRadioButton>("rbRange")->isChecked());
}

void PeriodSummaryTest::radioButtonsChangeNoValue() {
    const TWindowUnderTest W = MakeWindow();
    // The opposite direction of the previous tests: choosing a way by its button must leave the
    // values of both ways at their defaults.
    QTest::mouseClick(W.Get<QRadioButton>("rbRange"), Qt::LeftButton);
    QVERIFY(W.Get<QRadioButton>("rbRange")->isChecked());
    QTest::mouseClick(W.Get<QRadioButton>("rbPastDays"), Qt::LeftButton);
    QVERIFY(!W.Get<QRadioButton>("rbRange")->isChecked());
    QCOMPARE(W.Get<QSpinBox>("sePastDays")->value(), 90);
    QCOMPARE(W.Get<vok::TDateEdit>("deFrom")->Text(), QStringLiteral("2024-03-01"));
    QCOMPARE(W.Get<vok::TDateEdit>("deTo")->Text(), QStringLiteral("2024-03-01"));
}

void PeriodSummaryTest::optionsRedrawTheLastResult_data() {
    QTest::addColumn<int>("Top");
    QTest::addColumn<bool>("ShowAll");
    QTest::addColumn<bool>("NonRecoverable");
    QTest::addColumn<QStringList>("Codes");
    // The expected order is that of the summary grid, not a numeric one, and the shorter lists
    // below keep it.
    const QStringList All = {"17", "1001", "5", "1000", "2002", "42",
                             "7",  "3001", "8", "9",    "10",   "11"};
    // A limit above the number of codes has no effect: 12 rows are shown, not 20.
    QTest::newRow("top 20 of 12") << 20 << false << false << All;
    QTest::newRow("top 5") << 5 << false << false << All.mid(0, 5);
    // The filter comes first, the limit after it; 1000 is not above 1000.
    QTest::newRow("non-recoverable")
        << 20 << false << true << QStringList({"1001", "2002", "3001"});
    // Were the limit applied first, it would keep 17 and 1001, and the filter would then leave
    // just 1001.
    QTest::newRow("non-recoverable, top 2") << 2 << false << true << QStringList({"1001", "2002"});
    // The limit of 1 is ignored while "show all" is checked. The next row shows that the filter
    // still applies.
    QTest::newRow("show all") << 1 << true << false << All;
    QTest::newRow("show all non-recoverable")
        << 1 << true << true << QStringList({"1001", "2002", "3001"});
}

void PeriodSummaryTest::optionsRedrawTheLastResult() {
    QFETCH(int, Top);
    QFETCH(bool, ShowAll);
    QFETCH(bool, NonRecoverable);
    QFETCH(QStringList, Codes);
    const QTemporaryDir Dir;
    const QString Log = WriteFile(Dir, "ERRORS.txt", TwelveCodesLog());
    const TWindowUnderTest W = MakeWindow();
    W.Load(Log);
    // A period that would hold no record: the options must not analyse again.
    W.Get<QSpinBox>("sePastDays")->setValue(1);
    W.Get<QSpinBox>("seTop")->setValue(Top);
    if (ShowAll)
        QTest::mouseClick(W.Get<QCheckBox>("cbShowAll"), Qt::LeftButton);
    if (NonRecoverable)
        QTest::mouseClick(W.Get<QCheckBox>("cbNonRec"), Qt::LeftButton);

    QCOMPARE(ColumnTexts(W.Get<QTableView>("grdSummary"), 0), Codes);
    // The totals of 78 and 12 stay the same in each row of the table, even with the filter on;
    // just the number shown follows the options. The dates are those of the analysis made by the
    // load. With the period of 1 day, which starts on 2024-02-29, a new analysis would find
    // nothing.
    QCOMPARE(W.Status(), QStringLiteral("Num of errors: 78   Unique errors: 12   Showing top %1 "
                                        "from 2024-02-01 to 2024-02-28")
                             .arg(Codes.size()));
    QCOMPARE(W.Seams->Loads, 1);
}

void PeriodSummaryTest::optionsDoNothingWithoutAFile() {
    const TWindowUnderTest W = MakeWindow();
    // Each of the three options is changed before a file is loaded. With no result to redraw, the
    // initial prompt must stay and no message may appear.
    W.Get<QSpinBox>("seTop")->setValue(5);
    QTest::mouseClick(W.Get<QCheckBox>("cbShowAll"), Qt::LeftButton);
    QTest::mouseClick(W.Get<QCheckBox>("cbNonRec"), Qt::LeftButton);
    QCOMPARE(W.Status(), QStringLiteral("Select an ERRORS file and click Load."));
    QCOMPARE(RowCount(W.Get<QTableView>("grdSummary")), 0);
    QVERIFY(W.Seams->Messages.empty());
}

void PeriodSummaryTest::analyzeEndsOnTheSummaryPage() {
    const QTemporaryDir Dir;
    const QString Log = WriteFile(Dir, "ERRORS.txt", DatedLog());
    const TWindowUnderTest W = MakeWindow();
    W.Load(Log);
    W.Get<QTabWidget>("pcMain")->setCurrentIndex(1);
    // Changing the period does not analyse by itself, so the page and rows checked below come from
    // the click.
    W.Get<QSpinBox>("sePastDays")->setValue(1);
    W.Click("btnAnalyze");
    QCOMPARE(W.Get<QTabWidget>("pcMain")->currentIndex(), 0);
    // One day back from 2024-03-01 is 2024-02-29, the date of code 4; codes 5 and 6 are later and
    // therefore included.
    QCOMPARE(ColumnTexts(W.Get<QTableView>("grdSummary"), 0), QStringList({"4", "5", "6"}));
}

QTEST_MAIN(PeriodSummaryTest)
#include "period_summary_test.moc"
