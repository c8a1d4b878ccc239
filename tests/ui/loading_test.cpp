// SPDX-License-Identifier: GPL-3.0-or-later
// Every way of loading a log, what a failed load clears, and when a log is read again.

#include "tests/support/encoded_copies.h"
#include "ui/date_edit.h"
#include "ui/load_progress_panel.h"
#include "ui/status_line.h"
#include "window_test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QProgressBar>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QUrl>

#include <memory>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <unistd.h>
#endif

using namespace vok::test;
using vok::TMessageKind;

namespace {

// The status line that an analysis of TwelveCodesLog() leaves behind. It is the analysis text and
// not the "Loaded ..." text, so a match after a load proves that the analysis ran too. Tests of
// refused or cancelled actions compare with it again to show that nothing was redrawn.
const QString TwelveCodesStatus = QStringLiteral(
    "Num of errors: 78   Unique errors: 12   Showing top 12 from 2024-02-01 to 2024-02-28");

// Sends the enter event and then the drop straight to the window, with no real drag going on. The
// drop is sent whatever the window answered to the enter, so a test that expects nothing to happen
// puts the drop handling itself to the proof.
void Drop(QWidget* Window, const QList<QUrl>& Urls) {
    // It can live on the stack because sendEvent() returns only after the event was handled;
    // posted events would outlive it.
    QMimeData Data;
    Data.setUrls(Urls);
    const QPoint Where(Window->width() / 2, Window->height() / 2);
    QDragEnterEvent Enter(Where, Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Window, &Enter);
    QDropEvent Dropped(QPointF(Where), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Window, &Dropped);
}

// No message was shown while the hourglass was still up, and it is down now.
bool CursorBackEveryTime(const TFakeSeams& Seams) {
    // CursorBusy was noted with each message, so a box shown under the hourglass is caught even if
    // the cursor was put back later. With no messages only the check below counts.
    for (const TFakeSeams::TMessage& Message : Seams.Messages)
        if (Message.CursorBusy)
            return false;
    // Qt keeps override cursors on a stack, and null means the stack is empty. One set without its
    // restore would fail here.
    return QGuiApplication::overrideCursor() == nullptr;
}

} // namespace

// Each test writes its logs into a temporary folder of its own, builds a new window on fake seams
// and works it through its widgets by object name. The seams answer the file dialogs, can be told
// to fail, and record what the window did: Loads counts attempts to read a file, failed ones
// included, and Messages holds the boxes in the order shown. Slots ending in _data supply the rows
// for the test of the same name, which runs once per row.
class LoadingTest : public QObject {
    Q_OBJECT
private slots:
    void loadButtonLoadsAndAnalyses();
    void logWrittenByAWindowsToolLoads_data();
    void logWrittenByAWindowsToolLoads();
    void browseLoadsTheChosenFile();
    void browseOpensInTheTypedFolder_data();
    void browseOpensInTheTypedFolder();
    void browseCancelledChangesNothing();
    void dropOfOneFileLoadsIt();
    void dropOfNoLocalFileIsIgnored();
    void failedLoadClearsTheResult_data();
    void failedLoadClearsTheResult();
#if defined(Q_OS_LINUX) || defined(Q_OS_WIN)
    // The condition has to match the one around the definition: a slot declared without a body
    // would not link.
    void logBeingWrittenSaysHowToReadIt();
#endif
    void readErrorLeavesNoFileLoaded();
    void loadClearsTheLastAnalysisBeforeAnalysing();
    void blankPathIsRefused_data();
    void blankPathIsRefused();
    void typedPathIsTrimmedAndNotReadAgain();
    void letterCaseOfThePathCounts();
    void loadReadsAgainAndResetsTheDates();
    void recordDateThatIsNoCalendarDateKeepsTheEdit();
    void progressIsShownWhileLoading();
    void progressOfManyRecordsStaysOnOneLine_data();
    void progressOfManyRecordsStaysOnOneLine();
    void longLoaderMessageIsShortened_data();
    void longLoaderMessageIsShortened();
    void errorInAHandlerIsShownAndTheWindowGoesOn();
#ifdef Q_OS_LINUX
    void fileNameThatIsNotUtf8StillLoads();
#endif
};

