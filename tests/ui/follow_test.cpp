// SPDX-License-Identifier: GPL-3.0-or-later
// Following a log the machine keeps writing: appended records reach the summary, the Trends page,
// the Details page and the status line while "Follow" is ticked, and only then; the person's place
// in the grids is kept; a replaced file is loaded again whole, a vanished one or a bad line stops
// following and keeps what is loaded.

#include "window_test_support.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

#include <filesystem>

using namespace vok::test;
using vok::TMessageKind;

namespace {

// Within the test's today (2024-03-01): every record counts.
void ChooseAllDays(const TWindowUnderTest& W) {
    W.Get<QSpinBox>("sePastDays")->setValue(36500);
    W.Get<QRadioButton>("rbPastDays")->setChecked(true);
    W.Get<QCheckBox>("cbShowAll")->setChecked(true);
}

void Append(const QString& Path, const QByteArray& Bytes) {
    QFile File(Path);
    QVERIFY(File.open(QIODevice::Append));
    QCOMPARE(File.write(Bytes), Bytes.size());
}

// The count the summary grid shows for Code; -1 when the code has no row.
int CountOf(const TWindowUnderTest& W, const QString& Code) {
    const auto* Grid = W.Get<QTableView>("grdSummary");
    const QStringList Codes = ColumnTexts(Grid, 0);
    const int Row = static_cast<int>(Codes.indexOf(Code));
    return Row < 0 ? -1 : ColumnTexts(Grid, 1).at(Row).toInt();
}

QByteArray Records(const QByteArray& Code, int Count, const QByteArray& Description = "text") {
    QByteArray Bytes;
    for (int I = 0; I < Count; ++I)
        Bytes += ErrorsLine("2024-02-29 10:00:00", Code, "SRC", Description);
    return Bytes;
}

QString SelectedCode(const TWindowUnderTest& W) {
    const auto* Grid = W.Get<QTableView>("grdSummary");
    const QModelIndexList Rows = Grid->selectionModel()->selectedRows();
    return Rows.size() == 1 ? Rows.front().data().toString() : QString();
}

} // namespace

class FollowTest : public QObject {
    Q_OBJECT
private slots:
    void appendedRecordsShowWhileTicked();
    void nothingChangesWhileUnticked();
    void selectionAndDetailsFollowTheNewRecords();
    void tickingAfterTheLoadFollowsFromTheLoadedEnd();
    void replacedFileIsLoadedAgainWhole();
    void vanishedFileStopsAndKeepsWhatIsLoaded();
    void badLineStopsWithTheLoadersMessage();
    void ctrlZStopsAfterShowingWhatCameBeforeIt();
    void anotherFileIsFollowedWhenTheBoxStaysTicked();
};

