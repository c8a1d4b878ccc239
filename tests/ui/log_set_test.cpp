// SPDX-License-Identifier: GPL-3.0-or-later
// Several logs loaded as one: a folder of machines, files chosen together, files dropped; the
// answers over them against one file holding every record in time order.

#include "query/calendar.h"
#include "query/log_set.h"
#include "query/set_records.h"
#include "window_test_support.h"

#include "log/day_number.h"

#include "ui/date_edit.h"

#include <QCheckBox>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using namespace vok::test;

namespace {

// One record of the fleet: the file of the set it is in, below the set's folder.
struct TFleetRecord {
    QString File;
    QByteArray DateTime;
    QByteArray Code;
    QByteArray Source;
};

// Two machines: M1 rotated once (ERRORS.log.1 holds its older records), M2 one file. Code 17 is
// seen by both, 5 by M1 only (in both of its files), 42 and 8 by M2 only. The files' records
// interleave in time.
std::vector<TFleetRecord> Fleet() {
    return {
        {"M1/ERRORS.log.1", "2024-02-01 08:00:00", "17", "A"},
        {"M2/ERRORS.log", "2024-02-01 09:00:00", "42", "B"},
        {"M1/ERRORS.log.1", "2024-02-02 08:00:00", "5", "A"},
        {"M2/ERRORS.log", "2024-02-03 08:00:00", "17", "B"},
        {"M1/ERRORS.log.1", "2024-02-04 08:00:00", "5", "A"},
        {"M2/ERRORS.log", "2024-02-05 08:00:00", "42", "B"},
        {"M1/ERRORS.log", "2024-02-10 08:00:00", "17", "A"},
        {"M2/ERRORS.log", "2024-02-11 08:00:00", "8", "B"},
        {"M1/ERRORS.log", "2024-02-12 08:00:00", "5", "A2"},
        {"M2/ERRORS.log", "2024-02-13 08:00:00", "17", "B2"},
        {"M1/ERRORS.log", "2024-02-14 08:00:00", "17", "A3"},
        {"M2/ERRORS.log", "2024-02-15 08:00:00", "42", "B3"},
        {"M1/ERRORS.log", "2024-02-16 08:00:00", "5", "A4"},
    };
}

QByteArray LineOf(const TFleetRecord& Record) {
    return ErrorsLine(Record.DateTime, Record.Code, Record.Source, "Description of " + Record.Code);
}

// Writes the fleet's files under Dir; returns the path of one file holding every record in
// time order, beside them.
QString WriteFleet(const QTemporaryDir& Dir, const QTemporaryDir& Single) {
    std::map<QString, QByteArray> Files;
    QByteArray All;
    for (const TFleetRecord& Record : Fleet()) {
        Files[Record.File] += LineOf(Record);
        All += LineOf(Record);
    }
    for (const auto& [Name, Bytes] : Files) {
        QDir(Dir.path()).mkpath(QFileInfo(Dir.filePath(Name)).path());
        WriteFile(Dir, Name, Bytes);
    }
    return WriteFile(Single, "ERRORS.log", All);
}

// The column of a grid titled Title, or -1.
int ColumnTitled(const QAbstractItemView* Grid, const QString& Title) {
    const QAbstractItemModel* Model = Grid->model();
    for (int Column = 0; Column < Model->columnCount(); ++Column)
        if (Model->headerData(Column, Qt::Horizontal).toString() == Title)
            return Column;
    return -1;
}

// The cells of the columns titled Titles, row by row.
QList<QStringList> CellsTitled(const QAbstractItemView* Grid, const QStringList& Titles) {
    QList<QStringList> Rows(RowCount(Grid));
    for (const QString& Title : Titles) {
        const int Column = ColumnTitled(Grid, Title);
        if (Column < 0)
            qFatal("no column %s", qPrintable(Title));
        const QStringList Texts = ColumnTexts(Grid, Column);
        for (qsizetype Row = 0; Row < Texts.size(); ++Row)
            Rows[Row] << Texts[Row];
    }
    return Rows;
}

// A path as the window shows it, with the system's separators.
QString Native(const std::filesystem::path& Path) {
    return QString::fromStdString(vok::TextOfPath(std::filesystem::path(Path).make_preferred()));
}

std::filesystem::path PathOf(const QString& Text) {
    return vok::PathOfText(Text.toStdString());
}

void OpenFolder(const TWindowUnderTest& W, const QString& Folder) {
    W.Seams->FolderAnswer = Folder;
    W.Click("btnFolder");
}

void Drop(QWidget* Window, const QList<QUrl>& Urls) {
    QMimeData Data;
    Data.setUrls(Urls);
    const QPoint Where(Window->width() / 2, Window->height() / 2);
    QDragEnterEvent Enter(Where, Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Window, &Enter);
    QDropEvent Dropped(QPointF(Where), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Window, &Dropped);
}

// A machine's log of about Megabytes MB, dated 2024-02-01 to 2024-02-28.
QByteArray BigLog(int Megabytes, const QByteArray& Code) {
    QByteArray Log;
    Log.reserve(Megabytes * 1024 * 1024 + 1024);
    for (int Record = 0; Log.size() < Megabytes * 1024 * 1024; ++Record) {
        const QByteArray Date = QStringLiteral("2024-02-%1 10:%2:00")
                                    .arg(1 + Record % 28, 2, 10, QLatin1Char('0'))
                                    .arg(Record % 60, 2, 10, QLatin1Char('0'))
                                    .toLatin1();
        Log += ErrorsLine(Date, Code, "Axis", "Following error " + QByteArray(60, 'x'));
    }
    return Log;
}

// Chooses the rows of the Summary grid at Rows, and only them.
void ChooseSummaryRows(const TWindowUnderTest& W, const QList<int>& Rows) {
    auto* Grid = W.Get<QTableView>("grdSummary");
    Grid->clearSelection();
    for (const int Row : Rows)
        Grid->selectionModel()->select(Grid->model()->index(Row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    W.Settle();
}

// What `vok summary --by machine` says of Code over Folder in From..To: "machine count" rows.
QStringList CommandLineMachines(const QString& Folder, const QString& From, const QString& To,
                                const QString& Code) {
    QProcess Vok;
    Vok.start(QStringLiteral(VOK_CLI_PATH),
              {"summary", Folder, "--from", From, "--to", To, "--all", "--by", "machine"});
    if (!Vok.waitForFinished(30000) || Vok.exitCode() != 0)
        qFatal("vok summary --by machine failed: %s", Vok.readAllStandardError().constData());
    QStringList Rows;
    for (const QByteArray& Line : Vok.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> Cells = Line.trimmed().split('\t');
        if (Cells.size() >= 3 && Cells[0] == Code.toUtf8())
            Rows << QString::fromUtf8(Cells[1] + ' ' + Cells[2]);
    }
    return Rows;
}

const QStringList MachineTitles = {"Machine", "Count", "First seen", "Last seen"};
const QStringList SummaryTitles = {"Err#", "Freq.", "Source", "Error Description"};
const QStringList RecordTitles = {"Date", "Time", "Err#", "Source", "Error Description"};

} // namespace

class LogSetTest : public QObject {
    Q_OBJECT
private slots:
    void folderRanksAsOneFileInTimeOrder();
    void machinesColumnCountsTheMachinesOfEachCode();
    void oneMachineGetsNoMachinesColumn();
    void chosenCodeListsItsMachines_data();
    void chosenCodeListsItsMachines();
    void noMachinesListedForOneFileOrOneMachine();
    void detailRowsCarryFileAndMachine();
    void reportOfASetIsTheReportOfOneFile();
    void severalFilesChosenOrDroppedLoadAsASet();
    void badFileIsNamedAndThePreviousLoadStays_data();
    void badFileIsNamedAndThePreviousLoadStays();
    void followTakesASet();
    void setLoadShowsItsProgress();
    void cancelledSetLoadKeepsTheEarlierFile();
};

void LogSetTest::folderRanksAsOneFileInTimeOrder() {
    const QTemporaryDir Dir, Single;
    const QString All = WriteFleet(Dir, Single);
    const TWindowUnderTest One = MakeWindow();
    One.Load(All);
    const TWindowUnderTest W = MakeWindow();
    OpenFolder(W, QDir::toNativeSeparators(Dir.path()));

    QVERIFY(W.Seams->Messages.empty());
    QCOMPARE(W.Get<QLineEdit>("edtFile")->text(), "3 files in " + Native(PathOf(Dir.path())));
    const auto* Grid = W.Get<QTableView>("grdSummary");
    const auto* OneGrid = One.Get<QTableView>("grdSummary");
    QCOMPARE(RowCount(Grid), 4);
    QCOMPARE(CellsTitled(Grid, SummaryTitles), CellsTitled(OneGrid, SummaryTitles));
    // The counts and dates of the status are the single file's; only the name differs.
    const QString Counts = One.Status().section(QStringLiteral(" from "), 0, 0);
    QVERIFY2(W.Status().startsWith(Counts), qPrintable(W.Status()));
    QCOMPARE(W.Status(), One.Status());

    // The Trends page's context of every code, and its words, are the file's.
    const auto* Context = W.Get<QTableView>("grdContext");
    QCOMPARE(RowCount(Context), 4);
    for (int Row = 0; Row < RowCount(Context); ++Row)
        QCOMPARE(RowTexts(Context, Row), RowTexts(One.Get<QTableView>("grdContext"), Row));
    QCOMPARE(W.Get<QLabel>("lblTrend")->text(), One.Get<QLabel>("lblTrend")->text());

    // Searched over the set as over the file: the same rows, in time order.
    for (const TWindowUnderTest* Each : {&One, &W}) {
        Each->Get<QLineEdit>("edtCode")->setText(QStringLiteral("17"));
        Each->Click("btnShowDetail");
    }
    const auto* Details = W.Get<QTableView>("grdDetail");
    QCOMPARE(RowCount(Details), 5);
    QCOMPARE(CellsTitled(Details, RecordTitles),
             CellsTitled(One.Get<QTableView>("grdDetail"), RecordTitles));
    QCOMPARE(W.Status(), One.Status());
}

void LogSetTest::machinesColumnCountsTheMachinesOfEachCode() {
    const QTemporaryDir Dir, Single;
    WriteFleet(Dir, Single);
    const TWindowUnderTest W = MakeWindow();
    OpenFolder(W, Dir.path());
    const auto* Grid = W.Get<QTableView>("grdSummary");
    // After the count, before the source.
    QCOMPARE(ColumnTitled(Grid, "Machines"), ColumnTitled(Grid, "Freq.") + 1);
    std::map<QString, QString> Machines;
    for (const QStringList& Row : CellsTitled(Grid, {"Err#", "Machines"}))
        Machines[Row[0]] = Row[1];
    const std::map<QString, QString> Expected = {{"17", "2"}, {"5", "1"}, {"42", "1"}, {"8", "1"}};
    QCOMPARE(Machines, Expected);

    // A period that leaves out what M2 wrote of code 17 (the 3rd and the 13th) counts one
    // machine for it.
    W.Get<vok::TDateEdit>("deFrom")->SetDate({2024, 2, 4});
    W.Get<vok::TDateEdit>("deTo")->SetDate({2024, 2, 12});
    QVERIFY(W.Get<QRadioButton>("rbRange")->isChecked());
    W.Click("btnAnalyze");
    Machines.clear();
    for (const QStringList& Row : CellsTitled(Grid, {"Err#", "Machines"}))
        Machines[Row[0]] = Row[1];
    const std::map<QString, QString> InPeriod = {{"17", "1"}, {"5", "1"}, {"42", "1"}, {"8", "1"}};
    QCOMPARE(Machines, InPeriod);
}

void LogSetTest::oneMachineGetsNoMachinesColumn() {
    // The rotations of one log side by side: one machine, the columns of one file.
    const QTemporaryDir Dir;
    WriteFile(Dir, "ERRORS.log.1", ErrorsLine("2024-02-01 08:00:00", "17"));
    WriteFile(Dir, "ERRORS.log", ErrorsLine("2024-02-02 08:00:00", "17"));
    const TWindowUnderTest W = MakeWindow();
    // Named with a separator at its end, as one may type it.
    OpenFolder(W, QDir::toNativeSeparators(Dir.path() + '/'));
    QVERIFY(W.Seams->Messages.empty());
    QCOMPARE(W.Get<QLineEdit>("edtFile")->text(), "2 files in " + Native(PathOf(Dir.path())));
    const auto* Grid = W.Get<QTableView>("grdSummary");
    QCOMPARE(ColumnTitled(Grid, "Machines"), -1);
    QCOMPARE(RowTexts(Grid, 0), QStringList({"17", "2", "SRC", "text"}));
}

void LogSetTest::chosenCodeListsItsMachines_data() {
    QTest::addColumn<QString>("From");
    QTest::addColumn<QString>("To");
    QTest::addColumn<QStringList>("Of17"); // the rows of code 17, as the fleet was written
    QTest::newRow("every record") << "2024-02-01"
                                  << "2024-02-16"
                                  << QStringList{"M1 3 2024-02-01 2024-02-14",
                                                 "M2 2 2024-02-03 2024-02-13"};
    // Without M2's records of 17 (the 3rd and the 13th), nor M1's first one.
    QTest::newRow("a period within") << "2024-02-04"
                                     << "2024-02-12" << QStringList{"M1 1 2024-02-10 2024-02-10"};
}

void LogSetTest::chosenCodeListsItsMachines() {
    QFETCH(QString, From);
    QFETCH(QString, To);
    QFETCH(QStringList, Of17);
    const QTemporaryDir Dir, Single;
    WriteFleet(Dir, Single);
    const TWindowUnderTest W = MakeWindow();
    OpenFolder(W, QDir::toNativeSeparators(Dir.path()));
    // The whole fleet's days are those the load put in the date edits already.
    W.Get<QRadioButton>("rbRange")->setChecked(true);
    W.Get<vok::TDateEdit>("deFrom")->Editor()->setText(From);
    W.Get<vok::TDateEdit>("deTo")->Editor()->setText(To);
    W.Click("btnAnalyze");
    QVERIFY(W.Seams->Messages.empty());
    const auto* Grid = W.Get<QTableView>("grdSummary");
    const auto* Breakdown = W.Get<QTableView>("grdMachines");
    // Nothing chosen yet.
    QVERIFY(!Breakdown->isVisible());

    // The same set, loaded and counted by the query the window asks.
    vok::TLogSetOptions Options;
    Options.Paths = {vok::TextOfPath(PathOf(Dir.path()))};
    vok::TLogSet Set;
    QVERIFY(!vok::BuildLogSet(Options, Set));
    vok::TLoadedSet Loaded;
    QVERIFY(!vok::LoadLogSet(Set, {}, Loaded));
    const vok::TDateRange Range{vok::DateTextToDayNumber(From.toStdString()),
                                vok::DateTextToDayNumber(To.toStdString())};
    const std::vector<std::vector<vok::TMachineCount>> Machines =
        vok::MachineCountsOfGroups(Loaded.Errors, Loaded.FileOf, Set, Range);

    const QStringList Codes = ColumnTexts(Grid, ColumnTitled(Grid, "Err#"));
    QVERIFY(Codes.size() >= 3);
    for (int Row = 0; Row < Codes.size(); ++Row) {
        ChooseSummaryRows(W, {Row});
        QVERIFY2(Breakdown->isVisible(), qPrintable(Codes[Row]));
        const std::optional<std::uint32_t> Group =
            Loaded.Errors.FindGroup(Codes[Row].toStdString());
        QVERIFY(Group);
        QList<QStringList> Expected;
        for (const vok::TMachineCount& M : Machines[*Group])
            Expected << QStringList{QString::fromStdString(Set.Machines[M.Machine]),
                                    QString::number(M.Count),
                                    QString::fromStdString(vok::DayText(M.FirstDay)),
                                    QString::fromStdString(vok::DayText(M.LastDay))};
        const QList<QStringList> Shown = CellsTitled(Breakdown, MachineTitles);
        QCOMPARE(Shown, Expected);
        // The command line's rows of the code, machine by machine.
        QStringList Counts;
        for (const QStringList& Cells : Shown)
            Counts << Cells[0] + ' ' + Cells[1];
        QCOMPARE(Counts, CommandLineMachines(Dir.path(), From, To, Codes[Row]));
        if (Codes[Row] == "17") {
            QStringList Texts;
            for (const QStringList& Cells : Shown)
                Texts << Cells.join(' ');
            QCOMPARE(Texts, Of17);
        }
    }

    // Two codes chosen, or none: no list.
    ChooseSummaryRows(W, {0, 1});
    QVERIFY(!Breakdown->isVisible());
    ChooseSummaryRows(W, {1});
    QVERIFY(Breakdown->isVisible());
    ChooseSummaryRows(W, {});
    QVERIFY(!Breakdown->isVisible());
    // New rows, none of them chosen.
    ChooseSummaryRows(W, {0});
    W.Get<QSpinBox>("seTop")->setValue(2);
    QVERIFY(!Breakdown->isVisible());
}

void LogSetTest::noMachinesListedForOneFileOrOneMachine() {
    const QTemporaryDir Dir, Single;
    const QString All = WriteFleet(Dir, Single);
    const QTemporaryDir Rotated;
    WriteFile(Rotated, "ERRORS.log.1", ErrorsLine("2024-02-01 08:00:00", "17"));
    WriteFile(Rotated, "ERRORS.log", ErrorsLine("2024-02-02 08:00:00", "17"));
    const TWindowUnderTest W = MakeWindow();
    // A set of two machines first, its list shown; then one file, then one machine's files.
    OpenFolder(W, Dir.path());
    ChooseSummaryRows(W, {0});
    QVERIFY(W.Get<QTableView>("grdMachines")->isVisible());
    W.Load(All);
    QCOMPARE(RowCount(W.Get<QTableView>("grdSummary")), 4);
    ChooseSummaryRows(W, {0});
    QVERIFY(!W.Get<QTableView>("grdMachines")->isVisible());
    OpenFolder(W, Rotated.path());
    QCOMPARE(RowCount(W.Get<QTableView>("grdSummary")), 1);
    ChooseSummaryRows(W, {0});
    QVERIFY(!W.Get<QTableView>("grdMachines")->isVisible());
}

void LogSetTest::detailRowsCarryFileAndMachine() {
    const QTemporaryDir Dir, Single;
    WriteFleet(Dir, Single);
    const TWindowUnderTest W = MakeWindow();
    OpenFolder(W, Dir.path());
    W.Get<QLineEdit>("edtCode")->setText(QStringLiteral("5"));
    W.Click("btnShowDetail");
    const auto* Details = W.Get<QTableView>("grdDetail");
    QList<QStringList> Expected;
    for (const TFleetRecord& Record : Fleet())
        if (Record.Code == "5")
            Expected << QStringList{QString::fromLatin1(Record.DateTime.left(10)),
                                    Native(PathOf(Record.File).parent_path()),
                                    Native(PathOf(Record.File))};
    QCOMPARE(CellsTitled(Details, {"Date", "Machine", "File"}), Expected);
    // The origin follows the time, before the record's own columns.
    QCOMPARE(ColumnTitled(Details, "Machine"), ColumnTitled(Details, "Time") + 1);
    QCOMPARE(ColumnTitled(Details, "File"), ColumnTitled(Details, "Time") + 2);

    // One file loaded after the set: the columns of one file again.
    const QString Log = WriteFile(Dir, "one.txt", ErrorsLine("2024-02-01 08:00:00", "5"));
    W.Load(Log);
    W.Click("btnShowDetail");
    QCOMPARE(ColumnTitled(Details, "File"), -1);
    QCOMPARE(RowTexts(Details, 0), QStringList({"2024-02-01", "08:00:00", "5", "SRC", "text"}));
}

void LogSetTest::reportOfASetIsTheReportOfOneFile() {
    const QTemporaryDir Dir, Single;
    const QString All = WriteFleet(Dir, Single);
    const TWindowUnderTest One = MakeWindow();
    One.Load(All);
    One.Seams->SaveAnswer = Single.filePath("one report.txt");
    One.Click("btnSaveReport");
    const TWindowUnderTest W = MakeWindow();
    OpenFolder(W, Dir.path());
    W.Seams->SaveAnswer = Single.filePath("set report.txt");
    W.Click("btnSaveReport");
    QVERIFY(W.Seams->Messages.empty());
    // The same report but for the line that names what it is about.
    QByteArray OneReport = ReadFile(Single.filePath("one report.txt"));
    QByteArray SetReport = ReadFile(Single.filePath("set report.txt"));
    QVERIFY(!SetReport.isEmpty());
    OneReport.replace(QDir::toNativeSeparators(All).toUtf8(), "LOG");
    SetReport.replace(QDir::toNativeSeparators(Dir.path()).toUtf8(), "LOG");
    QCOMPARE(SetReport, OneReport);

    // A report is never written over a log of the set.
    const QString Log = Dir.filePath("M2/ERRORS.log");
    const QByteArray Before = ReadFile(Log);
    W.Seams->SaveAnswer = Log;
    W.Click("btnSaveReport");
    QCOMPARE(ReadFile(Log), Before);
    QCOMPARE(W.Seams->Messages.size(), std::size_t{1});
    QCOMPARE(W.Seams->Messages.back().Kind, vok::TMessageKind::Error);
}

void LogSetTest::severalFilesChosenOrDroppedLoadAsASet() {
    const QTemporaryDir Dir, Single;
    WriteFleet(Dir, Single);
    const QString First = QDir::toNativeSeparators(Dir.filePath("M1/ERRORS.log"));
    const QString Second = QDir::toNativeSeparators(Dir.filePath("M2/ERRORS.log"));
    const QString Expected = "2 files in " + Native(PathOf(Dir.path()));

    const TWindowUnderTest Chosen = MakeWindow();
    Chosen.Seams->OpenAnswers = QStringList{First, Second};
    Chosen.Click("btnBrowse");
    QCOMPARE(Chosen.Seams->OpenDialogs.size(), std::size_t{1});
    QCOMPARE(Chosen.Get<QLineEdit>("edtFile")->text(), Expected);
    const auto* Grid = Chosen.Get<QTableView>("grdSummary");
    std::map<QString, QString> Counts;
    for (const QStringList& Row : CellsTitled(Grid, {"Err#", "Freq."}))
        Counts[Row[0]] = Row[1];
    // M1's rotated file was not chosen.
    const std::map<QString, QString> Live = {{"17", "4"}, {"5", "2"}, {"42", "3"}, {"8", "1"}};
    QCOMPARE(Counts, Live);
    // Files named one by one are each the machine of their own name: both are "ERRORS".
    QCOMPARE(ColumnTitled(Grid, "Machines"), -1);
    // Load reads the set named again.
    Chosen.Click("btnLoad");
    QCOMPARE(Chosen.Get<QLineEdit>("edtFile")->text(), Expected);
    QVERIFY(Chosen.Seams->Messages.empty());

    const TWindowUnderTest Dropped = MakeWindow();
    Drop(Dropped.Window.get(), {QUrl::fromLocalFile(First), QUrl::fromLocalFile(Second)});
    Dropped.Settle();
    QCOMPARE(Dropped.Get<QLineEdit>("edtFile")->text(), Expected);
    QCOMPARE(Dropped.Status(), Chosen.Status());

    // A folder dropped is the folder's set.
    const TWindowUnderTest Folder = MakeWindow();
    Drop(Folder.Window.get(), {QUrl::fromLocalFile(Dir.filePath("M1"))});
    Folder.Settle();
    QCOMPARE(Folder.Get<QLineEdit>("edtFile")->text(),
             "2 files in " + Native(PathOf(Dir.filePath("M1"))));
    QCOMPARE(RowCount(Folder.Get<QTableView>("grdSummary")), 2);
}

void LogSetTest::badFileIsNamedAndThePreviousLoadStays_data() {
    QTest::addColumn<QByteArray>("Bytes");
    QTest::addColumn<QString>("Says"); // what the loader's message holds after the file's name
    QTest::newRow("bad line") << QByteArray(ErrorsLine("2024-02-01 08:00:00", "17") +
                                            "not an ERRORS line\n")
                              << "Line 2";
    QTest::newRow("damaged archive") << QByteArray("\x1f\x8b\x08\x00garbage", 12) << "";
}

void LogSetTest::badFileIsNamedAndThePreviousLoadStays() {
    QFETCH(QByteArray, Bytes);
    QFETCH(QString, Says);
    const QTemporaryDir Dir, Single;
    const QString All = WriteFleet(Dir, Single);
    QVERIFY(QDir(Dir.path()).mkpath("M3"));
    const QString Bad =
        WriteFile(Dir, Says.isEmpty() ? "M3/ERRORS.log.gz" : "M3/ERRORS.log", Bytes);

    const TWindowUnderTest W = MakeWindow();
    W.Load(All);
    const QStringList Before = ColumnTexts(W.Get<QTableView>("grdSummary"), 0);
    OpenFolder(W, Dir.path());

    const QString Status = W.Status();
    QVERIFY2(Status.startsWith(QStringLiteral("Load failed. ")), qPrintable(Status));
    QVERIFY2(Status.contains(QFileInfo(Bad).fileName()), qPrintable(Status));
    QVERIFY2(Status.contains(QStringLiteral("M3")), qPrintable(Status));
    QVERIFY2(Status.contains(Says), qPrintable(Status));
    // On the status line's one line.
    QVERIFY(!Status.contains(u'\n') && !Status.contains(u'\r'));
    QCOMPARE(W.Seams->Messages.size(), std::size_t{1});
    QCOMPARE(W.Seams->Messages.back().Kind, vok::TMessageKind::Error);
    // What was loaded before is still loaded, and named.
    QCOMPARE(W.Get<QLineEdit>("edtFile")->text(), All);
    QCOMPARE(ColumnTexts(W.Get<QTableView>("grdSummary"), 0), Before);
    W.Click("btnAnalyze");
    QCOMPARE(W.Seams->Messages.size(), std::size_t{1});
    QCOMPARE(ColumnTexts(W.Get<QTableView>("grdSummary"), 0), Before);
}

void LogSetTest::followTakesASet() {
    const QTemporaryDir Dir, Single;
    WriteFleet(Dir, Single);
    const TWindowUnderTest W = MakeWindow();
    W.Get<QCheckBox>("cbFollow")->setChecked(true);
    OpenFolder(W, Dir.path());
    // The whole set is followed (set_follow_test.cpp follows what it does).
    QVERIFY(W.Get<QCheckBox>("cbFollow")->isChecked());
    QVERIFY(W.Seams->Messages.empty());
    QCOMPARE(RowCount(W.Get<QTableView>("grdSummary")), 4);

    // Unticked and ticked again once the set is loaded: the same.
    W.Get<QCheckBox>("cbFollow")->setChecked(false);
    W.Get<QCheckBox>("cbFollow")->setChecked(true);
    W.Settle();
    QVERIFY(W.Get<QCheckBox>("cbFollow")->isChecked());
    QVERIFY(W.Seams->Messages.empty());
    QCOMPARE(RowCount(W.Get<QTableView>("grdSummary")), 4);
}

void LogSetTest::setLoadShowsItsProgress() {
    const QTemporaryDir Dir;
    for (const int Machine : {1, 2, 3}) {
        const QString Folder = QStringLiteral("M%1").arg(Machine);
        QVERIFY(QDir(Dir.path()).mkpath(Folder));
        WriteFile(Dir, Folder + "/ERRORS.log", BigLog(1, QByteArray::number(Machine)));
    }
    const TWindowUnderTest W = MakeWindow();
    QList<int> Values;
    auto* Bar = W.Get<QProgressBar>("pbLoad");
    QObject::connect(Bar, &QProgressBar::valueChanged, Bar, [&](int Value) { Values << Value; });
    OpenFolder(W, Dir.path());
    QVERIFY(W.Seams->Messages.empty());
    // File by file, up to the whole of the set's bytes.
    QVERIFY2(Values.size() >= 3, qPrintable(QString::number(Values.size())));
    QVERIFY(std::is_sorted(Values.begin(), Values.end()));
    QCOMPARE(Values.back(), 1000);
    QVERIFY(!W.Get<QWidget>("pnlLoadProgress")->isVisible());
}

void LogSetTest::cancelledSetLoadKeepsTheEarlierFile() {
    const QTemporaryDir Dir, Single;
    const QString All = WriteFleet(Dir, Single);
    QVERIFY(QDir(Dir.path()).mkpath("M9"));
    WriteFile(Dir, "M9/ERRORS.log", BigLog(8, "9"));
    const TWindowUnderTest W = MakeWindow();
    W.Load(All);
    const QString Status = W.Status();
    const QStringList Codes = ColumnTexts(W.Get<QTableView>("grdSummary"), 0);

    auto* Panel = W.Get<QWidget>("pnlLoadProgress");
    auto* Bar = W.Get<QProgressBar>("pbLoad");
    bool Cancelled = false;
    // As soon as the load has started, from the event loop.
    QObject::connect(
        Bar, &QProgressBar::valueChanged, Bar,
        [&] {
            if (Cancelled || !Panel->isVisible())
                return;
            Cancelled = true;
            W.Get<QPushButton>("btnCancelLoad")->click();
        },
        Qt::QueuedConnection);
    OpenFolder(W, Dir.path());
    QVERIFY(Cancelled);
    QVERIFY(W.Seams->Messages.empty());
    QCOMPARE(W.Get<QLineEdit>("edtFile")->text(), All);
    QVERIFY2(W.Status().endsWith("cancelled; " + All + " is still loaded"), qPrintable(W.Status()));
    QCOMPARE(ColumnTexts(W.Get<QTableView>("grdSummary"), 0), Codes);
    W.Click("btnAnalyze");
    QCOMPARE(W.Status(), Status);
}

QTEST_MAIN(LogSetTest)
#include "log_set_test.moc"