void LoadingTest::loadButtonLoadsAndAnalyses() {
    const QTemporaryDir Dir;
    const QString Log = WriteFile(Dir, "ERRORS.txt", TwelveCodesLog());
    const TWindowUnderTest W = MakeWindow();
    // Leaves the first page beforehand, so that the index 0 checked below can only come from the
    // load.
    W.Get<QTabWidget>("pcMain")->setCurrentIndex(1);
    W.Load(Log);

    // One read serves both the load and the analysis that follows it.
    QCOMPARE(W.Seams->Loads, 1);
    QVERIFY(W.Seams->Messages.empty());
    QCOMPARE(W.Status(), TwelveCodesStatus);
    QCOMPARE(W.Get<vok::TDateEdit>("deFrom")->Text(), QStringLiteral("2024-02-01"));
    QCOMPARE(W.Get<vok::TDateEdit>("deTo")->Text(), QStringLiteral("2024-02-28"));
    // The dates were written by the window: the way of giving the period stays "Past".
    QVERIFY(W.Get<QRadioButton>("rbPastDays")->isChecked());
    QCOMPARE(W.Get<QTabWidget>("pcMain")->currentIndex(), 0);
    const auto* Grid = W.Get<QTableView>("grdSummary");
    QCOMPARE(RowCount(Grid), 12);
    // The rows run from the most frequent code to the least: 17 with 12 records stands first, 11
    // with a single one stands last.
    QCOMPARE(RowTexts(Grid, 0), QStringList({"17", "12", "S17", "Description of 17"}));
    QCOMPARE(RowTexts(Grid, 11), QStringList({"11", "1", "S11", "Description of 11"}));
    QVERIFY(CursorBackEveryTime(*W.Seams));
}

void LoadingTest::logWrittenByAWindowsToolLoads_data() {
    QTest::addColumn<int>("Encoding");
    for (const vok::test::TCopyEncoding Encoding :
         {vok::test::TCopyEncoding::Utf8Marked, vok::test::TCopyEncoding::Utf16Le,
          vok::test::TCopyEncoding::Utf16Be})
        QTest::newRow(vok::test::NameOf(Encoding)) << static_cast<int>(Encoding);
}

// A byte-order mark or UTF-16 changes nothing the window shows.
void LoadingTest::logWrittenByAWindowsToolLoads() {
    QFETCH(int, Encoding);
    const QTemporaryDir Dir;
    const QByteArray Text = TwelveCodesLog();
    // The length is passed along at every step and never found by looking for a zero: in UTF-16
    // each plain ASCII character brings a zero byte with it.
    const std::string Bytes = vok::test::EncodedCopy(
        std::string_view(Text.constData(), static_cast<std::size_t>(Text.size())),
        static_cast<vok::test::TCopyEncoding>(Encoding));
    const QString Log = WriteFile(Dir, "ERRORS.txt", QByteArray::fromStdString(Bytes));
    const TWindowUnderTest W = MakeWindow();
    W.Load(Log);

    QVERIFY(W.Seams->Messages.empty());
    QCOMPARE(W.Status(), TwelveCodesStatus);
    const auto* Grid = W.Get<QTableView>("grdSummary");
    QCOMPARE(RowCount(Grid), 12);
    QCOMPARE(RowTexts(Grid, 0), QStringList({"17", "12", "S17", "Description of 17"}));
    QCOMPARE(RowTexts(Grid, 11), QStringList({"11", "1", "S11", "Description of 11"}));
}

void LoadingTest::browseLoadsTheChosenFile() {
    const QTemporaryDir Dir;
    const QString Log = WriteFile(Dir, "ERRORS.txt", TwelveCodesLog());
    const TWindowUnderTest W = MakeWindow();
    // The answer has to be in place before the click, since the fake dialog takes it from here
    // instead of asking a user.
    W.Seams->OpenAnswer = Log;
    W.Click("btnBrowse");

    QCOMPARE(W.Seams->OpenDialogs.size(), std::size_t{1});
    const vok::TFileDialogSettings& Dialog = W.Seams->OpenDialogs.front();
    QCOMPARE(Dialog.Title, QStringLiteral("Select ERRORS log file"));
    QCOMPARE(Dialog.Filters, QStringList({"ERRORS log (ERRORS*)", "All files (*)"}));
    QCOMPARE(W.Get<QLineEdit>("edtFile")->text(), Log);
    // Choosing a file is enough to load it; Load was not clicked.
    QCOMPARE(W.Seams->Loads, 1);
    QCOMPARE(W.Status(), TwelveCodesStatus);
}

// The folder is what stands before the file name, up to and including the last slash, backslash or
// drive colon: "D:ERRORS" gives "D:". A bare name gives an empty folder, while an empty edit keeps
// the folder of the time before. Blanks are not trimmed here, unlike when a file is loaded.
void LoadingTest::browseOpensInTheTypedFolder_data() {
    QTest::addColumn<QString>("Typed");
    QTest::addColumn<QString>("Directory");
    QTest::newRow("slashes") << "/var/log/ERRORS.txt"
                             << "/var/log/";
    QTest::newRow("backslashes") << "C:\\logs\\wmx\\ERRORS"
                                 << "C:\\logs\\wmx\\";
    QTest::newRow("drive only") << "D:ERRORS"
                                << "D:";
    QTest::newRow("name only") << "ERRORS"
                               << "";
    QTest::newRow("blanks kept") << " /data/ x"
                                 << " /data/";
    QTest::newRow("empty keeps the last folder") << ""
                                                 << "/before/";
}

