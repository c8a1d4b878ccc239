// SPDX-License-Identifier: GPL-3.0-or-later
// Following a whole log set: what any of its files appends reaches the pages with its machine and
// file, a rotation's renamed log and new log are each read once, a set loaded before Follow was
// ticked goes on from where it was, a file cut short has the set loaded again whole, and a bad line
// in one file stops following with that file named and keeps what is shown.

#include "window_test_support.h"

#include "query/log_set.h"
#include "query/set_records.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

#include <filesystem>
#include <map>

using namespace vok::test;

namespace {

using TCounts = std::map<QString, int>;

// Within the test's today (2024-03-01): every record counts.
void ChooseAllDays(const TWindowUnderTest& W) {
    W.Get<QSpinBox>("sePastDays")->setValue(36500);
    W.Get<QRadioButton>("rbPastDays")->setChecked(true);
    W.Get<QCheckBox>("cbShowAll")->setChecked(true);
}

void OpenFolder(const TWindowUnderTest& W, const QString& Folder) {
    W.Seams->FolderAnswer = Folder;
    W.Click("btnFolder");
}

void Append(const QString& Path, const QByteArray& Bytes) {
    QFile File(Path);
    QVERIFY(File.open(QIODevice::Append));
    QCOMPARE(File.write(Bytes), Bytes.size());
}

QByteArray Records(const QByteArray& Code, int Count, const QByteArray& Source = "SRC") {
    QByteArray Bytes;
    for (int I = 0; I < Count; ++I)
        Bytes += ErrorsLine("2024-02-2" + QByteArray::number(I % 9) + " 10:00:00", Code, Source);
    return Bytes;
}

// Two machines, each a folder with its ERRORS.log.
QString WriteTwoMachines(const QTemporaryDir& Dir) {
    for (const char* Machine : {"M1", "M2"})
        QDir(Dir.path()).mkpath(Machine);
    WriteFile(Dir, "M1/ERRORS.log", Records("11", 3) + Records("22", 2));
    WriteFile(Dir, "M2/ERRORS.log", Records("11", 1) + Records("33", 4));
    return QDir::toNativeSeparators(Dir.path());
}

// The summary grid's count of each code.
TCounts ShownCounts(const TWindowUnderTest& W) {
    const auto* Grid = W.Get<QTableView>("grdSummary");
    const QStringList Codes = ColumnTexts(Grid, 0);
    const QStringList Counts = ColumnTexts(Grid, 1);
    TCounts Shown;
    for (int Row = 0; Row < Codes.size(); ++Row)
        Shown[Codes[Row]] = Counts[Row].toInt();
    return Shown;
}

// What the query layer counts of each code when it reads the folder now, all of it, every file
// once: what `vok summary FOLDER --all-dates` counts.
TCounts CountsOfTheFolder(const QString& Folder) {
    vok::TLogSetOptions Options;
    Options.Paths = {Folder.toStdString()};
    vok::TLogSet Set;
    if (vok::BuildLogSet(Options, Set))
        qFatal("the folder is not a log set");
    vok::TLoadedSet Loaded;
    if (vok::LoadLogSet(Set, {}, Loaded))
        qFatal("the folder's logs do not load");
    TCounts Counts;
    for (std::size_t R = 0; R < Loaded.Errors.size(); ++R)
        ++Counts[QString::fromStdString(std::string(Loaded.Errors[R].CodeText))];
    return Counts;
}

int ColumnTitled(const QAbstractItemView* Grid, const QString& Title) {
    const QAbstractItemModel* Model = Grid->model();
    for (int Column = 0; Column < Model->columnCount(); ++Column)
        if (Model->headerData(Column, Qt::Horizontal).toString() == Title)
            return Column;
    return -1;
}

// The Details page's machine and file of each record of Code.
QList<QStringList> OriginsOfCode(const TWindowUnderTest& W, const QString& Code) {
    W.Get<QLineEdit>("edtCode")->setText(Code);
    W.Click("btnShowDetail");
    const auto* Details = W.Get<QTableView>("grdDetail");
    const QStringList Machines = ColumnTexts(Details, ColumnTitled(Details, "Machine"));
    const QStringList Files = ColumnTexts(Details, ColumnTitled(Details, "File"));
    QList<QStringList> Rows;
    for (int Row = 0; Row < Machines.size(); ++Row)
        Rows << QStringList{Machines[Row], Files[Row]};
    return Rows;
}

QString Native(const QString& Path) {
    return QDir::toNativeSeparators(Path);
}

} // namespace

