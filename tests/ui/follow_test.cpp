// SPDX-License-Identifier: GPL-3.0-or-later
// Following a log the machine keeps writing: appended records reach the summary, the Trends page,
// the Details page and the status line while "Follow" is ticked, and only then; the person's place
// in the grids is kept; a file truncated, replaced or rotated is read to its end, then the new one
// is loaded whole once it holds records, the person's period, page, choices and search kept; a
// file that is gone, or a new one without records, is waited for up to a minute; a bad line or a
// file that is not a log stops following and keeps what is loaded.

#include "window_test_support.h"

#include "query/follow_texts.h"
#include "ui/date_edit.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <chrono>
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
    void truncatedRotatedAndReplacedKeepWhatIsShown();
    void emptiedFileIsWaitedForAMinute();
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
#ifdef Q_OS_WIN
    // Windows lets no file be renamed over one that another program holds open: the log is
    // renamed away first, as a Windows logger rotates.
    std::filesystem::rename(Path.toStdWString(), (Path + ".1").toStdWString());
#endif
    std::filesystem::rename(Rotated.toStdWString(), Path.toStdWString());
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
#ifdef Q_OS_WIN
    QSKIP("a file deleted on Windows keeps its name until its last reader closes it");
#endif
    QVERIFY(QFile::remove(Path));
    // A new file may come under the name (a rotation): it is waited for, what is shown staying.
    QTRY_COMPARE_WITH_TIMEOUT(W.Status(),
                              "Following " + Path +
                                  ": the file is gone; waiting up to a minute for a new file "
                                  "under its name",
                              3000);
    QVERIFY(W.Get<QCheckBox>("cbFollow")->isChecked());
    QCOMPARE(CountOf(W, "17"), 12);
    // None came within a minute: following stops.
    W.Seams->Skipped = std::chrono::seconds(vok::FollowGraceSeconds);
    QTRY_VERIFY_WITH_TIMEOUT(!W.Get<QCheckBox>("cbFollow")->isChecked(), 3000);
    QCOMPARE(W.Status(), "Stopped following " + Path + ": the file is gone.");
    QCOMPARE(RowCount(W.Get<QTableView>("grdSummary")), 12);
    QCOMPARE(CountOf(W, "17"), 12);
    QVERIFY(W.Seams->Messages.empty());
}

namespace {

// What of a person's place a reload must keep.
struct TPlace {
    QString Page;
    bool PastDays = false;
    int Days = 0;
    QString From;
    QString To;
    QString Code;
    QString Selected;
    bool operator==(const TPlace&) const = default;
};

char* toString(const TPlace& Place) {
    return QTest::toString(
        QStringList({Place.Page, Place.PastDays ? "past" : "range", QString::number(Place.Days),
                     Place.From, Place.To, Place.Code, Place.Selected})
            .join(u'/'));
}

TPlace PlaceOf(const TWindowUnderTest& W) {
    TPlace Place;
    Place.Page = W.Get<QTabWidget>("pcMain")->currentWidget()->objectName();
    Place.PastDays = W.Get<QRadioButton>("rbPastDays")->isChecked();
    Place.Days = W.Get<QSpinBox>("sePastDays")->value();
    Place.From = W.Get<vok::TDateEdit>("deFrom")->Text();
    Place.To = W.Get<vok::TDateEdit>("deTo")->Text();
    Place.Code = W.Get<QLineEdit>("edtCode")->text();
    Place.Selected = SelectedCode(W);
    return Place;
}

void WriteWhole(const QString& Path, const QByteArray& Bytes) {
    QFile File(Path);
    QVERIFY(File.open(QIODevice::WriteOnly));
    QCOMPARE(File.write(Bytes), Bytes.size());
}

} // namespace