void LoadingTest::browseOpensInTheTypedFolder() {
    QFETCH(QString, Typed);
    QFETCH(QString, Directory);
    const TWindowUnderTest W = MakeWindow();
    // The first browse makes "/before/" the last folder. Without it the row with the empty edit
    // would have nothing to fall back on. None of these paths needs to exist, as only the text is
    // looked at.
    W.Get<QLineEdit>("edtFile")->setText(QStringLiteral("/before/x"));
    W.Click("btnBrowse");
    W.Get<QLineEdit>("edtFile")->setText(Typed);
    W.Click("btnBrowse");
    QCOMPARE(W.Seams->OpenDialogs.size(), std::size_t{2});
    QCOMPARE(W.Seams->OpenDialogs.back().Directory, Directory);
}

void LoadingTest::browseCancelledChangesNothing() {
    const QTemporaryDir Dir;
    const QString Log = WriteFile(Dir, "ERRORS.txt", TwelveCodesLog());
    const TWindowUnderTest W = MakeWindow();
    W.Load(Log);
    // An empty answer stands for a cancelled dialog. It is cleared after the load, so there is a
    // path, a count and a result that the cancel could have spoilt.
    W.Seams->OpenAnswer.reset();
    W.Click("btnBrowse");
    QCOMPARE(W.Seams->Loads, 1);
    QCOMPARE(W.Get<QLineEdit>("edtFile")->text(), Log);
    QCOMPARE(W.Status(), TwelveCodesStatus);
    QVERIFY(W.Seams->Messages.empty());
}

// Several files dropped are a set of logs (see the log set tests); one is loaded as ever.
void LoadingTest::dropOfOneFileLoadsIt() {
    const QTemporaryDir Dir;
    // Blank, '#' and '%' all have a meaning in a URL. If the path were taken from the URL's text,
    // the name would be cut at '#' or come back with escapes; the edit has to show it exactly as
    // it is on disk.
    const QString First = WriteFile(Dir, "ERRORS 1 #%.txt", TwelveCodesLog());
    const TWindowUnderTest W = MakeWindow();
    Drop(W.Window.get(), {QUrl::fromLocalFile(First)});
    QCOMPARE(W.Get<QLineEdit>("edtFile")->text(), First);
    QCOMPARE(W.Seams->Loads, 1);
    QVERIFY(W.Seams->Messages.empty());
    QCOMPARE(W.Status(), TwelveCodesStatus);
}

void LoadingTest::dropOfNoLocalFileIsIgnored() {
    const TWindowUnderTest W = MakeWindow();
    // A web address names no local file, so neither the edit nor the status moves from its
    // starting state.
    Drop(W.Window.get(), {QUrl(QStringLiteral("https://example.com/ERRORS.txt"))});
    QCOMPARE(W.Seams->Loads, 0);
    QCOMPARE(W.Get<QLineEdit>("edtFile")->text(), QString());
    QCOMPARE(W.Status(), QStringLiteral("Select an ERRORS file and click Load."));
}

void LoadingTest::failedLoadClearsTheResult_data() {
    QTest::addColumn<QString>("Name");
    QTest::addColumn<QByteArray>("Bytes"); // empty name: the file does not exist
    QTest::addColumn<QString>("Message");  // PATH stands for the file's path
    QTest::newRow("missing") << "missing.txt" << QByteArray() << "Unable to open file: PATH";
    // Lines of nothing but white space are no format error; they simply leave the file without
    // records.
    QTest::newRow("no records") << "blank.txt" << QByteArray(" \r\n\t\n")
                                << "No error records found in file: PATH";
    // The first line is good and the second is not. The good record is not kept: the whole load
    // fails, and the message names the line by its number, counted from 1.
    QTest::newRow("bad line") << "bad.txt"
                              << ErrorsLine("2024-02-01 08:00:00", "17") +
                                     "WMX\t2024-02-01\t17\ttrue\tFALSE\tS\tx\n"
                              << "Improperly formatted ERRORS file, or file corrupted!\n"
                                 "Line 2: WMX\t2024-02-01\t17\ttrue\tFALSE\tS\tx";
    const QByteArray Line = ErrorsLine("2024-02-01 08:00:00", "17");
    QTest::newRow("utf-16 without a mark")
        << "wide.txt" << QByteArray::fromStdString(vok::test::Utf16Bytes(Line.toStdString(), false))
        << "UTF-16 without a byte-order mark is not supported; save it as UTF-8 or as UTF-16 "
           "with a byte-order mark: PATH";
}

