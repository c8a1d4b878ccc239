// SPDX-License-Identifier: GPL-3.0-or-later
// The Details page: the two filters, the row cap, Enter, the double-click on a summary row, and a
// search that has to load its file first.

#include "ui/date_edit.h"
#include "window_test_support.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace vok::test;
using vok::TMessageKind;

namespace {

// The expected numbers below rest on this file's contents: 11 records in the default period, 7
// summary rows, and 1, 4 and 2 records for codes 17, 42 and 43. Changing the fixture means
// changing them too.
const QString Records = QStringLiteral(VOK_FIXTURES_DIR "/ui_detail_records.txt");

// Loads the fixture (the summary of the default 90 days) and types the two filters.
TWindowUnderTest LoadedWindow(const QString& Code = {}, const QString& Keyword = {}) {
    // The filters are typed after the load and nothing is searched yet, so a test must still click
    // the button, press Enter or double-click a row.
    TWindowUnderTest W = MakeWindow();
    W.Load(Records);
    W.Get<QLineEdit>("edtCode")->setText(Code);
    W.Get<QLineEdit>("edtKeyword")->setText(Keyword);
    return W;
}

// Press, release, double-click, release: what a person's double-click sends.
void DoubleClick(QAbstractItemView* Grid, QPoint Where) {
    // Item views take mouse events on their viewport, and the position is in viewport coordinates;
    // sent to the grid itself, the clicks would miss the cells.
    QTest::mouseClick(Grid->viewport(), Qt::LeftButton, Qt::NoModifier, Where);
    QTest::mouseDClick(Grid->viewport(), Qt::LeftButton, Qt::NoModifier, Where);
    QTest::mouseRelease(Grid->viewport(), Qt::LeftButton, Qt::NoModifier, Where);
}

// Clicks in column 1, the count, so the code searched for has to come from the row and not from
// the cell under the mouse. The row must be scrolled into view for its rectangle to be clickable.
void DoubleClickRow(QTableView* Grid, int Row) {
    DoubleClick(Grid, Grid->visualRect(Grid->model()->index(Row, 1)).center());
}

} // namespace

// Qt Test runs each private slot as a test and calls the slot with the same name plus _data first,
// to fill the table that QFETCH reads; the names, and the column names, must stay in step. Every
// test builds its own window, so none depends on what another left behind.
class DetailsTest : public QObject {
    Q_OBJECT
private slots:
    void filtersSelectTheRecordsOfThePeriod_data();
    void filtersSelectTheRecordsOfThePeriod();
    void rowShowsTheRecordsTextsAsStored();
    void atMostHundredThousandRowsAreShown_data();
    void atMostHundredThousandRowsAreShown();
    void enterSearchesAndGoesNoFurther_data();
    void enterSearchesAndGoesNoFurther();
    void doubleClickSearchesTheRowsCode();
    void doubleClickOnAnEmptyGridDoesNothing();
    void searchLoadsTheNamedFileFirst();
    void rowsStayWhenAnotherFileLoads();
};

// Descriptions are compared as a whole list, so their order counts as well as their number.
void DetailsTest::filtersSelectTheRecordsOfThePeriod_data() {
    QTest::addColumn<QString>("Code");
    QTest::addColumn<QString>("Keyword");
    QTest::addColumn<QStringList>("Descriptions");
    QTest::addColumn<QString>("Status");
    const QStringList Abc = {"xABCx motor", "abc", "abc", "abc", "xAbcx"};
    QTest::newRow("code trimmed, exact")
        << " 17\t"
        << "" << QStringList({"xABCx motor"}) << "Out of 11 errors, 1 match error code 17";
    QTest::newRow("keyword, ASCII case folded, not in Source")
        << ""
        << "abc" << Abc << "Out of 11 errors, 5 match keyword \"abc\"";
    QTest::newRow("keyword trimmed")
        << "  "
        << " \tabc  " << Abc << "Out of 11 errors, 5 match keyword \"abc\"";
    // The small é is found in "Überlast é" but not in "ÜBERLAST É": folding covers A to Z only,
    // and É is other bytes.
    QTest::newRow("non-ASCII letter, exact bytes")
        << ""
        << "é" << QStringList({"Überlast é"}) << "Out of 11 errors, 1 match keyword \"é\"";
    // Ü matches itself byte for byte while "berlast" folds to "BERLAST", so both spellings are
    // found.
    QTest::newRow("non-ASCII capital, ASCII folded")
        << ""
        << "Überlast" << QStringList({"Überlast é", "ÜBERLAST É"})
        << "Out of 11 errors, 2 match keyword \"Überlast\"";
    QTest::newRow("non-ASCII small letter is not folded")
        << ""
        << "überlast" << QStringList() << "Out of 11 errors, 0 match keyword \"überlast\"";
    // The record "two  words", with two blanks, must not match: a run of blanks inside the keyword
    // or the text is not collapsed.
    QTest::newRow("inner blanks kept") << ""
                                       << "two words" << QStringList({"two words here"})
                                       << "Out of 11 errors, 1 match keyword \"two words\"";
    // Both filters must hold at once: 4 records have code 42 and 5 contain "abc", but only one
    // does both.
    QTest::newRow("both filters") << "42"
                                  << "ABC" << QStringList({"xAbcx"})
                                  << "Out of 11 errors, 1 match error code 42 and keyword \"ABC\"";
    QTest::newRow("no filter, later dates in range")
        << ""
        << ""
        << QStringList({"xABCx motor", "abc", "abc", "abc", "nothing here", "xAbcx", "Überlast é",
                        "ÜBERLAST É", "two  words", "two words here", "dated after today"})
        << "Out of 11 errors, 11 match no filter";
    QTest::newRow("nothing matches")
        << "17"
        << "zzz" << QStringList() << "Out of 11 errors, 0 match error code 17 and keyword \"zzz\"";
}