void FollowTest::appendedRecordsShowWhileTicked() {
    QTemporaryDir Dir;
    const QString Path = WriteFile(Dir, "ERRORS.log", TwelveCodesLog());
    TWindowUnderTest W = MakeWindow();
    ChooseAllDays(W);
    W.Get<QCheckBox>("cbFollow")->setChecked(true);
    W.Load(Path);
    // A log to follow is taken as one being written.
    QCOMPARE(W.Seams->LastLoadMode, vok::TLoadMode::Live);
    QCOMPARE(CountOf(W, "11"), 1);
    // A line in two pieces: only once its end is written does its record count.
    Append(Path, Records("11", 3) + "WMX\t2024-02-29 11:00");
    QTRY_COMPARE_WITH_TIMEOUT(CountOf(W, "11"), 4, 2000);
    QCOMPARE(W.Status(), "Following " + Path + ": 3 new records at 12:34:56");
    Append(Path, ":00\t11\tTRUE\tFALSE\tSRC\ttext\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(CountOf(W, "11"), 5, 2000);
    // One record is one record.
    QCOMPARE(W.Status(), "Following " + Path + ": 1 new record at 12:34:56");
    QCOMPARE(W.Seams->Loads, 1); // never loaded again
    QVERIFY(W.Seams->Messages.empty());
}

void FollowTest::nothingChangesWhileUnticked() {
    QTemporaryDir Dir;
    const QString Path = WriteFile(Dir, "ERRORS.log", TwelveCodesLog());
    TWindowUnderTest W = MakeWindow();
    ChooseAllDays(W);
    W.Load(Path);
    QCOMPARE(W.Seams->LastLoadMode, vok::TLoadMode::Snapshot);
    const QString Status = W.Status();
    Append(Path, Records("11", 5));
    QTest::qWait(2500);
    QCOMPARE(CountOf(W, "11"), 1);
    QCOMPARE(W.Status(), Status);

    // Ticked and unticked again: following has stopped.
    W.Get<QCheckBox>("cbFollow")->setChecked(true);
    QTRY_COMPARE_WITH_TIMEOUT(CountOf(W, "11"), 6, 2000);
    W.Get<QCheckBox>("cbFollow")->setChecked(false);
    Append(Path, Records("11", 5));
    QTest::qWait(2500);
    QCOMPARE(CountOf(W, "11"), 6);
}

void FollowTest::selectionAndDetailsFollowTheNewRecords() {
    QTemporaryDir Dir;
    const QString Path = WriteFile(Dir, "ERRORS.log", TwelveCodesLog());
    TWindowUnderTest W = MakeWindow();
    ChooseAllDays(W);
    W.Get<QCheckBox>("cbFollow")->setChecked(true);
    W.Load(Path);
    // The Details page lists code 9; then the person chooses the row of code 42 on the summary.
    W.Get<QLineEdit>("edtCode")->setText("9");
    W.Click("btnShowDetail");
    auto* Details = W.Get<QTableView>("grdDetail");
    QCOMPARE(RowCount(Details), 3);
    auto* Summary = W.Get<QTableView>("grdSummary");
    const int Row42 = static_cast<int>(ColumnTexts(Summary, 0).indexOf("42"));
    Summary->selectRow(Row42);
    QCOMPARE(SelectedCode(W), QString("42"));

    // Code 9 climbs above 42 in the ranking: 42's row moves, and stays the one chosen.
    Append(Path, Records("9", 20, "late"));
    QTRY_COMPARE_WITH_TIMEOUT(CountOf(W, "9"), 23, 2000);
    QVERIFY(ColumnTexts(Summary, 0).indexOf("42") != Row42);
    QCOMPARE(SelectedCode(W), QString("42"));
    QCOMPARE(RowCount(Details), 23);
    QCOMPARE(RowTexts(Details, 22).at(4), QString("late"));
}

void FollowTest::tickingAfterTheLoadFollowsFromTheLoadedEnd() {
    QTemporaryDir Dir;
    // The last line has no line end: a snapshot load reads it as it stands.
    const QByteArray Log =
        TwelveCodesLog() + "WMX\t2024-02-29 09:00:00\t11\tTRUE\tFALSE\tSRC\thalf";
    const QString Path = WriteFile(Dir, "ERRORS.log", Log);
    TWindowUnderTest W = MakeWindow();
    ChooseAllDays(W);
    W.Load(Path);
    QCOMPARE(CountOf(W, "11"), 2);
    W.Get<QCheckBox>("cbFollow")->setChecked(true);
    Append(Path, " written\r\n" + Records("11", 2));
    QTRY_COMPARE_WITH_TIMEOUT(CountOf(W, "11"), 4, 2000);
    QCOMPARE(W.Status(), "Following " + Path + ": 2 new records at 12:34:56");
}

void FollowTest::replacedFileIsLoadedAgainWhole() {
    QTemporaryDir Dir;
    const QString Path = WriteFile(Dir, "ERRORS.log", TwelveCodesLog());
    TWindowUnderTest W = MakeWindow();
    ChooseAllDays(W);
    W.Get<QCheckBox>("cbFollow")->setChecked(true);
    W.Load(Path);
    // Rotated: the machine starts a new log under the same name.
    const QString Rotated = WriteFile(Dir, "ERRORS.new", Records("77", 4));
    std::filesystem::rename(Rotated.toStdString(), Path.toStdString());
    QTRY_COMPARE_WITH_TIMEOUT(W.Seams->Loads, 2, 3000);
    QTRY_COMPARE_WITH_TIMEOUT(CountOf(W, "77"), 4, 2000);
    QCOMPARE(RowCount(W.Get<QTableView>("grdSummary")), 1);
    QCOMPARE(W.Status(), "Loaded again whole: " + Path + " was replaced, truncated or rewritten.");
    QVERIFY(W.Get<QCheckBox>("cbFollow")->isChecked());
    // And the new file is followed.
    Append(Path, Records("77", 1));
    QTRY_COMPARE_WITH_TIMEOUT(CountOf(W, "77"), 5, 2000);
}

void FollowTest::vanishedFileStopsAndKeepsWhatIsLoaded() {
    QTemporaryDir Dir;
    const QString Path = WriteFile(Dir, "ERRORS.log", TwelveCodesLog());
    TWindowUnderTest W = MakeWindow();
    ChooseAllDays(W);
    W.Get<QCheckBox>("cbFollow")->setChecked(true);
    W.Load(Path);
    QVERIFY(QFile::remove(Path));
    QTRY_VERIFY_WITH_TIMEOUT(!W.Get<QCheckBox>("cbFollow")->isChecked(), 3000);
    QCOMPARE(W.Status(), "Stopped following " + Path + ": the file is gone.");
    QCOMPARE(RowCount(W.Get<QTableView>("grdSummary")), 12);
    QCOMPARE(CountOf(W, "17"), 12);
    QVERIFY(W.Seams->Messages.empty());
}

void FollowTest::badLineStopsWithTheLoadersMessage() {
    QTemporaryDir Dir;
    const QString Path = WriteFile(Dir, "ERRORS.log", TwelveCodesLog());
    TWindowUnderTest W = MakeWindow();
    ChooseAllDays(W);
    W.Get<QCheckBox>("cbFollow")->setChecked(true);
    W.Load(Path);
    Append(Path, Records("11", 2) + "garbage line\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(W.Seams->Messages.size(), std::size_t{1}, 3000);
    QCOMPARE(W.Seams->Messages.front().Kind, TMessageKind::Error);
    QCOMPARE(W.Seams->Messages.front().Text,
             QString("Improperly formatted ERRORS file, or file corrupted!\nLine %1: garbage line")
                 .arg(vok::test::TwelveCodesTotal + 3));
    QVERIFY(!W.Get<QCheckBox>("cbFollow")->isChecked());
    QCOMPARE(CountOf(W, "11"), 1); // the records loaded so far stay, and only they
}

void FollowTest::ctrlZStopsAfterShowingWhatCameBeforeIt() {
    QTemporaryDir Dir;
    const QString Path = WriteFile(Dir, "ERRORS.log", TwelveCodesLog());
    TWindowUnderTest W = MakeWindow();
    ChooseAllDays(W);
    W.Get<QCheckBox>("cbFollow")->setChecked(true);
    W.Load(Path);
    Append(Path, Records("11", 2) + "\x1a" + Records("11", 5));
    QTRY_VERIFY_WITH_TIMEOUT(!W.Get<QCheckBox>("cbFollow")->isChecked(), 3000);
    QCOMPARE(W.Status(), "Stopped following " + Path + ": a Ctrl-Z ended the file.");
    QCOMPARE(CountOf(W, "11"), 3);
    QCOMPARE(W.Seams->Loads, 1);
    QVERIFY(W.Seams->Messages.empty());
}

void FollowTest::anotherFileIsFollowedWhenTheBoxStaysTicked() {
    QTemporaryDir Dir;
    const QString First = WriteFile(Dir, "ERRORS.1", TwelveCodesLog());
    const QString Second = WriteFile(Dir, "ERRORS.2", Records("55", 2));
    TWindowUnderTest W = MakeWindow();
    ChooseAllDays(W);
    W.Get<QCheckBox>("cbFollow")->setChecked(true);
    W.Load(First);
    W.Load(Second);
    QVERIFY(W.Get<QCheckBox>("cbFollow")->isChecked());
    QCOMPARE(W.Seams->LastLoadMode, vok::TLoadMode::Live);
    Append(First, Records("55", 9)); // no longer followed
    Append(Second, Records("55", 1));
    QTRY_COMPARE_WITH_TIMEOUT(CountOf(W, "55"), 3, 2000);
    QTest::qWait(1500);
    QCOMPARE(CountOf(W, "55"), 3);
}

QTEST_MAIN(FollowTest)
#include "follow_test.moc"