// Loads a good log, fills both tables, then loads the bad file and checks three things: what is
// cleared, what stays, and that the window can go on from there.
void LoadingTest::failedLoadClearsTheResult() {
    QFETCH(QString, Name);
    QFETCH(QByteArray, Bytes);
    QFETCH(QString, Message);
    const QTemporaryDir Dir;
    const QString Good = WriteFile(Dir, "ERRORS.txt", TwelveCodesLog());
    // Only the "missing" row skips the writing. Its path is given native separators because the
    // message is compared with it letter by letter.
    const QString Bad = Bytes.isEmpty() && Name == QLatin1String("missing.txt")
                            ? QDir::toNativeSeparators(Dir.filePath(Name))
                            : WriteFile(Dir, Name, Bytes);
    const TWindowUnderTest W = MakeWindow();
    W.Load(Good);
    // Fills the detail table with the 12 records of code 17, so that its clearing can be seen.
    // Showing the matches also moves to page 1, and the failed load must stay there, whereas a
    // good load goes back to page 0.
    W.Get<QLineEdit>("edtCode")->setText(QStringLiteral("17"));
    W.Click("btnShowDetail");
    QCOMPARE(RowCount(W.Get<QTableView>("grdDetail")), 12);
    // This is not the choice a new window starts with, so finding it still set after the failure
    // means the load did not reset it.
    W.Get<QRadioButton>("rbRange")->setChecked(true);

    W.Load(Bad);
    QCOMPARE(W.Seams->Messages.size(), std::size_t{1});
    QCOMPARE(W.Seams->Messages.front().Kind, TMessageKind::Error);
    QCOMPARE(W.Seams->Messages.front().Text, QString(Message).replace("PATH", Bad));
    QVERIFY(CursorBackEveryTime(*W.Seams));
    QCOMPARE(W.Status(), QStringLiteral("Load failed."));
    QCOMPARE(RowCount(W.Get<QTableView>("grdSummary")), 0);
    QCOMPARE(RowCount(W.Get<QTableView>("grdDetail")), 0);
    // What a failed load leaves as it was.
    QCOMPARE(W.Get<QLineEdit>("edtFile")->text(), Bad);
    QCOMPARE(W.Get<vok::TDateEdit>("deFrom")->Text(), QStringLiteral("2024-02-01"));
    QVERIFY(W.Get<QRadioButton>("rbRange")->isChecked());
    QCOMPARE(W.Get<QTabWidget>("pcMain")->currentIndex(), 1);

    // No file is loaded: the options draw nothing and there is nothing to save.
    W.Get<QSpinBox>("seTop")->setValue(3);
    QCOMPARE(RowCount(W.Get<QTableView>("grdSummary")), 0);
    QCOMPARE(W.Status(), QStringLiteral("Load failed."));
    W.Click("btnSaveReport");
    // The last message is taken because the first is still the one from the failed load.
    QCOMPARE(W.Seams->Messages.back().Text,
             QStringLiteral("Nothing to save - load a file and run Analyze first."));
    QVERIFY(W.Seams->SaveDialogs.empty());

    // Analyze tries the named file again.
    W.Get<QLineEdit>("edtFile")->setText(Good);
    W.Click("btnAnalyze");
    // Good, bad and this one make three reads. Analyze reads here because the failed load left no
    // file as the loaded one.
    QCOMPARE(W.Seams->Loads, 3);
    QCOMPARE(RowCount(W.Get<QTableView>("grdSummary")), 3);
}

#if defined(Q_OS_LINUX) || defined(Q_OS_WIN)
// A log that another program holds open for writing is refused as it stands, with the loader's
// message in the box; the status line says why and what reads it all the same.
void LoadingTest::logBeingWrittenSaysHowToReadIt() {
    const QTemporaryDir Dir;
    const QString Log = WriteFile(Dir, "ERRORS.txt", TwelveCodesLog());
    // The file has to stay open through both loads, as this is what makes the first one fail.
    // Being declared after Dir, it is closed before the folder is removed.
    QFile Writer(Log);
    QVERIFY(Writer.open(QIODevice::Append));
    const TWindowUnderTest W = MakeWindow();
    W.Load(Log);
    QCOMPARE(W.Seams->Messages.size(), std::size_t{1});
    QCOMPARE(W.Seams->Messages.front().Text, QStringLiteral("Unable to open file: ") + Log);
    // The box gives only the loader's short text; the reason and the way out stand in the status
    // line.
    QCOMPARE(W.Status(), QStringLiteral("Load failed. ") + Log +
                             QStringLiteral(" is being written by another program; tick Follow "
                                            "to read it while it is written."));

    // The file is still held open, so the only thing that differs from the first try is the tick.
    // The message count staying at 1 shows that the second load had nothing to complain about.
    W.Get<QCheckBox>("cbFollow")->setChecked(true);
    W.Load(Log);
    QCOMPARE(W.Seams->Messages.size(), std::size_t{1});
    QCOMPARE(RowCount(W.Get<QTableView>("grdSummary")), 12);
}
#endif

