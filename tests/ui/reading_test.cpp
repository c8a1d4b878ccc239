// SPDX-License-Identifier: GPL-3.0-or-later
// What makes the window easy to read and to work with from the keyboard: Tab goes round, cut
// cells show their text as a tooltip, numbers stand to the right, Ctrl+C copies rows, Enter in the
// path edit loads, and the dialogs open where the last file was.

#include "ui/grid_copy.h"
#include "window_test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolTip>

using namespace vok::test;
using vok::TMessageKind;

namespace {

const QStringList TopPanel = {"edtFile",  "btnBrowse",      "btnFolder",     "cbFollow",
                              "btnLoad",  "rbPastDays",     "sePastDays",    "deFrom",
                              "deTo",     "btnAnalyze",     "seTop",         "cbShowAll",
                              "cbNonRec", "cbHealthReport", "btnSaveReport", "pcMain"};

// The named control a focus widget belongs to (a date edit's inner line edit is the date edit,
// the page tabs are the page control).
QString OwnerName(QWidget* Focus) {
    for (QWidget* Each = Focus; Each; Each = Each->parentWidget())
        if (!Each->objectName().isEmpty() && !Each->objectName().startsWith(QLatin1String("qt_")))
            return Each->objectName();
    return QStringLiteral("nothing");
}

// The controls the focus visits from edtFile on, pressing Key Steps times.
QStringList FocusWalk(int Steps, Qt::Key Key) {
    QStringList Visited;
    for (int Step = 0; Step < Steps; ++Step) {
        QTest::keyClick(QApplication::focusWidget(), Key);
        Visited << OwnerName(QApplication::focusWidget());
    }
    return Visited;
}

// Shows the tooltip of the cell at Row, Column of Grid, as resting the mouse there does; returns
// its text, or nothing when no tooltip shows.
QString ToolTipOf(QTableView* Grid, int Row, int Column) {
    // The last tooltip goes at once (QToolTip::hideText() lets it fade out).
    for (QWidget* Window : QApplication::topLevelWidgets())
        if (Window->inherits("QTipLabel"))
            Window->hide();
    const QRect Cell = Grid->visualRect(Grid->model()->index(Row, Column));
    const QPoint Where = Cell.center();
    QHelpEvent Help(QEvent::ToolTip, Where, Grid->viewport()->mapToGlobal(Where));
    QCoreApplication::sendEvent(Grid->viewport(), &Help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

} // namespace

class ReadingTest : public QObject {
    Q_OBJECT
private slots:
    void tabGoesRoundFromEachPage_data();
    void tabGoesRoundFromEachPage();
    void tooltipsOnCutCellsOnly();
    void numbersStandRight();
    void copyGivesTheSelectedRowsAsTabSeparatedText();
    void copiedCellsKeepTheirColumns_data();
    void copiedCellsKeepTheirColumns();
    void enterInThePathEditLoads();
    void dialogsOpenWhereTheLastFileWas();
};

void ReadingTest::tabGoesRoundFromEachPage_data() {
    QTest::addColumn<int>("Page");
    QTest::addColumn<QStringList>("PageControls");
    QTest::newRow("Summary") << 0 << QStringList({"grdSummary"});
    QTest::newRow("Details") << 1
                             << QStringList(
                                    // "Match case" is off, and skipped, until "Regular
                                    // expression" is checked.
                                    {"edtCode", "edtKeyword", "cbRegex", "btnShowDetail",
                                     "grdDetail"});
}

void ReadingTest::tabGoesRoundFromEachPage() {
    QFETCH(int, Page);
    QFETCH(QStringList, PageControls);
    const TWindowUnderTest W = MakeWindow();
    QApplication::setActiveWindow(W.Window.get());
    QVERIFY(QTest::qWaitForWindowActive(W.Window.get()));
    W.Get<QTabWidget>("pcMain")->setCurrentIndex(Page);
    // The radio buttons are one stop, at the checked one; the arrow keys move inside the group.
    const QStringList Cycle = TopPanel + PageControls + QStringList({"edtFile"});

    W.Get<QWidget>("edtFile")->setFocus();
    const qsizetype Steps = Cycle.size() - 1;
    QCOMPARE(FocusWalk(static_cast<int>(Steps), Qt::Key_Tab), Cycle.mid(1));
    // And once more round: the cycle does not leave the window's controls.
    QCOMPARE(FocusWalk(static_cast<int>(Steps), Qt::Key_Tab), Cycle.mid(1));

    QStringList Backwards = Cycle;
    std::reverse(Backwards.begin(), Backwards.end());
    QCOMPARE(OwnerName(QApplication::focusWidget()), QStringLiteral("edtFile"));
    QCOMPARE(FocusWalk(static_cast<int>(Steps), Qt::Key_Backtab), Backwards.mid(1));

    // The arrow keys take the other radio button of the group.
    W.Get<QWidget>("rbPastDays")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QCOMPARE(OwnerName(QApplication::focusWidget()), QStringLiteral("rbRange"));
}

void ReadingTest::tooltipsOnCutCellsOnly() {
    const QTemporaryDir Dir;
    const QByteArray LongDescription = "Following error of axis 3 exceeded " + QByteArray(300, 'x');
    const QString Log =
        WriteFile(Dir, "ERRORS.txt",
                  ErrorsLine("2024-02-10 08:00:00", "17", "EtherCAT-Master", LongDescription) +
                      ErrorsLine("2024-02-11 08:00:00", "17", "EtherCAT-Master", LongDescription) +
                      ErrorsLine("2024-02-12 08:00:00", "5", "IO", "short"));
    const TWindowUnderTest W = MakeWindow();
    W.Load(Log);
    auto* Grid = W.Get<QTableView>("grdSummary");
    QCOMPARE(RowCount(Grid), 2);
    QCOMPARE(ToolTipOf(Grid, 0, 2), QStringLiteral("EtherCAT-Master"));
    QCOMPARE(ToolTipOf(Grid, 0, 3), QString::fromLatin1(LongDescription));
    QCOMPARE(ToolTipOf(Grid, 0, 0), QString());
    QCOMPARE(ToolTipOf(Grid, 1, 2), QString());
    QCOMPARE(ToolTipOf(Grid, 1, 3), QString());

    // Made wide enough, the source is no longer cut and has no tooltip.
    Grid->setColumnWidth(2, 400);
    QCOMPARE(ToolTipOf(Grid, 0, 2), QString());

    W.Click("btnShowDetail");
    auto* Details = W.Get<QTableView>("grdDetail");
    QTRY_VERIFY(Details->isVisible());
    QCOMPARE(ToolTipOf(Details, 0, 3), QStringLiteral("EtherCAT-Master"));
    QCOMPARE(ToolTipOf(Details, 2, 3), QString());
    // A date fits its column in the fonts of most systems; where it does not, it gets its
    // tooltip like any cut cell.
    const QModelIndex Date = Details->model()->index(0, 0);
    const QString DateText = Date.data().toString();
    const bool DateFits =
        Details->fontMetrics().horizontalAdvance(DateText) + 8 <= Details->columnWidth(0);
    QCOMPARE(ToolTipOf(Details, 0, 0), DateFits ? QString() : DateText);
}

void ReadingTest::numbersStandRight() {
    const QTemporaryDir Dir;
    const QString Log = WriteFile(Dir, "ERRORS.txt", TwelveCodesLog());
    const TWindowUnderTest W = MakeWindow();
    W.Load(Log);
    W.Click("btnShowDetail");
    const auto AlignmentOf = [](const QAbstractItemModel* Model, int Column) {
        const int Cell = Model->index(0, Column).data(Qt::TextAlignmentRole).toInt();
        const int Title = Model->headerData(Column, Qt::Horizontal, Qt::TextAlignmentRole).toInt();
        return Cell == Title ? Cell & Qt::AlignHorizontal_Mask : -1;
    };
    const QAbstractItemModel* Summary = W.Get<QTableView>("grdSummary")->model();
    QCOMPARE(AlignmentOf(Summary, 0), int(Qt::AlignRight));
    QCOMPARE(AlignmentOf(Summary, 1), int(Qt::AlignRight));
    QCOMPARE(AlignmentOf(Summary, 2), int(Qt::AlignLeft));
    QCOMPARE(AlignmentOf(Summary, 3), int(Qt::AlignLeft));
    const QAbstractItemModel* Detail = W.Get<QTableView>("grdDetail")->model();
    QCOMPARE(AlignmentOf(Detail, 0), int(Qt::AlignLeft));
    QCOMPARE(AlignmentOf(Detail, 2), int(Qt::AlignRight));
    QCOMPARE(AlignmentOf(Detail, 4), int(Qt::AlignLeft));
}

void ReadingTest::copyGivesTheSelectedRowsAsTabSeparatedText() {
    const QTemporaryDir Dir;
    const QString Log = WriteFile(Dir, "ERRORS.txt", TwelveCodesLog());
    const TWindowUnderTest W = MakeWindow();
    W.Load(Log);
    auto* Grid = W.Get<QTableView>("grdSummary");
    QApplication::clipboard()->setText(QStringLiteral("before"));
    Grid->setFocus();
    Grid->selectRow(1);
    QTest::keyClick(Grid, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("1001\t11\tS1001\tDescription of 1001\n"));

    W.Get<QLineEdit>("edtCode")->setText(QStringLiteral("42"));
    W.Click("btnShowDetail");
    auto* Details = W.Get<QTableView>("grdDetail");
    Details->setFocus();
    Details->selectRow(0);
    QTest::keyClick(Details, Qt::Key_C, Qt::ControlModifier);
    const QStringList Row = RowTexts(Details, 0);
    QCOMPARE(QApplication::clipboard()->text(), Row.join(u'\t') + u'\n');
    QCOMPARE(Row.at(2), QStringLiteral("42"));

    // Nothing selected: the clipboard keeps what it had.
    Details->clearSelection();
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    QTest::keyClick(Details, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("kept"));
}

void ReadingTest::copiedCellsKeepTheirColumns_data() {
    QTest::addColumn<QStringList>("Cells");
    QTest::addColumn<QString>("Text");
    QTest::newRow("plain") << QStringList({"17", "5", "S", "text"}) << "17\t5\tS\ttext\n";
    QTest::newRow("tab in a description")
        << QStringList({"17", "5", "S", "a\tb"}) << "17\t5\tS\t\"a\tb\"\n";
    QTest::newRow("quotes") << QStringList({"17", "5", "S", "say \"hi\""})
                            << "17\t5\tS\t\"say \"\"hi\"\"\"\n";
    QTest::newRow("empty cells") << QStringList({"", "", "", ""}) << "\t\t\t\n";
    QTest::newRow("non-ASCII") << QStringList({"1", "2", "Achse", "\u00dcberlast"})
                               << "1\t2\tAchse\t\u00dcberlast\n";
}

void ReadingTest::copiedCellsKeepTheirColumns() {
    QFETCH(QStringList, Cells);
    QFETCH(QString, Text);
    QStandardItemModel Model(3, 4);
    for (int Column = 0; Column < 4; ++Column) {
        Model.setItem(0, Column, new QStandardItem(QStringLiteral("first")));
        Model.setItem(1, Column, new QStandardItem(Cells.at(Column)));
        Model.setItem(2, Column, new QStandardItem(QStringLiteral("third")));
    }
    QCOMPARE(vok::RowsAsTabSeparatedText(Model, {1}), Text);
    QCOMPARE(vok::RowsAsTabSeparatedText(Model, {0, 1}),
             QStringLiteral("first\tfirst\tfirst\tfirst\n") + Text);
}

void ReadingTest::enterInThePathEditLoads() {
    const QTemporaryDir Dir;
    const QString Log = WriteFile(Dir, "ERRORS.txt", TwelveCodesLog());
    const TWindowUnderTest W = MakeWindow();
    auto* Path = W.Get<QLineEdit>("edtFile");
    Path->setText(QStringLiteral("  "));
    QTest::keyClick(Path, Qt::Key_Return);
    QCOMPARE(W.Seams->Messages.size(), std::size_t{1});
    QCOMPARE(W.Seams->Messages.front().Text, QStringLiteral("Select an ERRORS file first."));

    Path->setText(Log);
    QTest::keyClick(Path, Qt::Key_Enter);
    W.Settle();
    QCOMPARE(W.Seams->Loads, 1);
    QCOMPARE(RowCount(W.Get<QTableView>("grdSummary")), 12);
    QCOMPARE(Path->text(), Log);
    // Like the Load button, Enter reads the file again.
    QTest::keyClick(Path, Qt::Key_Return);
    W.Settle();
    QCOMPARE(W.Seams->Loads, 2);
    QCOMPARE(W.Seams->Messages.size(), std::size_t{1});
}

void ReadingTest::dialogsOpenWhereTheLastFileWas() {
    const QTemporaryDir Logs;
    const QTemporaryDir Reports;
    const QString Log = WriteFile(Logs, "ERRORS.txt", TwelveCodesLog());
    const TWindowUnderTest W = MakeWindow();
    W.Seams->OpenAnswer = Log;
    W.Click("btnBrowse");
    QCOMPARE(W.Seams->Loads, 1);

    // The path edit emptied: the open dialog still starts where the log was chosen.
    W.Get<QLineEdit>("edtFile")->clear();
    W.Seams->OpenAnswer.reset();
    W.Click("btnBrowse");
    QCOMPARE(W.Seams->OpenDialogs.back().Directory, Logs.path());
    W.Get<QLineEdit>("edtFile")->setText(Log);

    // The first report is proposed beside the log, the next one where the last report went.
    W.Seams->SaveAnswer = Reports.filePath(QStringLiteral("weekly.txt"));
    W.Click("btnSaveReport");
    QCOMPARE(W.Seams->SaveDialogs.size(), std::size_t{1});
    QCOMPARE(W.Seams->SaveDialogs.back().Directory, Logs.path());
    W.Click("btnSaveReport");
    QCOMPARE(W.Seams->SaveDialogs.back().Directory, Reports.path());
    QCOMPARE(W.Seams->SaveDialogs.back().FileName, QStringLiteral("VOK_Report.txt"));
    QVERIFY(W.Seams->Messages.empty());
}

QTEST_MAIN(ReadingTest)
#include "reading_test.moc"
