// SPDX-License-Identifier: GPL-3.0-or-later
// The Details page's pattern search: the "Regular expression" and "Match case" check boxes, and
// the messages for a pattern that cannot be used, which leave the page as it was.

#include "window_test_support.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace vok::test;
using vok::TMessageKind;

namespace {

// The path is joined to the string at compile time, so VOK_FIXTURES_DIR must expand to a string
// literal. The expected rows and the "Out of 11 errors" texts below depend on the records in this
// fixture, so a change to it means checking them again.
const QString Records = QStringLiteral(VOK_FIXTURES_DIR "/ui_detail_records.txt");

// Loads the fixture (the summary of the default 90 days, 11 records) and types the filters.
TWindowUnderTest LoadedWindow(const QString& Code, const QString& Text, bool Regex,
                              bool MatchCase = false) {
    // Loading comes first and the filters are set after it. Nothing here starts a search, so the
    // caller still has to click the button or press Return.
    TWindowUnderTest W = MakeWindow();
    W.Load(Records);
    W.Get<QLineEdit>("edtCode")->setText(Code);
    W.Get<QLineEdit>("edtKeyword")->setText(Text);
    W.Get<QCheckBox>("cbRegex")->setChecked(Regex);
    // setChecked works on a disabled box too. That is how a test gets "Match case" checked while
    // "Regular expression" is not, a state a click on the disabled box could not produce.
    W.Get<QCheckBox>("cbCaseSensitive")->setChecked(MatchCase);
    return W;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, and a slot with a "_data"
// partner runs once for each row of that table. Each test builds its own window, so no filter, row
// or message passes from one to the next. The widgets are found by object name, so renaming one in
// the window breaks these tests at run time, not at compile time.
class PatternSearchTest : public QObject {
    Q_OBJECT
private slots:
    void checkBoxesFollowTheKeywordEdit();
    void matchCaseOnlyWithAPattern();
    void patternSelectsTheRecordsOfThePeriod_data();
    void patternSelectsTheRecordsOfThePeriod();
    void enterSearchesByThePattern();
    void patternThatDoesNotCompileChangesNothing();
    void patternTooComplexChangesNothing();
};

void PatternSearchTest::checkBoxesFollowTheKeywordEdit() {
    const TWindowUnderTest W = MakeWindow();
    auto* Regex = W.Get<QCheckBox>("cbRegex");
    auto* MatchCase = W.Get<QCheckBox>("cbCaseSensitive");
    QCOMPARE(Regex->text(), QStringLiteral("Regular expression"));
    QCOMPARE(MatchCase->text(), QStringLiteral("Match case"));
    QVERIFY(!Regex->isChecked());
    QVERIFY(!MatchCase->isChecked());
    // Tab goes from the keyword to the two boxes, then to the button.
    QCOMPARE(W.Get<QWidget>("edtKeyword")->nextInFocusChain(), Regex);
    QCOMPARE(Regex->nextInFocusChain(), MatchCase);
    QCOMPARE(MatchCase->nextInFocusChain(), W.Get<QWidget>("btnShowDetail"));
    // The page has to be current before positions are read, because Qt may not have laid out the
    // widgets of a hidden page.
    W.Get<QTabWidget>("pcMain")->setCurrentIndex(1);
    const QRect Keyword = W.Get<QWidget>("edtKeyword")->geometry();
    // QRect::right() is the last column inside the rectangle (left + width - 1), so a strictly
    // greater left edge means the two do not overlap. Geometry is relative to the parent widget,
    // so the comparison relies on a common parent.
    QVERIFY(Regex->geometry().left() > Keyword.right());
    QVERIFY(MatchCase->geometry().left() > Regex->geometry().right());
    QVERIFY(W.Get<QWidget>("btnShowDetail")->geometry().left() > MatchCase->geometry().right());
}

void PatternSearchTest::matchCaseOnlyWithAPattern() {
    const TWindowUnderTest W = MakeWindow();
    auto* Regex = W.Get<QCheckBox>("cbRegex");
    auto* MatchCase = W.Get<QCheckBox>("cbCaseSensitive");
    QVERIFY(!MatchCase->isEnabled());
    // A simulated click takes the same path as a user's, so it also checks that toggling this box
    // enables and disables the other.
    QTest::mouseClick(Regex, Qt::LeftButton);
    QVERIFY(Regex->isChecked());
    QVERIFY(MatchCase->isEnabled());
    QTest::mouseClick(Regex, Qt::LeftButton);
    QVERIFY(!MatchCase->isEnabled());

    // Left checked from a pattern search, it does not change how a keyword matches.
    const TWindowUnderTest Loaded = LoadedWindow({}, QStringLiteral("XABCX"), false, true);
    // The two hits are "xABCx motor" and "xAbcx", which differ from the keyword in case. If the
    // checked box counted for keywords, the result would be 0.
    Loaded.Click("btnShowDetail");
    QCOMPARE(Loaded.Status(), QStringLiteral("Out of 11 errors, 2 match keyword \"XABCX\""));
}

void PatternSearchTest::patternSelectsTheRecordsOfThePeriod_data() {
    // Columns must be added before the first row, and each row streams its values in this order
    // and with these types. A plain string literal is stored as a QString, read as UTF-8, which
    // the rows with umlauts need.
    QTest::addColumn<QString>("Code");
    QTest::addColumn<QString>("Text");
    QTest::addColumn<bool>("Regex");
    QTest::addColumn<bool>("MatchCase");
    QTest::addColumn<QStringList>("Descriptions");
    QTest::addColumn<QString>("Status");
    // The anchors demand the whole description: "xABCx motor" contains "abc" once case is folded,
    // but is not among the rows.
    QTest::newRow("anchors, period only")
        << ""
        << "^abc$" << true << false << QStringList({"abc", "abc", "abc"})
        << "Out of 11 errors, 3 match pattern \"^abc$\"";
    // Folding also applies inside a character class, so [a-z]+ accepts the "ABC" of "xABCx motor".
    QTest::newRow("class, ASCII case folded")
        << ""
        << "x[a-z]+x" << true << false << QStringList({"xABCx motor", "xAbcx"})
        << "Out of 11 errors, 2 match pattern \"x[a-z]+x\"";
    // With case respected, "xAbcx" drops out because its "b" and "c" are outside [A-Z]. The status
    // line names the pattern as case-sensitive.
    QTest::newRow("match case") << ""
                                << "x[A-Z]+x" << true << true << QStringList({"xABCx motor"})
                                << "Out of 11 errors, 1 match case-sensitive pattern \"x[A-Z]+x\"";
    // The capital Ü has to match exactly while "BERLAST" is folded, so both spellings of the word
    // are found.
    QTest::newRow("non-ASCII capital, ASCII letters folded")
        << ""
        << "ÜBERLAST" << true << false << QStringList({"Überlast é", "ÜBERLAST É"})
        << "Out of 11 errors, 2 match pattern \"ÜBERLAST\"";
    // Both records start with a capital Ü, which "ü" does not match. No hit is still a valid
    // result: the grid is empty, the status counts 0 and no message appears.
    QTest::newRow("non-ASCII small letter is not folded")
        << ""
        << "überlast" << true << false << QStringList()
        << "Out of 11 errors, 0 match pattern \"überlast\"";
    // The {2} applies to the blank before it, so exactly two blanks are needed and "two words
    // here" does not match.
    QTest::newRow("repetition") << ""
                                << "two {2}words" << true << false << QStringList({"two  words"})
                                << "Out of 11 errors, 1 match pattern \"two {2}words\"";
    // A pattern keeps its blanks; the same text as a keyword is trimmed.
    QTest::newRow("pattern keeps a blank at its end")
        << ""
        << "words " << true << false << QStringList({"two words here"})
        << "Out of 11 errors, 1 match pattern \"words \"";
    // Trimmed to "words", the keyword also finds "two  words", which has no blank after the word
    // and so is missing from the pattern row above. The status shows the trimmed text.
    QTest::newRow("keyword is trimmed")
        << ""
        << "words " << false << false << QStringList({"two  words", "two words here"})
        << "Out of 11 errors, 2 match keyword \"words\"";
    // The alternatives are an "x" anywhere or an "é" at the end. "xABCx motor" contains an "x" but
    // is not expected, which shows that code and pattern must both match.
    QTest::newRow("code and pattern")
        << "42"
        << "x|é$" << true << false << QStringList({"xAbcx", "Überlast é"})
        << "Out of 11 errors, 2 match error code 42 and pattern \"x|é$\"";
    // With the box checked but no text, the code alone filters and the status does not mention a
    // pattern.
    QTest::newRow("empty pattern is no filter")
        << "43"
        << "" << true << false << QStringList({"two  words", "two words here"})
        << "Out of 11 errors, 2 match error code 43";
}

void PatternSearchTest::patternSelectsTheRecordsOfThePeriod() {
    QFETCH(QString, Code);
    QFETCH(QString, Text);
    QFETCH(bool, Regex);
    QFETCH(bool, MatchCase);
    QFETCH(QStringList, Descriptions);
    QFETCH(QString, Status);
    const TWindowUnderTest W = LoadedWindow(Code, Text, Regex, MatchCase);
    W.Click("btnShowDetail");

    // This holds for the row with no hits as well: an empty result is reported in the status line,
    // not in a message.
    QVERIFY(W.Seams->Messages.empty());
    // The lists are compared in order, so this checks the sequence of the rows as well as which
    // ones were found.
    QCOMPARE(ColumnTexts(W.Get<QTableView>("grdDetail"), 4), Descriptions);
    QCOMPARE(W.Status(), Status);
    QCOMPARE(W.Get<QTabWidget>("pcMain")->currentWidget(), W.Get<QWidget>("tsDetails"));
    // The edit keeps what was typed, including the blank at the end of "words " that a keyword
    // search leaves out.
    QCOMPARE(W.Get<QLineEdit>("edtKeyword")->text(), Text);
    QCOMPARE(W.Get<QCheckBox>("cbRegex")->isChecked(), Regex);
}

void PatternSearchTest::enterSearchesByThePattern() {
    const TWindowUnderTest W = LoadedWindow({}, QStringLiteral("^xa"), true);
    // Return in the keyword edit has to start the same search as the button, which is not clicked
    // here.
    QTest::keyClick(W.Get<QLineEdit>("edtKeyword"), Qt::Key_Return);
    QCOMPARE(ColumnTexts(W.Get<QTableView>("grdDetail"), 4), QStringList({"xABCx motor", "xAbcx"}));
    QCOMPARE(W.Status(), QStringLiteral("Out of 11 errors, 2 match pattern \"^xa\""));
}

// A warning that says where and why; the rows of the last search, the page and the status line
// stay as they were.
void PatternSearchTest::patternThatDoesNotCompileChangesNothing() {
    // A search that succeeds comes first, so there are rows and a status line that a failed one
    // could wrongly replace. The empty text leaves code 43 as the filter.
    const TWindowUnderTest W = LoadedWindow(QStringLiteral("43"), {}, true);
    W.Click("btnShowDetail");
    const QStringList Rows = ColumnTexts(W.Get<QTableView>("grdDetail"), 4);
    QCOMPARE(Rows, QStringList({"two  words", "two words here"}));
    // Leaving the page the search opened makes an unwanted switch visible: a successful search
    // would bring the Details page to the front again.
    W.Get<QTabWidget>("pcMain")->setCurrentIndex(0);
    const QString Status = W.Status();

    W.Get<QLineEdit>("edtKeyword")->setText(QStringLiteral("two (words"));
    W.Click("btnShowDetail");
    QCOMPARE(W.Seams->Messages.size(), std::size_t{1});
    QCOMPARE(W.Seams->Messages[0].Kind, TMessageKind::Warning);
    QCOMPARE(W.Seams->Messages[0].Text,
             QStringLiteral("Invalid pattern \"two (words\": missing closing parenthesis at the "
                            "end of the pattern."));
    QVERIFY(!W.Seams->Messages[0].CursorBusy);
    QCOMPARE(ColumnTexts(W.Get<QTableView>("grdDetail"), 4), Rows);
    QCOMPARE(W.Get<QTabWidget>("pcMain")->currentIndex(), 0);
    QCOMPARE(W.Status(), Status);

    // The same text as a keyword is searched for as it stands.
    W.Get<QCheckBox>("cbRegex")->setChecked(false);
    W.Click("btnShowDetail");
    // The list is not cleared after the first warning, so a size of 1 means that this search added
    // none.
    QCOMPARE(W.Seams->Messages.size(), std::size_t{1});
    QCOMPARE(W.Status(), QStringLiteral("Out of 11 errors, 0 match error code 43 and keyword "
                                        "\"two (words\""));
}

void PatternSearchTest::patternTooComplexChangesNothing() {
    // Declared before the window, the directory is destroyed after it, so the file's folder
    // outlives the window that loaded it.
    const QTemporaryDir Dir;
    QByteArray Log;
    // Record n has n letters "a" and then a "b": record 0 is "b", record 3 is "aaab", record 29
    // has 29 letters. The growing run makes the pattern below costlier from record to record.
    for (int Record = 0; Record < 30; ++Record)
        Log += ErrorsLine("2024-02-10 08:00:00", "17", "S", QByteArray(Record, 'a') + "b");
    const TWindowUnderTest W = MakeWindow();
    W.Load(WriteFile(Dir, "ERRORS.txt", Log));
    // Every description ends in "b", so this first search shows all 30 rows as the state to be
    // kept.
    W.Get<QLineEdit>("edtKeyword")->setText(QStringLiteral("b$"));
    W.Get<QCheckBox>("cbRegex")->setChecked(true);
    W.Click("btnShowDetail");
    QCOMPARE(RowCount(W.Get<QTableView>("grdDetail")), 30);
    const QString Status = W.Status();

    // The "b" at the end keeps $ from matching, so a backtracking matcher tries the ways to divide
    // the run of "a" between the two plus signs. A run of n letters has 2^(n-1) divisions: 4 for
    // "aaa", but 268435456 for 29 letters.
    W.Get<QLineEdit>("edtKeyword")->setText(QStringLiteral("(a+)+$"));
    W.Click("btnShowDetail");
    QCOMPARE(W.Seams->Messages.size(), std::size_t{1});
    QCOMPARE(W.Seams->Messages[0].Kind, TMessageKind::Warning);
    // The comparison stops before the record is named, so the test does not fix at which record
    // matching is given up. On failure the whole message is printed.
    QVERIFY2(W.Seams->Messages[0].Text.startsWith(
                 QStringLiteral("Pattern \"(a+)+$\" is too complex: matching it against record ")),
             qPrintable(W.Seams->Messages[0].Text));
    QCOMPARE(RowCount(W.Get<QTableView>("grdDetail")), 30);
    QCOMPARE(W.Status(), Status);
}

// The macro supplies main(), which creates the application object the widgets need before it runs
// the slots. The .moc file has to be included because a class with Q_OBJECT is defined in this
// source file.
QTEST_MAIN(PatternSearchTest)
#include "pattern_search_test.moc"