void LoadingTest::readErrorLeavesNoFileLoaded() {
    const QTemporaryDir Dir;
    const QString First = WriteFile(Dir, "ERRORS1.txt", TwelveCodesLog());
    const QString Second = WriteFile(Dir, "ERRORS2.txt", ErrorsLine("2024-02-10 08:00:00", "99"));
    const TWindowUnderTest W = MakeWindow();
    W.Load(First);
    // Switched on only after the first load, so there is a result on the screen that the failed
    // read has to clear.
    W.Seams->FailReading = true;
    W.Load(Second);

    QCOMPARE(W.Seams->Messages.size(), std::size_t{1});
    QCOMPARE(W.Seams->Messages.front().Kind, TMessageKind::Error);
    QCOMPARE(W.Seams->Messages.front().Text,
             QStringLiteral("Unable to read file \"%1\": Input/output error").arg(Second));
    QVERIFY(CursorBackEveryTime(*W.Seams));
    QCOMPARE(W.Status(), QStringLiteral("Load failed."));
    QCOMPARE(RowCount(W.Get<QTableView>("grdSummary")), 0);
    W.Get<QSpinBox>("seTop")->setValue(5);
    QCOMPARE(RowCount(W.Get<QTableView>("grdSummary")), 0);
    W.Click("btnSaveReport");
    QCOMPARE(W.Seams->Messages.back().Kind, TMessageKind::Information);
    QVERIFY(W.Seams->SaveDialogs.empty());

    // The path is unchanged, yet nothing of the file is taken as loaded: Analyze reads it.
    W.Seams->FailReading = false;
    W.Click("btnAnalyze");
    // First, Second and Second again. If the window remembered the path of the failed read as
    // loaded, the count would stay at 2 and the table would stay empty.
    QCOMPARE(W.Seams->Loads, 3);
    QCOMPARE(ColumnTexts(W.Get<QTableView>("grdSummary"), 0), QStringList({"99"}));
}

void LoadingTest::loadClearsTheLastAnalysisBeforeAnalysing() {
    const QTemporaryDir Dir;
    const QString First = WriteFile(Dir, "ERRORS1.txt", TwelveCodesLog());
    // Its first record is dated after its last: with "Date range:" the analysis stops.
    const QString Second = WriteFile(Dir, "ERRORS2.txt",
                                     ErrorsLine("2024-05-02 08:00:00", "99") +
                                         ErrorsLine("2024-05-01 08:00:00", "98"));
    const TWindowUnderTest W = MakeWindow();
    W.Load(First);
    QCOMPARE(RowCount(W.Get<QTableView>("grdSummary")), 12);
    // Chosen before the second load, since the analysis that follows the load already goes by it.
    W.Get<QRadioButton>("rbRange")->setChecked(true);
    W.Load(Second);

    QCOMPARE(W.Seams->Messages.size(), std::size_t{1});
    // A warning and not an error: the file itself was read, and only its analysis was refused.
    // That is why the status still tells of the 2 loaded records.
    QCOMPARE(W.Seams->Messages.front().Kind, TMessageKind::Warning);
    QCOMPARE(W.Status(),
             QStringLiteral("Loaded 2 error records (2024-05-02 to 2024-05-01) from ") + Second);
    // The first file's table is gone: it never stands under the second file's name.
    QCOMPARE(RowCount(W.Get<QTableView>("grdSummary")), 0);
    W.Click("btnSaveReport");
    QCOMPARE(W.Seams->Messages.back().Text,
             QStringLiteral("Nothing to save - load a file and run Analyze first."));
    QVERIFY(W.Seams->SaveDialogs.empty());
}

// The three buttons that need a file give the same answer, and a path of blanks or tabs counts as
// empty.
void LoadingTest::blankPathIsRefused_data() {
    QTest::addColumn<QString>("Button");
    QTest::addColumn<QString>("Typed");
    QTest::newRow("Load, empty") << "btnLoad"
                                 << "";
    QTest::newRow("Load, blanks") << "btnLoad"
                                  << " \t ";
    QTest::newRow("Analyze, empty") << "btnAnalyze"
                                    << "";
    QTest::newRow("Show Matches, blanks") << "btnShowDetail"
                                          << "  ";
}

void LoadingTest::blankPathIsRefused() {
    QFETCH(QString, Button);
    QFETCH(QString, Typed);
    const QTemporaryDir Dir;
    const QString Log = WriteFile(Dir, "ERRORS.txt", TwelveCodesLog());
    const TWindowUnderTest W = MakeWindow();
    W.Load(Log);
    W.Get<QLineEdit>("edtFile")->setText(Typed);
    W.Click(qPrintable(Button));

    QCOMPARE(W.Seams->Messages.size(), std::size_t{1});
    QCOMPARE(W.Seams->Messages.front().Kind, TMessageKind::Information);
    QCOMPARE(W.Seams->Messages.front().Text, QStringLiteral("Select an ERRORS file first."));
    // A blank path is turned down before anything is read or cleared, so unlike after a failed
    // load the old result stays whole. Show Matches does not change the page either.
    QCOMPARE(W.Seams->Loads, 1);
    QCOMPARE(W.Status(), TwelveCodesStatus);
    QCOMPARE(RowCount(W.Get<QTableView>("grdSummary")), 12);
    QCOMPARE(W.Get<QTabWidget>("pcMain")->currentIndex(), 0);
}