class SetFollowTest : public QObject {
    Q_OBJECT
private slots:
    void appendedRecordsShowWithTheirMachine();
    void rotationReadsEveryRecordOnce();
    void tickedAfterTheLoadGoesOnFromIt();
    void fileCutShortLoadsTheSetAgain();
    void badLineStopsAndKeepsWhatIsShown();
};

void SetFollowTest::appendedRecordsShowWithTheirMachine() {
    QTemporaryDir Dir;
    const QString Folder = WriteTwoMachines(Dir);
    const TWindowUnderTest W = MakeWindow();
    ChooseAllDays(W);
    W.Get<QCheckBox>("cbFollow")->setChecked(true);
    OpenFolder(W, Folder);
    QVERIFY(W.Get<QCheckBox>("cbFollow")->isChecked());
    QCOMPARE(ShownCounts(W), (TCounts{{"11", 4}, {"22", 2}, {"33", 4}}));

    Append(Dir.filePath("M2/ERRORS.log"), Records("44", 3, "NEW"));
    QTRY_COMPARE_WITH_TIMEOUT(ShownCounts(W)["44"], 3, 3000);
    QCOMPARE(W.Status(), "Following 2 files in " + Folder + ": 3 new records at 12:34:56");
    const QStringList M2{"M2", Native("M2/ERRORS.log")};
    QCOMPARE(OriginsOfCode(W, "44"), (QList<QStringList>{M2, M2, M2}));
    // The records loaded are there once, the new ones once.
    QCOMPARE(ShownCounts(W), CountsOfTheFolder(Folder));
    QVERIFY(W.Seams->Messages.empty());
}

void SetFollowTest::rotationReadsEveryRecordOnce() {
    QTemporaryDir Dir;
    const QString Folder = WriteTwoMachines(Dir);
    const TWindowUnderTest W = MakeWindow();
    ChooseAllDays(W);
    W.Get<QCheckBox>("cbFollow")->setChecked(true);
    OpenFolder(W, Folder);
    const QString Log = Dir.filePath("M1/ERRORS.log");
    Append(Log, Records("55", 2));
    QTRY_COMPARE_WITH_TIMEOUT(ShownCounts(W)["55"], 2, 3000);

    // The logger rotates: the log renamed (nothing stands under the new name, which Windows
    // needs as well), the last lines it writes there, then a new log under the name.
    std::filesystem::rename(Log.toStdWString(), (Log + ".1").toStdWString());
    Append(Log + ".1", Records("55", 1));
    WriteFile(Dir, "M1/ERRORS.log", Records("66", 4));
    QTRY_COMPARE_WITH_TIMEOUT(ShownCounts(W)["66"], 4, 3000);
    QTRY_COMPARE_WITH_TIMEOUT(ShownCounts(W)["55"], 3, 3000);
    QCOMPARE(ShownCounts(W), CountsOfTheFolder(Folder));
    QVERIFY(W.Get<QCheckBox>("cbFollow")->isChecked());
    QVERIFY(W.Seams->Messages.empty());
    // One look saw it all.
    QCOMPARE(W.Status(), "Following 3 files in " + Folder + ": 5 new records at 12:34:56; " +
                             Native("M1/ERRORS.log") + " was renamed " + Native("M1/ERRORS.log.1") +
                             "; new file " + Native("M1/ERRORS.log"));
    // The path edit names the set as it is now, so that what the window reads is this set.
    QCOMPARE(W.Get<QLineEdit>("edtFile")->text(), "3 files in " + Folder);
    // The records of the renamed log are named as it is now; the new log is one more file.
    const QStringList Rotated{"M1", Native("M1/ERRORS.log.1")};
    QCOMPARE(OriginsOfCode(W, "55"), (QList<QStringList>{Rotated, Rotated, Rotated}));
    const QStringList New{"M1", Native("M1/ERRORS.log")};
    QCOMPARE(OriginsOfCode(W, "66"), (QList<QStringList>{New, New, New, New}));

    // And on: both the new log and the other machine's.
    Append(Log, Records("66", 1));
    Append(Dir.filePath("M2/ERRORS.log"), Records("11", 2));
    QTRY_COMPARE_WITH_TIMEOUT(ShownCounts(W)["66"], 5, 3000);
    QTRY_COMPARE_WITH_TIMEOUT(ShownCounts(W), CountsOfTheFolder(Folder), 3000);
    QVERIFY2(W.Status().startsWith("Following 3 files in " + Folder + ": "),
             qPrintable(W.Status()));
}