void DetailsTest::filtersSelectTheRecordsOfThePeriod() {
    QFETCH(QString, Code);
    QFETCH(QString, Keyword);
    QFETCH(QStringList, Descriptions);
    QFETCH(QString, Status);
    const TWindowUnderTest W = LoadedWindow(Code, Keyword);
    // Read before the click, because the search writes its own status over that of the summary.
    const QString SummaryStatus = W.Status();
    W.Click("btnShowDetail");

    QVERIFY(W.Seams->Messages.empty());
    QCOMPARE(ColumnTexts(W.Get<QTableView>("grdDetail"), 4), Descriptions);
    QCOMPARE(W.Status(), Status);
    QCOMPARE(W.Get<QTabWidget>("pcMain")->currentWidget(), W.Get<QWidget>("tsDetails"));
    // The filters keep their text; the summary is not touched.
    QCOMPARE(W.Get<QLineEdit>("edtCode")->text(), Code);
    // Trimming is for the search alone: a keyword typed as " \tabc  " still stands in the box with
    // its blanks.
    QCOMPARE(W.Get<QLineEdit>("edtKeyword")->text(), Keyword);
    QCOMPARE(RowCount(W.Get<QTableView>("grdSummary")), 7);
    QVERIFY(SummaryStatus.startsWith(QLatin1String("Num of errors: 11 ")));
    // Still one load: the click searched the records already held and did not read the file again.
    QCOMPARE(W.Seams->Loads, 1);
}

void DetailsTest::rowShowsTheRecordsTextsAsStored() {
    const TWindowUnderTest W = LoadedWindow(QStringLiteral("17"));
    W.Click("btnShowDetail");
    QCOMPARE(RowTexts(W.Get<QTableView>("grdDetail"), 0),
             QStringList({"2024-02-10", "08:00:00.123", "17", "SRC", "xABCx motor"}));
}

void DetailsTest::atMostHundredThousandRowsAreShown_data() {
    QTest::addColumn<QString>("To"); // the last date of the range
    QTest::addColumn<QString>("Status");
    // The status gives the full number of matches, 100001, although the grid stops at 100000.
    QTest::newRow("100001 matches") << "2024-02-11"
                                    << "Out of 100001 errors, 100001 match error code 17 "
                                       "(showing first 100000)";
    // Ending the range a day earlier drops record 100001, which leaves exactly the cap; the
    // "showing first" note must then be absent.
    QTest::newRow("exactly 100000") << "2024-02-10"
                                    << "Out of 100000 errors, 100000 match error code 17";
}

void DetailsTest::atMostHundredThousandRowsAreShown() {
    QFETCH(QString, To);
    QFETCH(QString, Status);
    const QTemporaryDir Dir;
    QByteArray Log;
    // Only the last record is dated 11 February, so the same log serves both cases and the To date
    // alone decides whether the cap is passed.
    for (int Record = 1; Record <= 100001; ++Record)
        Log += ErrorsLine(Record <= 100000 ? "2024-02-10 08:00:00" : "2024-02-11 08:00:00", "17",
                          "S", "record " + QByteArray::number(Record));
    const TWindowUnderTest W = MakeWindow();
    W.Load(WriteFile(Dir, "ERRORS.txt", Log));
    W.Get<vok::TDateEdit>("deTo")->Editor()->setText(To);
    W.Get<QLineEdit>("edtCode")->setText(QStringLiteral("17"));
    W.Click("btnShowDetail");

    const auto* Grid = W.Get<QTableView>("grdDetail");
    QCOMPARE(RowCount(Grid), 100000);
    // The first and last rows show that the cap keeps the earliest records in file order and cuts
    // from the end.
    QCOMPARE(Grid->model()->index(0, 4).data().toString(), QStringLiteral("record 1"));
    QCOMPARE(Grid->model()->index(99999, 4).data().toString(), QStringLiteral("record 100000"));
    QCOMPARE(W.Status(), Status);
}

void DetailsTest::enterSearchesAndGoesNoFurther_data() {
    QTest::addColumn<QString>("Edit");
    QTest::addColumn<int>("Key");
    QTest::newRow("code, Return") << "edtCode" << int(Qt::Key_Return);
    QTest::newRow("code, keypad Enter") << "edtCode" << int(Qt::Key_Enter);
    QTest::newRow("keyword, Return") << "edtKeyword" << int(Qt::Key_Return);
}