void LoadingTest::typedPathIsTrimmedAndNotReadAgain() {
    const QTemporaryDir Dir;
    const QString Log = WriteFile(Dir, "ERRORS.txt", TwelveCodesLog());
    const TWindowUnderTest W = MakeWindow();
    // The blanks are dropped for opening the file, but the edit keeps what was typed.
    const QString Typed = QStringLiteral(" \t") + Log + QStringLiteral("  ");
    W.Load(Typed);
    QCOMPARE(W.Seams->Loads, 1);
    QCOMPARE(W.Status(), TwelveCodesStatus);
    QCOMPARE(W.Get<QLineEdit>("edtFile")->text(), Typed);

    // Both buttons compare the trimmed path with that of the loaded file. Comparing the raw text
    // would cost a second read for each click.
    W.Click("btnAnalyze");
    W.Click("btnShowDetail");
    QCOMPARE(W.Seams->Loads, 1);
    // No code was entered, so the matches are all the records of the log.
    QCOMPARE(RowCount(W.Get<QTableView>("grdDetail")), vok::test::TwelveCodesTotal);
}

void LoadingTest::letterCaseOfThePathCounts() {
    const QTemporaryDir Dir;
    const QString Lower = WriteFile(Dir, "errors.txt", TwelveCodesLog());
    // The names differ only in letter case. A comparison that ignored case would take the second
    // for the file already loaded, and Analyze would not read it.
    const QString Upper = WriteFile(Dir, "ERRORS.txt", ErrorsLine("2024-02-10 08:00:00", "99"));
    const TWindowUnderTest W = MakeWindow();
    W.Load(Lower);
    W.Get<QLineEdit>("edtFile")->setText(Upper);
    W.Click("btnAnalyze");
    QCOMPARE(W.Seams->Loads, 2);
    QCOMPARE(ColumnTexts(W.Get<QTableView>("grdSummary"), 0), QStringList({"99"}));
}

void LoadingTest::loadReadsAgainAndResetsTheDates() {
    const QTemporaryDir Dir;
    const QString Log = WriteFile(Dir, "ERRORS.txt", TwelveCodesLog());
    const TWindowUnderTest W = MakeWindow();
    W.Load(Log);
    // A date that is surely not the log's own, so the check below sees whether the load wrote the
    // edit again.
    W.Get<vok::TDateEdit>("deFrom")->SetDate({2020, 1, 1});
    // Load reads the file even when its path has not changed; Analyze does so only when that file
    // is not the loaded one.
    W.Click("btnLoad");
    QCOMPARE(W.Seams->Loads, 2);
    QCOMPARE(W.Get<vok::TDateEdit>("deFrom")->Text(), QStringLiteral("2024-02-01"));
}

void LoadingTest::recordDateThatIsNoCalendarDateKeepsTheEdit() {
    const QTemporaryDir Dir;
    // February 2024 has 29 days, so neither date exists. The loader takes the records all the
    // same, but the date edits cannot show such dates.
    const QString Log = WriteFile(Dir, "ERRORS.txt",
                                  ErrorsLine("2024-02-30 08:00:00", "17") +
                                      ErrorsLine("2024-02-31 08:00:00", "17"));
    const TWindowUnderTest W = MakeWindow();
    W.Get<QRadioButton>("rbRange")->setChecked(true);
    W.Load(Log);
    // Both edits keep today's date, so the range holds neither record.
    QCOMPARE(W.Get<vok::TDateEdit>("deFrom")->Text(), QStringLiteral("2024-03-01"));
    QCOMPARE(W.Get<vok::TDateEdit>("deTo")->Text(), QStringLiteral("2024-03-01"));
    // One of the two records is counted, and the status gives its date as it was written in the
    // log.
    QCOMPARE(W.Status(), QStringLiteral("Num of errors: 1   Unique errors: 1   Showing top 1 from "
                                        "2024-02-30 to 2024-02-30"));
}

void LoadingTest::progressIsShownWhileLoading() {
    const QTemporaryDir Dir;
    QByteArray Big;
    const QByteArray Description(200, 'x');
    int Records = 0;
    // Big enough for the loader to report on the way. Each record takes more than 200 bytes, so 3
    // MiB hold fewer than 15,800 of them, and the count stays at five digits.
    while (Big.size() < 3 * 1024 * 1024) {
        Big += ErrorsLine("2024-02-10 08:00:00", "17", "S", Description);
        ++Records;
    }
    const QString Log = WriteFile(Dir, "ERRORS.txt", Big);
    // The records are counted with their digits grouped, as the locale writes them.
    const QLocale LocaleBefore;
    // Fixes the grouping sign to a comma, whatever the machine is set to; the expected text below
    // is built with one.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const TWindowUnderTest W = MakeWindow();
    auto* Bar = W.Get<QProgressBar>("pbLoad");
    auto* Panel = W.Get<QWidget>("pnlLoadProgress");
    QVERIFY(!Panel->isVisible());
    QStringList Progress;
    QList<bool> Shown;
    // Text and visibility are noted at the moment of each change, because the panel is hidden
    // again by the time Load() returns.
    QObject::connect(Bar, &QProgressBar::valueChanged, Bar, [&] {
        Progress << Bar->text();
        Shown << Panel->isVisible();
    });
    const QString Before = W.Status();
    QSignalSpy Texts(W.Get<vok::TStatusLine>("sbMain"), &vok::TStatusLine::textChanged);
    W.Load(Log);

    // How often the loader reports is its own affair; the last report is the whole file.
    QVERIFY(!Progress.isEmpty());
    QVERIFY(Progress.front().startsWith(QLatin1String("Loading...")));
    QLocale::setDefault(LocaleBefore);
    QVERIFY(Records > 9999);
    // The size is rounded to the nearest KB: 3,146,328 bytes give 3073, as 512 are added before
    // dividing. The last three digits of the record count are padded with zeros, so 15034 becomes
    // "15,034" and not "15,34".
    QCOMPARE(Bar->text(), QStringLiteral("Loading... 100% (%1 of %1 KB), %2,%3 records")
                              .arg((Big.size() + 512) / 1024)
                              .arg(Records / 1000)
                              .arg(Records % 1000, 3, 10, QLatin1Char('0')));
    QVERIFY(!Shown.contains(false));
    QVERIFY(!Panel->isVisible());
    // The status text moves on only when the load has ended.
    QVERIFY(Texts.size() >= 1);
    // The first text to arrive is already the one for the finished load. Any progress written to
    // the status line would have come before it.
    QVERIFY(Texts.front().front().toString().startsWith(QLatin1String("Loaded ")));
    QVERIFY(Before != W.Status());
    QVERIFY(W.Status().startsWith(QLatin1String("Num of errors: ")));
}