void FollowTest::truncatedRotatedAndReplacedKeepWhatIsShown() {
    QTemporaryDir Dir;
    const QString Path = WriteFile(Dir, "ERRORS.log", TwelveCodesLog());
    TWindowUnderTest W = MakeWindow();
    ChooseAllDays(W);
    W.Get<QCheckBox>("cbFollow")->setChecked(true);
    W.Load(Path);
    // The person lists code 42 on the Details page and chooses its row on the summary.
    W.Get<QLineEdit>("edtCode")->setText("42");
    W.Click("btnShowDetail");
    auto* Details = W.Get<QTableView>("grdDetail");
    auto* Summary = W.Get<QTableView>("grdSummary");
    QCOMPARE(RowCount(Details), 7);
    Summary->selectRow(static_cast<int>(ColumnTexts(Summary, 0).indexOf("42")));
    const TPlace Place = PlaceOf(W);
    QCOMPARE(Place.Page, QString("tsDetails"));
    QCOMPARE(Place.Selected, QString("42"));
    const QString WaitingForRecord =
        "Following " + Path +
        ": the file was replaced, truncated or rewritten; waiting up to a minute for its first "
        "record";
    const QString Reloaded =
        "Loaded again whole: " + Path + " was replaced, truncated or rewritten.";

    // (a) Emptied where it stands, as a copy-and-truncate rotation does: what is shown stays.
    std::filesystem::resize_file(QDir::fromNativeSeparators(Path).toStdString(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(W.Status(), WaitingForRecord, 3000);
    QCOMPARE(CountOf(W, "17"), 12);
    QCOMPARE(RowCount(Details), 7);
    QVERIFY(W.Get<QCheckBox>("cbFollow")->isChecked());
    // Its first record: the file is loaded again, the person's place kept, the search run again.
    Append(Path, Records("42", 2) + Records("17", 1));
    QTRY_COMPARE_WITH_TIMEOUT(W.Status(), Reloaded, 3000);
    QCOMPARE(ColumnTexts(Summary, 0), QStringList({"42", "17"}));
    QCOMPARE(CountOf(W, "42"), 2);
    QCOMPARE(RowCount(Details), 2);
    QCOMPARE(PlaceOf(W), Place);
    QCOMPARE(W.Seams->Loads, 2);
    // And it is followed on.
    Append(Path, Records("42", 1));
    QTRY_COMPARE_WITH_TIMEOUT(CountOf(W, "42"), 3, 3000);
    QCOMPARE(W.Status(), "Following " + Path + ": 1 new record at 12:34:56");
    QCOMPARE(RowCount(Details), 3);

    // (b) Rotated: renamed away, written to once more, and a new file comes three seconds later.
    const QString Old = Path + ".1";
    QVERIFY(QFile::rename(Path, Old));
    Append(Old, Records("17", 4)); // the writer had not moved on yet
    // What the old file took last is shown.
    QTRY_COMPARE_WITH_TIMEOUT(CountOf(W, "17"), 5, 3000);
    QTRY_COMPARE_WITH_TIMEOUT(W.Status(),
                              "Following " + Path +
                                  ": the file is gone; waiting up to a minute for a new file "
                                  "under its name",
                              3000);
    W.Seams->Skipped = std::chrono::seconds(3);
    QTest::qWait(1200); // a look or two with no file under the name
    QVERIFY(W.Get<QCheckBox>("cbFollow")->isChecked());
    QCOMPARE(CountOf(W, "42"), 3);
    WriteWhole(Path, Records("42", 5) + Records("8", 1));
    QTRY_COMPARE_WITH_TIMEOUT(W.Status(), Reloaded, 3000);
    QCOMPARE(ColumnTexts(Summary, 0), QStringList({"42", "8"}));
    QCOMPARE(RowCount(Details), 5);
    QCOMPARE(PlaceOf(W), Place);
    Append(Path, Records("8", 2));
    QTRY_COMPARE_WITH_TIMEOUT(CountOf(W, "8"), 3, 3000);
    QCOMPARE(PlaceOf(W), Place);

    // (c) Replaced by a file that is not a log: following stops with the loader's message, and
    // what is loaded stays.
    static const char Png[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x01";
    const QString Picture = WriteFile(Dir, "chart.png", QByteArray(Png, sizeof Png - 1));
    W.Seams->Messages.clear();
#ifdef Q_OS_WIN
    // Windows lets no file be renamed over one that another program holds open: the picture is
    // written over the log in place instead.
    WriteWhole(Path, ReadFile(Picture));
#else
    std::filesystem::rename(QDir::fromNativeSeparators(Picture).toStdString(),
                            QDir::fromNativeSeparators(Path).toStdString());
#endif
    QTRY_VERIFY_WITH_TIMEOUT(!W.Get<QCheckBox>("cbFollow")->isChecked(), 3000);
    QCOMPARE(W.Status(), "Stopped following " + Path + ": a line is not an ERRORS record.");
    QCOMPARE(W.Seams->Messages.size(), std::size_t{1});
    QCOMPARE(W.Seams->Messages.front().Kind, TMessageKind::Error);
    QVERIFY(W.Seams->Messages.front().Text.startsWith(
        "Improperly formatted ERRORS file, or file corrupted!\nLine 1: "));
    QCOMPARE(ColumnTexts(Summary, 0), QStringList({"42", "8"}));
    QCOMPARE(CountOf(W, "8"), 3);
    QCOMPARE(RowCount(Details), 5);
    QCOMPARE(PlaceOf(W), Place);
}

void FollowTest::emptiedFileIsWaitedForAMinute() {
    QTemporaryDir Dir;
    const QString Path = WriteFile(Dir, "ERRORS.log", TwelveCodesLog());
    TWindowUnderTest W = MakeWindow();
    ChooseAllDays(W);
    W.Get<QCheckBox>("cbFollow")->setChecked(true);
    W.Load(Path);
    std::filesystem::resize_file(QDir::fromNativeSeparators(Path).toStdString(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(W.Status().contains("waiting up to a minute"), 3000);
    Append(Path, "\r\n\r\n"); // blank lines are no record
    W.Seams->Skipped = std::chrono::seconds(vok::FollowGraceSeconds - 5);
    QTest::qWait(1500);
    QVERIFY(W.Get<QCheckBox>("cbFollow")->isChecked());
    W.Seams->Skipped = std::chrono::seconds(vok::FollowGraceSeconds);
    QTRY_VERIFY_WITH_TIMEOUT(!W.Get<QCheckBox>("cbFollow")->isChecked(), 3000);
    QCOMPARE(W.Status(), "Stopped following " + Path + ": no record was written to the new file.");
    QCOMPARE(CountOf(W, "17"), 12);
    QCOMPARE(W.Seams->Loads, 1);
    QVERIFY(W.Seams->Messages.empty());
    // Unticked, nothing more is read.
    Append(Path, Records("17", 1));
    QTest::qWait(1500);
    QCOMPARE(CountOf(W, "17"), 12);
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
