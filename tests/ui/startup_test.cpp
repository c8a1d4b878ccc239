// SPDX-License-Identifier: GPL-3.0-or-later
// The window as it opens: controls, defaults, limits, layout, focus order, the command line and
// the last grid column that fills the width.

#include "ui/date_edit.h"
#include "ui/status_line.h"
#include "window_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace vok::test;

namespace {

// Turns a control of one of the four handled kinds into its text, so one table can check buttons,
// labels and edits alike. Any other kind, or a null pointer, gives "<no text>" rather than an
// empty string. So a row that expects "", such as edtFile, cannot pass on a control of the wrong
// kind.
QString ControlText(QWidget* Control) {
    if (auto* Button = qobject_cast<QAbstractButton*>(Control))
        return Button->text();
    if (auto* Label = qobject_cast<QLabel*>(Control))
        return Label->text();
    if (auto* Edit = qobject_cast<QLineEdit*>(Control))
        return Edit->text();
    if (auto* Date = qobject_cast<vok::TDateEdit*>(Control))
        return Date->Text();
    return QStringLiteral("<no text>");
}

QStringList HeaderTitles(const QTableView* Grid) {
    QStringList Titles;
    const QAbstractItemModel* Model = Grid->model();
    for (int Column = 0; Column < Model->columnCount(); ++Column)
        Titles << Model->headerData(Column, Qt::Horizontal).toString();
    return Titles;
}

// Widths in column order, as strings, so that a test can compare them with a plain list. Callers
// cut off the last column with mid(), since its width follows the grid and not a constant.
QStringList ColumnWidths(const QTableView* Grid) {
    QStringList Widths;
    for (int Column = 0; Column < Grid->model()->columnCount(); ++Column)
        Widths << QString::number(Grid->columnWidth(Column));
    return Widths;
}

// The named control a focus widget belongs to (a date edit's inner line edit is the date edit).
QString OwnerName(QWidget* Focus, const QStringList& Names) {
    // The nearest named ancestor wins. pcMain is in the list of names too, but a focus on edtCode
    // inside it gives "edtCode", because the walk starts at the focus widget and stops at the
    // first match.
    for (QWidget* Each = Focus; Each; Each = Each->parentWidget())
        if (Names.contains(Each->objectName()))
            return Each->objectName();
    // No name matched: the class name, or "nothing" for a null focus, shows in the failed
    // comparison where the focus went.
    return Focus
               ? QStringLiteral("unnamed ") + QString::fromLatin1(Focus->metaObject()->className())
               : QStringLiteral("nothing");
}

} // namespace

// Qt Test runs each private slot as a test, and runs a slot once per row of the table that its
// namesake ending in _data fills. Each test makes its own window and the class has no fields, so
// no test depends on what another one left behind.
class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void controlTextsAtStart_data();
    void controlTextsAtStart();
    void stateAtStart();
    void limitsOfTheNumberEdits();
    void gridsAtStart();
    void windowSizeAndFixedControls_data();
    void windowSizeAndFixedControls();
    void rightHandControlsFollowTheRightEdge();
    void tabMovesFocusInLayoutOrder_data();
    void tabMovesFocusInLayoutOrder();
    void commandLineLoadSaysWhichFileItLoads();
    void noButtonIsTheDefault();
    void commandLineOpensOnlyWhatExists_data();
    void commandLineOpensOnlyWhatExists();
    void lastColumnFillsTheRestWithAFloor_data();
    void lastColumnFillsTheRestWithAFloor();
    void lastColumnFollowsTheWindowWidth();
    void detailsLastColumnFitsWhenItsPageIsShown();
};

void StartupTest::controlTextsAtStart_data() {
    QTest::addColumn<QString>("Name");
    QTest::addColumn<QString>("Text");
    // Pairs of control name and text at start. Both date edits start on the same fixed day, so the
    // test holds only while the window under test does not take its date from the machine's clock.
    const QList<QPair<const char*, const char*>> Expected = {
        {"lblFile", "ERRORS file:"},
        {"edtFile", ""},
        {"btnBrowse", "..."},
        {"btnFolder", "Folder..."},
        {"btnLoad", "Load"},
        {"rbPastDays", "Past"},
        {"lblDays", "days"},
        {"rbRange", "Date range:"},
        {"deFrom", "2024-03-01"},
        {"lblTo", "to"},
        {"deTo", "2024-03-01"},
        {"btnAnalyze", "Analyze"},
        {"lblTop", "Show top"},
        {"lblErrs", "errors"},
        {"cbShowAll", "Show all"},
        {"cbNonRec", "Non-recoverable only (code > 1000)"},
        {"btnSaveReport", "Save Report..."},
        {"lblCode", "Error code:"},
        {"edtCode", ""},
        {"lblKeyword", "Keyword:"},
        {"edtKeyword", ""},
        {"btnShowDetail", "Show Matches"},
    };
    // The control's name is also the row's tag, so a failure says which control differs.
    for (const auto& [Name, Text] : Expected)
        QTest::newRow(Name) << QString::fromLatin1(Name) << QString::fromLatin1(Text);
}