void SetFollowTest::tickedAfterTheLoadGoesOnFromIt() {
    QTemporaryDir Dir;
    const QString Folder = WriteTwoMachines(Dir);
    const TWindowUnderTest W = MakeWindow();
    ChooseAllDays(W);
    OpenFolder(W, Folder);
    // Written while not followed: ticking reads it, and the records loaded are not counted twice.
    Append(Dir.filePath("M1/ERRORS.log"), Records("22", 3));
    QCOMPARE(ShownCounts(W)["22"], 2);
    W.Get<QCheckBox>("cbFollow")->setChecked(true);
    QTRY_COMPARE_WITH_TIMEOUT(ShownCounts(W)["22"], 5, 3000);
    Append(Dir.filePath("M2/ERRORS.log"), Records("22", 1));
    QTRY_COMPARE_WITH_TIMEOUT(ShownCounts(W)["22"], 6, 3000);
    QCOMPARE(ShownCounts(W), CountsOfTheFolder(Folder));
    QVERIFY(W.Seams->Messages.empty());
}

void SetFollowTest::fileCutShortLoadsTheSetAgain() {
    QTemporaryDir Dir;
    const QString Folder = WriteTwoMachines(Dir);
    const TWindowUnderTest W = MakeWindow();
    ChooseAllDays(W);
    W.Get<QCheckBox>("cbFollow")->setChecked(true);
    OpenFolder(W, Folder);
    W.Get<QLineEdit>("edtCode")->setText("11");
    W.Click("btnShowDetail");
    QCOMPARE(RowCount(W.Get<QTableView>("grdDetail")), 4);
    // Rewritten in place with fewer records: what it held before is forgotten.
    {
        QFile File(Dir.filePath("M2/ERRORS.log"));
        QVERIFY(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QByteArray Bytes = Records("77", 2);
        QCOMPARE(File.write(Bytes), Bytes.size());
    }
    QTRY_COMPARE_WITH_TIMEOUT(ShownCounts(W)["77"], 2, 3000);
    QCOMPARE(ShownCounts(W), CountsOfTheFolder(Folder));
    QCOMPARE(W.Status(), "Loaded again whole: 2 files in " + Folder +
                             ": a file was replaced, truncated or rewritten.");
    // The Details search shown is searched again: the records of the file before went.
    QCOMPARE(RowCount(W.Get<QTableView>("grdDetail")), 3);
    // Followed on from the new load.
    Append(Dir.filePath("M2/ERRORS.log"), Records("77", 1));
    QTRY_COMPARE_WITH_TIMEOUT(ShownCounts(W)["77"], 3, 3000);
    QCOMPARE(ShownCounts(W), CountsOfTheFolder(Folder));
    QVERIFY(W.Seams->Messages.empty());
}

void SetFollowTest::badLineStopsAndKeepsWhatIsShown() {
    QTemporaryDir Dir;
    const QString Folder = WriteTwoMachines(Dir);
    const TWindowUnderTest W = MakeWindow();
    ChooseAllDays(W);
    W.Get<QCheckBox>("cbFollow")->setChecked(true);
    OpenFolder(W, Folder);
    const TCounts Before = ShownCounts(W);
    Append(Dir.filePath("M2/ERRORS.log"), "not a record\n");
    QTRY_VERIFY_WITH_TIMEOUT(!W.Get<QCheckBox>("cbFollow")->isChecked(), 3000);
    QCOMPARE(W.Status(),
             "Stopped following 2 files in " + Folder + ": a line is not an ERRORS record.");
    QCOMPARE(W.Seams->Messages.size(), std::size_t{1});
    const QString Message = W.Seams->Messages.back().Text;
    QVERIFY2(Message.contains(Native("M2/ERRORS.log")) || Message.contains("M2/ERRORS.log"),
             qPrintable(Message));
    QCOMPARE(ShownCounts(W), Before);
}

QTEST_MAIN(SetFollowTest)
#include "set_follow_test.moc"