void DetailsTest::enterSearchesAndGoesNoFurther() {
    QFETCH(QString, Edit);
    QFETCH(int, Key);
    const TWindowUnderTest W = LoadedWindow(QStringLiteral("42"));
    auto* Typed = W.Get<QLineEdit>(qPrintable(Edit));
    // Counts whether the key still reaches the line edit's own handling; zero signals means the
    // search consumed it.
    QSignalSpy Returned(Typed, &QLineEdit::returnPressed);
    const QString Before = Typed->text();
    QTest::keyClick(Typed, static_cast<Qt::Key>(Key));

    // The keyword is empty in each case, so Enter in either box gives the same search for code 42.
    QCOMPARE(W.Status(), QStringLiteral("Out of 11 errors, 4 match error code 42"));
    QCOMPARE(W.Get<QTabWidget>("pcMain")->currentIndex(), 1);
    QCOMPARE(Returned.count(), 0);
    QCOMPARE(Typed->text(), Before);
    // Any other key types as usual.
    QTest::keyClicks(Typed, QStringLiteral("x"));
    // setText leaves the cursor at the end, so the code box becomes "42x" and the keyword box "x".
    QCOMPARE(Typed->text(), Before + QStringLiteral("x"));
}

void DetailsTest::doubleClickSearchesTheRowsCode() {
    // Both boxes start with stale text: the double-click must replace the code and clear the
    // keyword, or "leftover" would filter out both records of code 43.
    const TWindowUnderTest W = LoadedWindow(QStringLiteral("17"), QStringLiteral("leftover"));
    auto* Summary = W.Get<QTableView>("grdSummary");
    const int Row = static_cast<int>(ColumnTexts(Summary, 0).indexOf(QStringLiteral("43")));
    // QVERIFY leaves the test on failure, so a missing code never reaches the click as row -1.
    QVERIFY(Row >= 0);
    DoubleClickRow(Summary, Row);

    QCOMPARE(W.Get<QLineEdit>("edtCode")->text(), QStringLiteral("43"));
    QCOMPARE(W.Get<QLineEdit>("edtKeyword")->text(), QString());
    QCOMPARE(W.Get<QTabWidget>("pcMain")->currentIndex(), 1);
    QCOMPARE(ColumnTexts(W.Get<QTableView>("grdDetail"), 4),
             QStringList({"two  words", "two words here"}));
    QCOMPARE(W.Status(), QStringLiteral("Out of 11 errors, 2 match error code 43"));
}

void DetailsTest::doubleClickOnAnEmptyGridDoesNothing() {
    const TWindowUnderTest W = MakeWindow();
    W.Get<QLineEdit>("edtCode")->setText(QStringLiteral("7"));
    auto* Summary = W.Get<QTableView>("grdSummary");
    // With no rows there is no cell rectangle to aim at, so a fixed point near the top left corner
    // is used.
    DoubleClick(Summary, QPoint(20, 10));
    QCOMPARE(W.Get<QLineEdit>("edtCode")->text(), QStringLiteral("7"));
    QCOMPARE(W.Get<QTabWidget>("pcMain")->currentIndex(), 0);
    QVERIFY(W.Seams->Messages.empty());
    QCOMPARE(W.Status(), QStringLiteral("Select an ERRORS file and click Load."));
}

void DetailsTest::searchLoadsTheNamedFileFirst() {
    const TWindowUnderTest W = MakeWindow();
    W.Get<QLineEdit>("edtFile")->setText(Records);
    W.Get<QLineEdit>("edtCode")->setText(QStringLiteral("42"));
    // Load was never clicked: this one click has to load the named file, fill the summary and then
    // search.
    W.Click("btnShowDetail");
    QCOMPARE(W.Seams->Loads, 1);
    QVERIFY(W.Seams->Messages.empty());
    QCOMPARE(RowCount(W.Get<QTableView>("grdSummary")), 7);
    QCOMPARE(W.Get<QTabWidget>("pcMain")->currentIndex(), 1);
    QCOMPARE(W.Status(), QStringLiteral("Out of 11 errors, 4 match error code 42"));
}

void DetailsTest::rowsStayWhenAnotherFileLoads() {
    // Declared before the window so that it is destroyed after it, and the folder outlives the
    // window that loaded a file from it.
    const QTemporaryDir Dir;
    const TWindowUnderTest W = LoadedWindow(QStringLiteral("43"));
    W.Click("btnShowDetail");
    W.Load(WriteFile(Dir, "ERRORS.txt", TwelveCodesLog()));
    // Loading goes back to the summary page, yet the Details grid keeps the rows of the earlier
    // search, here the second record of code 43.
    QCOMPARE(W.Get<QTabWidget>("pcMain")->currentIndex(), 0);
    QCOMPARE(RowTexts(W.Get<QTableView>("grdDetail"), 1),
             QStringList({"2024-02-18", "10:00:00", "43", "S", "two words here"}));
}

// The moc file has to be included after this because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(DetailsTest)
#include "details_test.moc"