void StartupTest::controlTextsAtStart() {
    QFETCH(QString, Name);
    QFETCH(QString, Text);
    const TWindowUnderTest W = MakeWindow({}, false);
    // Looked up as a plain QWidget because the kind differs from row to row; ControlText finds out
    // which it is. The buffer behind qPrintable lives until the end of this statement, long enough
    // for the lookup.
    QCOMPARE(ControlText(W.Get<QWidget>(qPrintable(Name))), Text);
}

void StartupTest::stateAtStart() {
    const TWindowUnderTest W = MakeWindow();
    QCOMPARE(W.Window->objectName(), QStringLiteral("frmMain"));
    // The layout's caption is replaced when the window is created.
    QCOMPARE(W.Window->windowTitle(), QStringLiteral("VOK - Parse ERRORS Log v2.0"));
    QVERIFY(W.Get<QRadioButton>("rbPastDays")->isChecked());
    QVERIFY(!W.Get<QRadioButton>("rbRange")->isChecked());
    QCOMPARE(W.Get<QSpinBox>("sePastDays")->value(), 90);
    QCOMPARE(W.Get<QSpinBox>("seTop")->value(), 20);
    QVERIFY(!W.Get<QCheckBox>("cbShowAll")->isChecked());
    QVERIFY(!W.Get<QCheckBox>("cbNonRec")->isChecked());
    auto* Pages = W.Get<QTabWidget>("pcMain");
    QCOMPARE(Pages->count(), 4);
    QCOMPARE(Pages->tabText(0), QStringLiteral("Summary"));
    QCOMPARE(Pages->tabText(1), QStringLiteral("Details"));
    QCOMPARE(Pages->tabText(2), QStringLiteral("Trends"));
    QCOMPARE(Pages->tabText(3), QStringLiteral("Health"));
    // The report's health section is asked for, never there by default.
    QVERIFY(!W.Get<QCheckBox>("cbHealthReport")->isChecked());
    QCOMPARE(Pages->currentWidget(), W.Get<QWidget>("tsSummary"));
    // Other tests reach the Details page by setting index 1, so the order of the pages matters
    // beyond the captions.
    QCOMPARE(Pages->widget(1), W.Get<QWidget>("tsDetails"));
    QCOMPARE(W.Status(), QStringLiteral("Select an ERRORS file and click Load."));
    // A window opened without arguments neither reports anything nor starts a load.
    QVERIFY(W.Seams->Messages.empty());
    QCOMPARE(W.Seams->Loads, 0);
    QVERIFY(W.Window->acceptDrops());
}

void StartupTest::limitsOfTheNumberEdits() {
    const TWindowUnderTest W = MakeWindow({}, false);
    auto* PastDays = W.Get<QSpinBox>("sePastDays");
    QCOMPARE(PastDays->minimum(), 1);
    QCOMPARE(PastDays->maximum(), 36500);
    auto* Top = W.Get<QSpinBox>("seTop");
    QCOMPARE(Top->minimum(), 1);
    QCOMPARE(Top->maximum(), 10000);
    // Typed text outside the limits or not a number leaves the value in force.
    PastDays->findChild<QLineEdit*>()->selectAll();
    // The key goes to the spin box, which hands it to its inner line edit. A letter is refused
    // there, so the selected 90 stays.
    QTest::keyClicks(PastDays, QStringLiteral("x"));
    QCOMPARE(PastDays->value(), 90);
    // Selected again so that the digits replace the 90 instead of being added to it.
    PastDays->findChild<QLineEdit*>()->selectAll();
    QTest::keyClicks(PastDays, QStringLiteral("99999"));
    // The keys arrive one by one: 9, 99, 999 and 9999 are within the limits, and only the fifth
    // digit would make 99999, above 36500. The test asks that the limit holds, not which digits
    // were kept.
    QVERIFY(PastDays->value() <= 36500);
}