void LoadingTest::progressOfManyRecordsStaysOnOneLine_data() {
    QTest::addColumn<QLocale>("Locale");
    QTest::addColumn<QString>("Text");
    // Only the record count follows the locale; the megabytes stay ungrouped in both rows. 3789 of
    // 10240 is 37.002 percent, shown as 37.
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates)
                             << "Loading... 37% (3789 of 10240 MB), 12,741,763 records";
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany)
                            << "Loading... 37% (3789 of 10240 MB), 12.741.763 records";
}

// Eight digits of records and a file of gigabytes: the bar widens to its text, which stays one
// line in a window of 960 by 620.
void LoadingTest::progressOfManyRecordsStaysOnOneLine() {
#ifdef Q_OS_WIN
    QSKIP("the Windows style under Wine draws the progress wider than the window; not yet fitted "
          "there");
#endif
    QFETCH(QLocale, Locale);
    QFETCH(QString, Text);
    const QLocale Before;
    // Set before the panel writes its text and put back right after, so that the text is made
    // under the row's locale.
    QLocale::setDefault(Locale);
    const TWindowUnderTest W = MakeWindow();
    W.Window->resize(960, 620);
    auto* Panel = W.Get<vok::TLoadProgressPanel>("pnlLoadProgress");
    // The panel is driven directly, as no test could write a file of 10 GB just to see its
    // progress.
    Panel->Begin();
    // 64 bits are needed: 10240 MB are 10,737,418,240 bytes, more than 32 bits can hold.
    constexpr std::uint64_t MB = std::uint64_t{1} << 20;
    Panel->SetProgress(3789 * MB, 10240 * MB, 12741763);
    QLocale::setDefault(Before);
    auto* Bar = W.Get<QProgressBar>("pbLoad");
    QCOMPARE(Bar->text(), Text);
    QTRY_VERIFY(Bar->isVisible());
    // Lets the pending layout work finish; widths measured before that would be those from before
    // the text was set.
    QApplication::processEvents();
    // Measured with the bar's own font, so the check holds for whatever font the machine uses.
    QVERIFY2(Bar->contentsRect().width() >= Bar->fontMetrics().horizontalAdvance(Text),
             qPrintable(QStringLiteral("%1 < %2")
                            .arg(Bar->contentsRect().width())
                            .arg(Bar->fontMetrics().horizontalAdvance(Text))));
    // Inside the window, not pushed past its edge.
    QVERIFY(QRect(Bar->mapTo(W.Window.get(), QPoint(0, 0)), Bar->size()).right() <
            W.Window->width());
    Panel->End();
}

void LoadingTest::longLoaderMessageIsShortened_data() {
    QTest::addColumn<QByteArray>("Line");
    QTest::addColumn<QString>("Start");
    QTest::newRow("gigantic line") << QByteArray(300000, 'x')
                                   << "Improperly formatted ERRORS file, or file corrupted!\n"
                                      "Line 1: xxxxxxxxxx";
    QByteArray Binary;
    // A line break inside would split the line, so both of its characters are left out. With 26
    // left out too, 252 values remain; 20 repeats and the zero byte in front make 5041 bytes.
    for (int Byte = 1; Byte < 256; ++Byte)
        if (Byte != '\n' && Byte != '\r' && Byte != 26)
            Binary += static_cast<char>(Byte);
    // The zero byte is added by count, because a string literal would end at it. The message has
    // to spell it out as the four characters \x00.
    QTest::newRow("binary line") << QByteArray(1, '\0') + Binary.repeated(20)
                                 << "Improperly formatted ERRORS file, or file corrupted!\n"
                                    "Line 1: \\x00\\x01\\x02";
}