void StartupTest::gridsAtStart() {
    const TWindowUnderTest W = MakeWindow({}, false);
    auto* Summary = W.Get<QTableView>("grdSummary");
    auto* Detail = W.Get<QTableView>("grdDetail");
    QCOMPARE(HeaderTitles(Summary), QStringList({"Err#", "Freq.", "Source", "Error Description"}));
    QCOMPARE(HeaderTitles(Detail),
             QStringList({"Date", "Time", "Err#", "Source", "Error Description"}));
    // These widths add up to 70 + 70 + 60 = 200, the constant that the tests of the summary's last
    // column count with. A change here has to be carried over there.
    QCOMPARE(ColumnWidths(Summary).mid(0, 3), QStringList({"70", "70", "60"}));
    // Here the sum is 90 + 100 + 60 + 60 = 310, used in the same way for the Details grid.
    QCOMPARE(ColumnWidths(Detail).mid(0, 4), QStringList({"90", "100", "60", "60"}));
    for (const QTableView* Grid : {Summary, Detail}) {
        QCOMPARE(RowCount(Grid), 0);
        QVERIFY(!Grid->verticalHeader()->isVisible());
        // isHidden() is true only for a widget hidden on purpose. isVisible() would be false for
        // the Details grid's header anyway, since its page is not the current one at the start.
        QVERIFY(!Grid->horizontalHeader()->isHidden());
        QCOMPARE(Grid->selectionBehavior(), QAbstractItemView::SelectRows);
        // Several summary rows can be chosen, for the Trends chart.
        QCOMPARE(Grid->selectionMode(), Grid == Summary ? QAbstractItemView::ExtendedSelection
                                                        : QAbstractItemView::SingleSelection);
        QCOMPARE(Grid->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(Grid->showGrid());
        QVERIFY(!Grid->horizontalHeader()->sectionsMovable());
        QCOMPARE(Grid->horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    }
}

void StartupTest::windowSizeAndFixedControls_data() {
    QTest::addColumn<QString>("Name");
    QTest::addColumn<int>("Width"); // 0: not fixed
    QTest::addColumn<int>("Height");
    // The heights of the parts fill the window: 108 for pnlTop, 489 for pcMain and 23 for sbMain
    // make 620. Changing one of them changes another row too.
    QTest::newRow("frmMain") << "frmMain" << 960 << 620;
    QTest::newRow("pnlTop") << "pnlTop" << 960 << 108;
    QTest::newRow("edtFile") << "edtFile" << 0 << 23;
    QTest::newRow("btnBrowse") << "btnBrowse" << 34 << 23;
    QTest::newRow("btnFolder") << "btnFolder" << 70 << 23;
    QTest::newRow("btnLoad") << "btnLoad" << 70 << 23;
    QTest::newRow("sePastDays") << "sePastDays" << 62 << 23;
    QTest::newRow("deFrom") << "deFrom" << 108 << 23;
    QTest::newRow("deTo") << "deTo" << 108 << 23;
    QTest::newRow("btnAnalyze") << "btnAnalyze" << 100 << 26;
    QTest::newRow("seTop") << "seTop" << 56 << 23;
    QTest::newRow("btnSaveReport") << "btnSaveReport" << 100 << 26;
    QTest::newRow("pcMain") << "pcMain" << 960 << 489;
    QTest::newRow("sbMain") << "sbMain" << 960 << 23;
}

void StartupTest::windowSizeAndFixedControls() {
    QFETCH(QString, Name);
    QFETCH(int, Width);
    QFETCH(int, Height);
    const TWindowUnderTest W = MakeWindow();
    QCOMPARE(W.Window->minimumSize(), QSize(760, 400));
    // frmMain is the window itself, so it is taken directly and not looked up by name. The cast
    // gives both branches the same pointer type.
    QWidget* Control = Name == QLatin1String("frmMain") ? static_cast<QWidget*>(W.Window.get())
                                                        : W.Get<QWidget>(qPrintable(Name));
    if (Width != 0)
        QCOMPARE(Control->width(), Width);
    QCOMPARE(Control->height(), Height);
}

void StartupTest::rightHandControlsFollowTheRightEdge() {
    const TWindowUnderTest W = MakeWindow();
    const QStringList Right = {"btnBrowse", "btnFolder", "btnLoad", "btnAnalyze", "btnSaveReport"};
    const QStringList Left = {"lblFile", "rbPastDays", "sePastDays", "rbRange", "deFrom",
                              "deTo",    "seTop",      "cbShowAll",  "cbNonRec"};
    // Geometry is relative to the parent widget. The lists before and after the resize are in the
    // order of the names, so they can be compared index by index.
    auto Places = [&](const QStringList& Names) {
        QList<QRect> Rects;
        for (const QString& Name : Names)
            Rects << W.Get<QWidget>(qPrintable(Name))->geometry();
        return Rects;
    };
    const QList<QRect> RightBefore = Places(Right);
    const QList<QRect> LeftBefore = Places(Left);
    const int PathWidth = W.Get<QWidget>("edtFile")->width();
    // QRect::right() is the last pixel inside the rectangle, one less than left plus width. A
    // margin of 8 in a width of 960 therefore puts it at 951.
    QCOMPARE(W.Get<QWidget>("btnLoad")->geometry().right(), 960 - 8 - 1);

    W.Window->resize(1060, 620);
    // Waits until the new width has reached the pages, so that the positions read below are those
    // after the resize.
    QTRY_COMPARE(W.Get<QWidget>("pcMain")->width(), 1060);
    // The path edit takes up all of the 100 added pixels; that is why the buttons to its right
    // move by 100 and keep their size.
    QCOMPARE(W.Get<QWidget>("edtFile")->width(), PathWidth + 100);
    const QList<QRect> RightAfter = Places(Right);
    for (qsizetype Index = 0; Index < Right.size(); ++Index)
        QCOMPARE(RightAfter[Index], RightBefore[Index].translated(100, 0));
#ifdef Q_OS_WIN
    QEXPECT_FAIL("",
                 "with the Windows style the Top spin box moves 8 pixels when the window widens",
                 Continue);
#endif
    QCOMPARE(Places(Left), LeftBefore);
}

void StartupTest::tabMovesFocusInLayoutOrder_data() {
    QTest::addColumn<bool>("DateRange"); // "Date range" chosen rather than "Past"
    QTest::newRow("past days chosen") << false;
    QTest::newRow("date range chosen") << true;
}

void StartupTest::tabMovesFocusInLayoutOrder() {
    QFETCH(bool, DateRange);
    const TWindowUnderTest W = MakeWindow();
    W.Get<QRadioButton>(DateRange ? "rbRange" : "rbPastDays")->setChecked(true);
    QApplication::setActiveWindow(W.Window.get());
    // Without an active window no widget has the focus, and the key clicks below would have no
    // target.
    QVERIFY(QTest::qWaitForWindowActive(W.Window.get()));
    // Show the Details page, so that its controls can take the focus. "Match case" is disabled
    // until "Regular expression" is checked.
    W.Get<QTabWidget>("pcMain")->setCurrentIndex(1);
    const QStringList Names = {
        "edtFile",    "btnBrowse", "btnFolder",      "cbFollow",      "btnLoad",    "rbPastDays",
        "sePastDays", "rbRange",   "deFrom",         "deTo",          "btnAnalyze", "seTop",
        "cbShowAll",  "cbNonRec",  "cbHealthReport", "btnSaveReport", "pcMain",     "edtCode",
        "edtKeyword", "cbRegex",   "btnShowDetail",  "grdDetail"};
    W.Get<QWidget>("edtFile")->setFocus();
    QStringList Visited;
    // There are 22 names and 21 steps, because one of the two radio buttons is passed over. Each
    // stop is noted before Tab is pressed, so the list starts with edtFile and ends with
    // grdDetail.
    for (qsizetype Step = 0; Step + 1 < Names.size(); ++Step) {
        Visited << OwnerName(QApplication::focusWidget(), Names);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // Tab stops at the checked radio button of a group only; the arrow keys move within it.
    QStringList Expected = Names;
    // Only the unchecked radio button drops out. The spin box and both date edits stay expected in
    // either row, so they must accept the focus whichever choice is made.
    Expected.removeAll(QString::fromLatin1(DateRange ? "rbPastDays" : "rbRange"));
    QCOMPARE(Visited, Expected);
}

void StartupTest::noButtonIsTheDefault() {
    const TWindowUnderTest W = MakeWindow({}, false);
    const QList<QPushButton*> Buttons = W.Window->findChildren<QPushButton*>();
    // The six of the layout, the Cancel of a running load and the "Save Chart..." of the Trends
    // and Health pages.
    QCOMPARE(Buttons.size(), 9);
    for (const QPushButton* Button : Buttons) {
        QVERIFY2(!Button->isDefault(), qPrintable(Button->objectName()));
        // Checked as well as isDefault(), because in a dialog an auto-default button becomes the
        // default one as soon as it takes the focus.
        QVERIFY2(!Button->autoDefault(), qPrintable(Button->objectName()));
    }
}

void StartupTest::commandLineOpensOnlyWhatExists_data() {
    // FILE and FILE2: logs that exist, in the folder DIR, which holds no other log.
    QTest::addColumn<QStringList>("Arguments");
    QTest::addColumn<QString>("Opened"); // "": nothing; FILE: that file alone; else the set's name
    QTest::newRow("none") << QStringList() << QString();
    QTest::newRow("existing file") << QStringList({"FILE"}) << "FILE";
    // One missing argument, here "x", means that only the first argument counts: the folder, which
    // would have given a set of two, is ignored.
    QTest::newRow("existing file, more arguments, one missing")
        << QStringList({"FILE", "DIR", "x"}) << "FILE";
    QTest::newRow("folder") << QStringList({"DIR"}) << "2 files in DIR";
    QTest::newRow("two files") << QStringList({"FILE", "FILE2"}) << "2 files in DIR";
    // The folder already holds the file named beside it, and the set still counts 2 files, not 3.
    QTest::newRow("a file and its folder") << QStringList({"FILE", "DIR"}) << "2 files in DIR";
    QTest::newRow("missing file") << QStringList({"DIR/missing.txt"}) << QString();
    // The first argument decides when one is missing, so the existing file behind it is not opened
    // in its place.
    QTest::newRow("only a later argument exists")
        << QStringList({"DIR/missing.txt", "FILE"}) << QString();
}

void StartupTest::commandLineOpensOnlyWhatExists() {
    QFETCH(QStringList, Arguments);
    QFETCH(QString, Opened);
    const QTemporaryDir Dir;
    const QString Log = WriteFile(Dir, "ERRORS.txt", ErrorsLine("2024-02-20 10:00:00", "17"));
    const QString Log2 = WriteFile(Dir, "ERRORS2.txt", ErrorsLine("2024-02-21 10:00:00", "18"));
    const auto Named = [&](QString Text) {
        // FILE2 has to be replaced before FILE, or it would become the first log's path with a "2"
        // behind it. The match is case-sensitive, so the word "files" in "2 files in DIR" stays as
        // it is.
        return Text.replace("FILE2", Log2)
            .replace("FILE", Log)
            .replace("DIR", QDir::toNativeSeparators(Dir.path()));
    };
    std::vector<std::string> Given;
    for (const QString& Argument : Arguments)
        Given.push_back(Named(Argument).toStdString());

    const TWindowUnderTest W = MakeWindow(Given);
    // Holds for every row: a missing argument is passed over without a message.
    QVERIFY(W.Seams->Messages.empty());
    if (Opened.isEmpty()) {
        QCOMPARE(W.Get<QLineEdit>("edtFile")->text(), QString());
        QCOMPARE(W.Seams->Loads, 0);
        QCOMPARE(W.Status(), QStringLiteral("Select an ERRORS file and click Load."));
    } else if (Opened == "FILE") {
        QCOMPARE(W.Get<QLineEdit>("edtFile")->text(), Log);
        QCOMPARE(W.Seams->Loads, 1);
        QCOMPARE(RowCount(W.Get<QTableView>("grdSummary")), 1);
        // The limit is 20, but the status names the one code there is. Its dates are those of the
        // records, not the 90 days of the chosen period.
        QCOMPARE(W.Status(), QStringLiteral("Num of errors: 1   Unique errors: 1   Showing top 1 "
                                            "from 2024-02-20 to 2024-02-20"));
    } else {
        // Opened as the Folder... button or a drop of them opens a set: both logs as one.
        QCOMPARE(W.Get<QLineEdit>("edtFile")->text(), Named(Opened));
        // Each log holds a different code, so seeing both proves that both files were read.
        QCOMPARE(ColumnTexts(W.Get<QTableView>("grdSummary"), 0), QStringList({"17", "18"}));
        QCOMPARE(W.Status(), QStringLiteral("Num of errors: 2   Unique errors: 2   Showing top 2 "
                                            "from 2024-02-20 to 2024-02-21"));
    }
}

void StartupTest::commandLineLoadSaysWhichFileItLoads() {
    const QTemporaryDir Dir;
    const QString Log = WriteFile(Dir, "ERRORS.txt", ErrorsLine("2024-02-20 10:00:00", "17"));
    const TWindowUnderTest W = MakeWindow({Log.toStdString()}, false);
    // The spy has to be in place before the load sets its first text. The test relies on the
    // window being returned that early; otherwise the first text caught would be a later one.
    QSignalSpy Texts(W.Get<vok::TStatusLine>("sbMain"), &vok::TStatusLine::textChanged);
    QTRY_VERIFY(W.Status().startsWith(QLatin1String("Num of errors: 1 ")));
    // At least the loading text and the result; this also makes sure that there is a first entry
    // to read.
    QVERIFY(Texts.size() >= 2);
    // While it reads, the window says so, not "Select an ERRORS file".
    QCOMPARE(Texts.front().front().toString(), "Loading " + Log + "...");
}

void StartupTest::lastColumnFillsTheRestWithAFloor_data() {
    QTest::addColumn<int>("Rest"); // client width less the columns before the last
    QTest::addColumn<int>("LastColumn");
    // The last column is the larger of the rest and 200, less 2. So 199, 200 and 50 all give 198,
    // 201 gives 199 and 640 gives 638.
    QTest::newRow("199") << 199 << 198;
    QTest::newRow("200") << 200 << 198;
    QTest::newRow("201") << 201 << 199;
    QTest::newRow("50") << 50 << 198;
    QTest::newRow("640") << 640 << 638;
}

void StartupTest::lastColumnFillsTheRestWithAFloor() {
    QFETCH(int, Rest);
    QFETCH(int, LastColumn);
    const TWindowUnderTest W = MakeWindow();
    auto* Grid = W.Get<QTableView>("grdSummary");
    // What the grid needs around its viewport, such as its frame. Adding it to the wanted width
    // gives a viewport of exactly 200 + Rest, which is checked before the column is.
    const int Border = Grid->width() - Grid->viewport()->width();
    Grid->resize(Border + 70 + 70 + 60 + Rest, Grid->height());
    QCOMPARE(Grid->viewport()->width(), 200 + Rest);
    // Compared at once, without waiting, so the column has to be fitted while the grid handles its
    // resize.
    QCOMPARE(Grid->columnWidth(3), LastColumn);
}

void StartupTest::lastColumnFollowsTheWindowWidth() {
    const TWindowUnderTest W = MakeWindow();
    auto* Grid = W.Get<QTableView>("grdSummary");
    QCOMPARE(Grid->columnWidth(3), Grid->viewport()->width() - 200 - 2);
    const int Before = Grid->columnWidth(3);
    W.Window->resize(1100, 620);
    // 1100 is 140 wider than the 960 at the start, and the last column takes all of it.
    QTRY_COMPARE(Grid->columnWidth(3), Before + 140);
    W.Window->resize(760, 400);
    // Before is still the width at 960, and 760 is 200 less. That is the window's minimum width,
    // so the column shrinks with the window here and is not held by the floor.
    QTRY_COMPARE(Grid->columnWidth(3), Before - 200);
}

void StartupTest::detailsLastColumnFitsWhenItsPageIsShown() {
    const TWindowUnderTest W = MakeWindow();
    auto* Grid = W.Get<QTableView>("grdDetail");
    W.Get<QTabWidget>("pcMain")->setCurrentIndex(1);
    // The grid's page was not shown until now, so its layout may still be pending; the check waits
    // for it.
    QTRY_COMPARE(Grid->columnWidth(4), Grid->viewport()->width() - 310 - 2);
    // Above the floor of 198, so the match above comes from filling the width and not from the
    // minimum.
    QVERIFY(Grid->columnWidth(4) > 198);
    QCOMPARE(W.Get<QWidget>("pnlDetailTop")->height(), 38);
    QCOMPARE(W.Get<QWidget>("edtCode")->size(), QSize(90, 23));
    QCOMPARE(W.Get<QWidget>("edtKeyword")->size(), QSize(220, 23));
    QCOMPARE(W.Get<QWidget>("btnShowDetail")->size(), QSize(120, 25));
}

// Supplies main() with the application object and runs the slots. The moc file has to be included
// after it because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(StartupTest)
#include "startup_test.moc"