void LoadingTest::longLoaderMessageIsShortened() {
    QFETCH(QByteArray, Line);
    QFETCH(QString, Start);
    const QTemporaryDir Dir;
    // The line end added here is not part of the length the message tells: the first row has to
    // end in "... (300000 bytes)".
    const QString Log = WriteFile(Dir, "ERRORS.txt", Line + '\n');
    const TWindowUnderTest W = MakeWindow();
    W.Load(Log);
    QCOMPARE(W.Seams->Messages.size(), std::size_t{1});
    const QString Shown = W.Seams->Messages.front().Text;
    QVERIFY2(Shown.startsWith(Start), qPrintable(Shown.left(80)));
    QVERIFY(Shown.size() <= 401);
    // The loader's message quotes the line in short and tells its whole length.
    QVERIFY2(Shown.endsWith(QStringLiteral("... (%1 bytes)").arg(Line.size())),
             qPrintable(Shown.right(40)));
    // Control characters must not reach the box raw; only line feed and tab may.
    for (const QChar Char : Shown)
        QVERIFY(Char.unicode() >= 32 || Char == u'\n' || Char == u'\t');
}

void LoadingTest::errorInAHandlerIsShownAndTheWindowGoesOn() {
    const QTemporaryDir Dir;
    const QString Log = WriteFile(Dir, "ERRORS.txt", TwelveCodesLog());
    const TWindowUnderTest W = MakeWindow();
    W.Load(Log);
    // Set after the load, whose own analysis needs the clock too.
    W.Seams->ClockFails = true;
    W.Click("btnAnalyze");
    QCOMPARE(W.Seams->Messages.size(), std::size_t{1});
    QCOMPARE(W.Seams->Messages.front().Kind, TMessageKind::Error);
    QCOMPARE(W.Seams->Messages.front().Text, QStringLiteral("The clock cannot be read."));
    QVERIFY(CursorBackEveryTime(*W.Seams));
    // The failed analysis leaves the earlier result's status standing.
    QCOMPARE(W.Status(), TwelveCodesStatus);

    // The next analysis runs: a day count of 1 holds none of the February records.
    W.Seams->ClockFails = false;
    // Today is 2024-03-01 for the fake clock, and the last record is of 2024-02-28. One day back
    // reaches only 2024-02-29.
    W.Get<QSpinBox>("sePastDays")->setValue(1);
    W.Click("btnAnalyze");
    QCOMPARE(W.Status(), QStringLiteral("No errors found within the specified date range."));
    QCOMPARE(RowCount(W.Get<QTableView>("grdSummary")), 0);
    // Finding nothing is told in the status line alone, so the only box is still the one about the
    // clock.
    QCOMPARE(W.Seams->Messages.size(), std::size_t{1});
}

#ifdef Q_OS_LINUX
void LoadingTest::fileNameThatIsNotUtf8StillLoads() {
    const QTemporaryDir Dir;
    // The bytes FF and FE never occur in UTF-8, so a QString cannot carry this name unchanged. It
    // is therefore kept as raw bytes, and the file is made with the system calls.
    const std::string Name = QFile::encodeName(Dir.path()).toStdString() + "/ERRORS_\xff\xfe.txt";
    const QByteArray Bytes = TwelveCodesLog();
    const int Fd = ::open(Name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(Fd >= 0);
    QCOMPARE(::write(Fd, Bytes.constData(), static_cast<std::size_t>(Bytes.size())),
             static_cast<ssize_t>(Bytes.size()));
    ::close(Fd);
    // QTemporaryDir cannot name this file to remove it.
    const std::unique_ptr<const char, void (*)(const char*)> Remove(
        Name.c_str(), [](const char* Path) { ::unlink(Path); });

    // Named on the command line.
    const TWindowUnderTest W = MakeWindow({Name});
    QCOMPARE(W.Seams->Loads, 1);
    QVERIFY(W.Seams->Messages.empty());
    QCOMPARE(W.Status(), TwelveCodesStatus);
    W.Click("btnAnalyze");
    // Analyze still takes the file as loaded, although the text in the edit cannot spell its name
    // byte for byte.
    QCOMPARE(W.Seams->Loads, 1);

    // Dropped: the URL carries the bytes as %FF%FE.
    const TWindowUnderTest Dropped = MakeWindow();
    // The slashes are exempt from the encoding so that the path keeps its parts. fromEncoded()
    // takes the escapes as they are, where building the URL from a QString would already have lost
    // the two bytes.
    Drop(Dropped.Window.get(),
         {QUrl::fromEncoded("file://" + QByteArray::fromStdString(Name).toPercentEncoding("/"))});
    Dropped.Settle();
    QCOMPARE(Dropped.Seams->Loads, 1);
    QVERIFY(Dropped.Seams->Messages.empty());
    QCOMPARE(Dropped.Status(), TwelveCodesStatus);
}
#endif

// Makes the application object, runs the slots and returns the result. The class is defined in a
// .cpp with Q_OBJECT, so the generated .moc has to be included after it.
QTEST_MAIN(LoadingTest)
#include "loading_test.moc"
