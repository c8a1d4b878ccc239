// SPDX-License-Identifier: GPL-3.0-or-later
// Saving the ranked table: the report's bytes, the save dialog, the refusal, and writes that fail
// without leaving half a file behind.

#include "window_test_support.h"

#include "ui/date_edit.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/resource.h>
#endif
#ifndef _WIN32
#include "report_targets/report_targets.h"

#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace vok::test;
using vok::TMessageKind;

namespace {

// Three codes: 17 twice, then 1001 and the six-byte code text 0x3E9A (16026) once each.
QByteArray ReportLog() {
    // The umlaut's bytes stand in a string piece of their own: a hex escape takes in all hex
    // digits that follow, so the b and e of "berhitzung" would otherwise become part of it.
    return ErrorsLine("2024-02-01 08:00:00", "17", "S1", "text") +
           ErrorsLine("2024-02-01 09:00:00", "17", "S1", "text") +
           ErrorsLine("2024-02-02 08:00:00", "1001", "SRV",
                      "\xc3\x9c"
                      "berhitzung") +
           ErrorsLine("2024-02-03 08:00:00", "0x3E9A", "AX", "long code");
}

const QString NothingToSave =
    QStringLiteral("Nothing to save - load a file and run Analyze first.");

} // namespace

// The tests steer the save dialog through W.Seams: SaveAnswer is set before btnSaveReport is
// clicked, and SaveDialogs and Messages then tell what the window asked and said. Each test, and
// each data row, builds its own folder and window, so nothing carries over from one to the next.
// Qt Test runs a slot once for each row that the slot of the same name plus _data adds.
class ReportTest : public QObject {
    Q_OBJECT
private slots:
    void savedReportHoldsTheShownTable();
    void reportFollowsTheDisplayOptions_data();
    void reportFollowsTheDisplayOptions();
    void dialogProposesTheSameNameEveryTime();
    void cancelledDialogWritesNothing();
    void nothingToSaveIsRefused_data();
    void nothingToSaveIsRefused();
    void unwritableTargetIsReported_data();
    void unwritableTargetIsReported();
#ifdef Q_OS_LINUX
    // Linux only, as the test provokes the failure with a file size limit and its signal.
    void failedWriteKeepsTheEarlierFile();
#endif
    void reportMatchesTheCommandLine_data();
    void reportMatchesTheCommandLine();
    void healthOptionAddsItsSectionAfterTheTable();
#ifndef _WIN32
    void reportTargets_data();
    void reportTargets();
#endif
};

void ReportTest::savedReportHoldsTheShownTable() {
    const QTemporaryDir Dir;
    const QString Log = WriteFile(Dir, "ERRORS.txt", ReportLog());
    const QString Target = Dir.filePath("report.txt");
    const TWindowUnderTest W = MakeWindow();
    W.Load(Log);
    W.Seams->SaveAnswer = Target;
    W.Click("btnSaveReport");

    // The log has 2 + 1 + 1 = 4 records under 3 codes, and the scope line names the 3 rows shown.
    // Codes are right-aligned to five characters: 17 gets three spaces, while the six characters
    // of 0x3E9A are kept whole and push the rest of their row one place to the right. The time
    // stamp is a fixed text, so the window must run on a fixed clock.
    const QByteArray Expected = "VOK - ERRORS Log Summary Report\r\n"
                                "File: " +
                                Log.toUtf8() +
                                "\r\n"
                                "Generated: 2024-03-01 12:34:56\r\n"
                                "\r\n"
                                "Num of Errors: 4\r\n"
                                "Unique Errors: 3\r\n"
                                "Displaying top 3 errors from 2024-02-01 to 2024-02-03.\r\n"
                                "\r\n"
                                "Err#  Freq.  Source  Error Description\r\n"
                                "-----------------------------------------------------------\r\n"
                                "   17     2  S1  text\r\n"
                                " 1001     1  SRV  \xc3\x9c"
                                "berhitzung\r\n"
                                "0x3E9A     1  AX  long code\r\n";
    QCOMPARE(ReadFile(Target), Expected);
    QVERIFY(W.Seams->Messages.empty());
    QCOMPARE(W.Status(), QStringLiteral("Report saved to ") + QDir::toNativeSeparators(Target));
    // Besides the log there is just the report: no helper file of the save stays in the folder.
    QCOMPARE(QDir(Dir.path()).entryList(QDir::Files), QStringList({"ERRORS.txt", "report.txt"}));
}

void ReportTest::reportFollowsTheDisplayOptions_data() {
    QTest::addColumn<int>("Top");
    QTest::addColumn<bool>("ShowAll");
    QTest::addColumn<bool>("NonRecoverable");
    QTest::addColumn<QByteArray>("Scope"); // line 7
    QTest::addColumn<int>("TableLines");
    // The scope line names the number of rows shown, not the number asked for, which the next two
    // rows bring out: show all overrides a top of 1 and gives 3, and a top of 20 gives 2 where
    // just two codes lie above 1000 (1001 and 0x3E9A, which is 16026).
    QTest::newRow("top 1") << 1 << false << false
                           << QByteArray("Displaying top 1 errors from 2024-02-01 to 2024-02-03.")
                           << 1;
    QTest::newRow("show all still says top")
        << 1 << true << false
        << QByteArray("Displaying top 3 errors from 2024-02-01 to 2024-02-03.") << 3;
    QTest::newRow("non-recoverable")
        << 20 << false << true
        << QByteArray("Showing top 2 non-recoverable errors from 2024-02-01 to 2024-02-03.") << 2;
}

void ReportTest::reportFollowsTheDisplayOptions() {
    QFETCH(int, Top);
    QFETCH(bool, ShowAll);
    QFETCH(bool, NonRecoverable);
    QFETCH(QByteArray, Scope);
    QFETCH(int, TableLines);
    const QTemporaryDir Dir;
    const QString Target = Dir.filePath("report.txt");
    const TWindowUnderTest W = MakeWindow();
    W.Load(WriteFile(Dir, "ERRORS.txt", ReportLog()));
    // The options change after the load and btnAnalyze is not clicked: the report has to follow
    // them without a new analysis.
    W.Get<QSpinBox>("seTop")->setValue(Top);
    W.Get<QCheckBox>("cbShowAll")->setChecked(ShowAll);
    W.Get<QCheckBox>("cbNonRec")->setChecked(NonRecoverable);
    W.Seams->SaveAnswer = Target;
    W.Click("btnSaveReport");

    // Splitting at the line feed leaves the carriage return on each piece, so the comparisons
    // below check the CRLF line ends too.
    const QList<QByteArray> Lines = ReadFile(Target).split('\n');
    // Ten lines stand before the ranked rows: title, file, time stamp, blank, two counts, scope,
    // blank, column titles and rule. With top 1 that makes 10 + 1 + 1 = 12 pieces.
    QCOMPARE(Lines.size(), 10 + TableLines + 1); // the last line end leaves an empty piece
    // The count of unique codes covers the whole period: it stays 3 even where the options leave
    // one or two rows in the table.
    QCOMPARE(Lines.at(5), QByteArray("Unique Errors: 3\r"));
    QCOMPARE(Lines.at(6), Scope + '\r');
    QCOMPARE(Lines.back(), QByteArray());
}

void ReportTest::dialogProposesTheSameNameEveryTime() {
    const QTemporaryDir Dir;
    const TWindowUnderTest W = MakeWindow();
    W.Load(WriteFile(Dir, "ERRORS.txt", ReportLog()));
    W.Seams->SaveAnswer = Dir.filePath("first.txt");
    W.Click("btnSaveReport");
    // A different name is chosen the second time, so a dialog that proposed the last chosen name
    // would show up in the loop below.
    W.Seams->SaveAnswer = Dir.filePath("second.txt");
    W.Click("btnSaveReport");

    QCOMPARE(W.Seams->SaveDialogs.size(), std::size_t{2});
    for (const vok::TFileDialogSettings& Dialog : W.Seams->SaveDialogs) {
        QCOMPARE(Dialog.Title, QStringLiteral("Save report as"));
        QCOMPARE(Dialog.FileName, QStringLiteral("VOK_Report.txt"));
        QCOMPARE(Dialog.DefaultSuffix, QStringLiteral("txt"));
        QCOMPARE(Dialog.Filters, QStringList({"Text files (*.txt)", "All files (*)"}));
    }
    QVERIFY(QFile::exists(Dir.filePath("first.txt")));
    QVERIFY(QFile::exists(Dir.filePath("second.txt")));
}

void ReportTest::cancelledDialogWritesNothing() {
    const QTemporaryDir Dir;
    const TWindowUnderTest W = MakeWindow();
    W.Load(WriteFile(Dir, "ERRORS.txt", ReportLog()));
    const QString Before = W.Status();
    // An empty answer stands for a dialog closed without choosing a file.
    W.Seams->SaveAnswer.reset();
    W.Click("btnSaveReport");
    QCOMPARE(W.Seams->SaveDialogs.size(), std::size_t{1});
    QVERIFY(W.Seams->Messages.empty());
    QCOMPARE(W.Status(), Before);
    QCOMPARE(QDir(Dir.path()).entryList(QDir::Files), QStringList({"ERRORS.txt"}));
}

void ReportTest::nothingToSaveIsRefused_data() {
    QTest::addColumn<QString>("Before");
    // This value matches no branch in the test, so the window stays as MakeWindow() gives it.
    QTest::newRow("no file loaded") << "nothing";
    QTest::newRow("after a failed load") << "failed load";
    QTest::newRow("no record in the period") << "empty period";
    QTest::newRow("no code above 1000") << "no non-recoverable";
}

void ReportTest::nothingToSaveIsRefused() {
    QFETCH(QString, Before);
    const QTemporaryDir Dir;
    const TWindowUnderTest W = MakeWindow();
    if (Before == QLatin1String("failed load")) {
        W.Load(WriteFile(Dir, "ERRORS.txt", ReportLog()));
        // The good load comes first, so that a table left over from it would be caught: after the
        // failed load it must no longer be possible to save it.
        W.Load(Dir.filePath("missing.txt"));
    } else if (Before == QLatin1String("empty period")) {
        W.Load(WriteFile(Dir, "ERRORS.txt", ReportLog()));
        // The window's today is 2024-03-01 and the last record is from 2024-02-03, so a period of
        // one day holds none.
        W.Get<QSpinBox>("sePastDays")->setValue(1);
        W.Click("btnAnalyze");
    } else if (Before == QLatin1String("no non-recoverable")) {
        // Code 1000 is the edge: non-recoverable starts above it, so the filter leaves an empty
        // table although a record is loaded.
        W.Load(WriteFile(Dir, "ERRORS.txt", ErrorsLine("2024-02-01 08:00:00", "1000")));
        W.Get<QCheckBox>("cbNonRec")->setChecked(true);
    }
    // Drops whatever the preparation reported, so the count of one below is the message of the
    // save alone.
    W.Seams->Messages.clear();
    const QString Status = W.Status();
    // A usable answer is ready although no dialog should ask for it: if the refusal failed, the
    // report would be written and the last check would see it.
    W.Seams->SaveAnswer = Dir.filePath("report.txt");
    W.Click("btnSaveReport");

    QCOMPARE(W.Seams->Messages.size(), std::size_t{1});
    QCOMPARE(W.Seams->Messages.front().Kind, TMessageKind::Information);
    QCOMPARE(W.Seams->Messages.front().Text, NothingToSave);
    QVERIFY(W.Seams->SaveDialogs.empty());
    QCOMPARE(W.Status(), Status);
    QVERIFY(!QFile::exists(Dir.filePath("report.txt")));
}

void ReportTest::unwritableTargetIsReported_data() {
    QTest::addColumn<QString>("Target"); // DIR stands for a fresh folder
    QTest::newRow("folder missing") << "DIR/missing/report.txt";
    // ERRORS.txt is the loaded log itself, used here as if it were a folder.
    QTest::newRow("folder is a file") << "DIR/ERRORS.txt/report.txt";
    QTest::newRow("name is a folder") << "DIR/sub";
}

void ReportTest::unwritableTargetIsReported() {
    QFETCH(QString, Target);
    const QTemporaryDir Dir;
    // Needed by the row whose target is a folder; the other rows do not touch it. The file listing
    // at the end leaves it out, since it asks for files alone.
    QVERIFY(QDir(Dir.path()).mkdir(QStringLiteral("sub")));
    Target.replace(QLatin1String("DIR"), Dir.path());
    const TWindowUnderTest W = MakeWindow();
    W.Load(WriteFile(Dir, "ERRORS.txt", ReportLog()));
    const QString Status = W.Status();
    W.Seams->SaveAnswer = Target;
    W.Click("btnSaveReport");

    QCOMPARE(W.Seams->Messages.size(), std::size_t{1});
    const TFakeSeams::TMessage& Message = W.Seams->Messages.front();
    QCOMPARE(Message.Kind, TMessageKind::Error);
    // Only the start of the message is fixed: the reason after it differs with the row and the
    // system.
    const QString Start =
        QStringLiteral("Unable to create file \"%1\": ").arg(QDir::toNativeSeparators(Target));
    QVERIFY2(Message.Text.startsWith(Start), qPrintable(Message.Text));
    QVERIFY(Message.Text.size() > Start.size()); // the system's reason follows
    QCOMPARE(W.Status(), Status);
    QCOMPARE(QDir(Dir.path()).entryList(QDir::Files), QStringList({"ERRORS.txt"}));
}

#ifdef Q_OS_LINUX
void ReportTest::failedWriteKeepsTheEarlierFile() {
    const QTemporaryDir Dir;
    const TWindowUnderTest W = MakeWindow();
    W.Load(WriteFile(Dir, "ERRORS.txt", ReportLog()));
    const QString Target = WriteFile(Dir, "report.txt", "earlier report\r\n");
    W.Seams->SaveAnswer = Target;

    // No file of this process may grow past 64 bytes: the report's write fails part-way, as it
    // does on a full disk.
    rlimit Before{};
    // The old limit is kept so that it can be put back after the save; it holds for the whole
    // process, not just for the report.
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &Before), 0);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write return the error "File too large" instead.
    const auto OldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit Small = Before;
    Small.rlim_cur = 64;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &Small), 0);
    // No check stands between the click and the two restoring calls: a failing QCOMPARE returns at
    // once and would leave the limit in force for the tests that follow.
    W.Click("btnSaveReport");
    ::setrlimit(RLIMIT_FSIZE, &Before);
    std::signal(SIGXFSZ, OldHandler);

    QCOMPARE(W.Seams->Messages.size(), std::size_t{1});
    QCOMPARE(W.Seams->Messages.front().Text,
             QStringLiteral("Unable to write file \"%1\": File too large").arg(Target));
    // The earlier report must survive byte for byte, so the target may not be emptied or
    // overwritten before the new content is written in full.
    QCOMPARE(ReadFile(Target), QByteArray("earlier report\r\n"));
    QCOMPARE(QDir(Dir.path()).entryList(QDir::Files), QStringList({"ERRORS.txt", "report.txt"}));
}
#endif

// The test functions defined below this point still belong to the program: the main function and
// the moc code need just their declarations in the class.
QTEST_MAIN(ReportTest)
#include "report_test.moc"

namespace {

// Forty records over February 2024, codes on both sides of 1000 with tied counts.
QByteArray MixedLog() {
    // 0x3E9 is 1001 in hexadecimal, so the log holds one number in two spellings, and both
    // programs must treat them alike.
    static const char* const Codes[] = {"17", "1001", "205", "0x3E9", "1500", "77", "2003", "12"};
    QByteArray Log;
    for (int I = 0; I < 40; ++I) {
        // The days run from 01 to 28 and start again: I = 27 gives 28 and I = 28 gives 01. The log
        // is therefore not in order of time, and the first twelve days have two records each.
        const QByteArray Date =
            QByteArray("2024-02-") + QByteArray::number(1 + I % 28).rightJustified(2, '0');
        // The index mixes the codes without a random source, so each run sees the same log. I = 2
        // gives 14 % 8 = 6 and I = 3 gives 22 % 8 = 6, both "2003", but with the sources S2 and
        // S0: one code comes with several sources and texts.
        Log += ErrorsLine(Date + " 10:00:00", Codes[(I * 7 + I / 3) % 8],
                          "S" + QByteArray::number(I % 3), "text " + QByteArray::number(I));
    }
    return Log;
}

} // namespace

void ReportTest::reportMatchesTheCommandLine_data() {
    QTest::addColumn<QStringList>("Period"); // empty: past 30 days from 2024-03-01
    QTest::addColumn<int>("Top");
    QTest::addColumn<bool>("ShowAll");
    QTest::addColumn<bool>("NonRecoverable");
    QTest::addColumn<bool>("Health"); // the Health option, --health on the command line
    QTest::newRow("past days, top 3") << QStringList() << 3 << false << false << false;
    // The top of 5 goes to the window alone: with show all the command line gets --all in place of
    // --top.
    QTest::newRow("range, all") << QStringList({"2024-02-05", "2024-02-20"}) << 5 << true << false
                                << false;
    QTest::newRow("range, non-recoverable")
        << QStringList({"2024-02-01", "2024-02-28"}) << 20 << false << true << false;
    QTest::newRow("past days, health") << QStringList() << 3 << false << false << true;
    QTest::newRow("range, non-recoverable, health")
        << QStringList({"2024-02-05", "2024-02-20"}) << 20 << false << true << true;
}

// The window and vok report write the same bytes for the same file, period and options, but for
// the time stamp.
void ReportTest::reportMatchesTheCommandLine() {
    QFETCH(QStringList, Period);
    QFETCH(int, Top);
    QFETCH(bool, ShowAll);
    QFETCH(bool, NonRecoverable);
    QFETCH(bool, Health);
    const QTemporaryDir Dir;
    const QString Log = WriteFile(Dir, "ERRORS.txt", MixedLog());
    const QString Target = Dir.filePath("window.txt");

    const TWindowUnderTest W = MakeWindow();
    // The dash after -o sends the report to standard output, where the test reads it.
    QStringList Arguments = {"report", Log, "-o", "-"};
    if (Period.isEmpty()) {
        // The command line needs --today to count its 30 days back from the same day as the
        // window.
        W.Get<QSpinBox>("sePastDays")->setValue(30);
        Arguments << "--days"
                  << "30"
                  << "--today"
                  << "2024-03-01";
    } else {
        Arguments << "--from" << Period[0] << "--to" << Period[1];
    }
    W.Load(Log);
    if (!Period.isEmpty()) {
        // The test does not click rbRange: typing a date has to select the range by itself, which
        // the check after these lines confirms.
        W.Get<vok::TDateEdit>("deFrom")->Editor()->setText(Period[0]);
        W.Get<vok::TDateEdit>("deTo")->Editor()->setText(Period[1]);
        QVERIFY(W.Get<QRadioButton>("rbRange")->isChecked());
    }
    W.Get<QSpinBox>("seTop")->setValue(Top);
    W.Get<QCheckBox>("cbShowAll")->setChecked(ShowAll);
    W.Get<QCheckBox>("cbNonRec")->setChecked(NonRecoverable);
    if (ShowAll)
        Arguments << "--all";
    else
        Arguments << "--top" << QString::number(Top);
    if (NonRecoverable)
        Arguments << "--non-recoverable";
    W.Get<QCheckBox>("cbHealthReport")->setChecked(Health);
    if (Health)
        Arguments << "--health";
    // In the range rows the dates were typed after the load, so the period has to be analyzed
    // before the save.
    W.Click("btnAnalyze");
    W.Seams->SaveAnswer = Target;
    W.Click("btnSaveReport");

    QProcess Vok;
    // VOK_CLI_PATH must be defined by the build as a string literal, as QStringLiteral takes
    // nothing else.
    Vok.start(QStringLiteral(VOK_CLI_PATH), Arguments);
    QVERIFY(Vok.waitForFinished(30000));
    QCOMPARE(Vok.exitCode(), 0);
    // Both sides are split at the line feed alone, so a difference in carriage returns makes the
    // comparison fail too.
    QList<QByteArray> FromCli = Vok.readAllStandardOutput().split('\n');
    QList<QByteArray> FromWindow = ReadFile(Target).split('\n');
    // A report without a row has 10 lines before the table and the empty last piece, 11 in all.
    // More than 11 rules out that two empty tables pass as equal.
    QVERIFY(FromWindow.size() > 11);
    // Makes sure that the third line is the time stamp before it is taken out; on both sides it is
    // the one line allowed to differ.
    QVERIFY(FromCli.at(2).startsWith("Generated: "));
    FromCli.removeAt(2);
    FromWindow.removeAt(2);
    QCOMPARE(FromWindow, FromCli);
}

// The option adds the section after the ranked table and changes nothing before it; without it
// the report is what it was.
void ReportTest::healthOptionAddsItsSectionAfterTheTable() {
    const QTemporaryDir Dir;
    const QString Log = WriteFile(Dir, "ERRORS.txt", ReportLog());
    const TWindowUnderTest W = MakeWindow();
    W.Load(Log);
    // Sets the option anew for each save and returns the bytes written, so three saves of one
    // window can be compared.
    const auto SaveAs = [&](const QString& Name, bool Health) {
        W.Get<QCheckBox>("cbHealthReport")->setChecked(Health);
        W.Seams->SaveAnswer = Dir.filePath(Name);
        W.Click("btnSaveReport");
        return ReadFile(Dir.filePath(Name));
    };
    // The order off, on, off shows that the option leaves nothing behind. The byte comparison of
    // the first and last report also needs their time stamps to be equal, which the fixed clock
    // provides.
    const QByteArray Before = SaveAs(QStringLiteral("before.txt"), false);
    const QByteArray With = SaveAs(QStringLiteral("health.txt"), true);
    const QByteArray After = SaveAs(QStringLiteral("after.txt"), false);
    QVERIFY(W.Seams->Messages.empty());
    QCOMPARE(After, Before);
    QVERIFY(With.startsWith(Before));
    const QByteArray Section = With.mid(Before.size());
    QVERIFY2(Section.startsWith("\r\nHealth (alarm management: ISA-18.2 / IEC 62682, EEMUA 191)\r\n"
                                "Flood: more than 10 records in 10 minutes. Chattering: 3 or more "
                                "records of one code within 60 seconds.\r\n"),
             Section.constData());
    // The log has four records in three days, far from ten in ten minutes, and its two records of
    // code 17 lie an hour apart, so both counts are zero.
    QVERIFY2(Section.contains("\r\nFloods: 0\r\n"), Section.constData());
    QVERIFY2(Section.endsWith("\r\nChattering codes: 0\r\n"), Section.constData());
}

#ifndef _WIN32
namespace {

// What the window showed after a save: its status line and the texts of its message boxes,
// each marked with its kind.
struct TSaveAnswer {
    QString Status;
    QStringList Messages;
};

// Every kind but Error comes out as "other: ", so a failed save reported as mere information does
// not match the text reportTargets() expects.
TSaveAnswer AnswerOf(const TWindowUnderTest& W) {
    TSaveAnswer Answer{W.Status(), {}};
    for (const TFakeSeams::TMessage& Message : W.Seams->Messages)
        Answer.Messages << (Message.Kind == TMessageKind::Error ? QStringLiteral("error: ")
                                                                : QStringLiteral("other: ")) +
                               Message.Text;
    return Answer;
}

// Clicks "Save Report..." in a child process that runs as user 65534, as a person without
// rights on the folder would; the child hands back what the window showed.
TSaveAnswer SaveAsNobody(const TWindowUnderTest& W) {
    int Pipe[2];
    if (::pipe(Pipe) != 0)
        qFatal("pipe");
    // The child gets a copy of the window with its loaded log. What the click changes there does
    // not reach the parent's copy, so the answer has to come back through the pipe.
    const pid_t Child = ::fork();
    if (Child == 0) {
        ::close(Pipe[0]);
        // The rights are given up before the click, and in the child alone, since the parent still
        // has to examine and remove the folder. The child leaves through _exit on each path, so it
        // runs no destructors and cannot clean up what the parent still uses.
        if (!vok::test::BecomeNobody())
            ::_exit(3);
        W.Click("btnSaveReport");
        const TSaveAnswer Answer = AnswerOf(W);
        // The status line goes first and each message follows on a line of its own. This holds as
        // long as no text contains a line feed; such a message would arrive as two.
        const QByteArray Bytes = (QStringList{Answer.Status} + Answer.Messages).join('\n').toUtf8();
        const bool Sent = ::write(Pipe[1], Bytes.constData(),
                                  static_cast<std::size_t>(Bytes.size())) == Bytes.size();
        ::_exit(Sent ? 0 : 4);
    }
    ::close(Pipe[1]);
    QByteArray Bytes;
    char Buffer[4096];
    ssize_t Read = 0;
    // The pipe ends when no write end is open, which is why the parent closes its own first.
    // Reading comes before waitpid, as a child blocked on a full pipe would never exit.
    while ((Read = ::read(Pipe[0], Buffer, sizeof Buffer)) > 0)
        Bytes.append(Buffer, static_cast<qsizetype>(Read));
    ::close(Pipe[0]);
    int Status = 0;
    ::waitpid(Child, &Status, 0);
    // Exit code 3 means the change of user failed and 4 that the answer was not sent whole.
    // Neither leaves an answer worth comparing, so the test program stops.
    if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0)
        qFatal("the save as another user did not finish");
    QStringList Lines = QString::fromUtf8(Bytes).split('\n');
    // Values in braces are evaluated from left to right, so the status line is taken off before
    // the rest is copied as the messages. The list has at least one entry: splitting an empty text
    // gives one empty piece.
    TSaveAnswer Answer{Lines.takeFirst(), Lines};
    return Answer;
}

} // namespace

// Lets the pointer travel through the test data table. It must stand outside any namespace and
// ahead of the addColumn and QFETCH that use the type.
Q_DECLARE_METATYPE(const vok::test::TReportTarget*)

void ReportTest::reportTargets_data() {
    QTest::addColumn<const vok::test::TReportTarget*>("Case");
    // The loop goes by reference because a row stores the address of its case; the table behind it
    // must live until the tests have run.
    for (const vok::test::TReportTarget& Case : vok::test::ReportTargets())
        QTest::newRow(Case.Name) << &Case;
}

// Every kind of target a person may choose in the save dialog: what the window says, and what
// the file system holds afterwards (the same table `vok report` is run against).
void ReportTest::reportTargets() {
    QFETCH(const vok::test::TReportTarget*, Case);
    std::string Reason;
    if (!vok::test::CanRun(*Case, Reason))
        QSKIP(Reason.c_str());
    // Setup prepares this folder for the case and returns the path to choose, so both steps come
    // before the window loads the log from there.
    vok::test::TTargetFolder Folder(VOK_FIXTURES_DIR "/cli_errors.txt");
    const std::string Target = Case->Setup(Folder);
    const TWindowUnderTest W = MakeWindow();
    W.Load(QString::fromStdString(Folder.Log()));
    // With an empty table the save would be refused before it reached the target, and the case
    // would test nothing.
    QCOMPARE(RowCount(W.Get<QTableView>("grdSummary")) > 0, true);
    const QString Before = W.Status();
    W.Seams->SaveAnswer = QString::fromStdString(Target);

    TSaveAnswer Answer;
    if (Case->AsNobody) {
        // The parent's window was not clicked in this branch, so its own status and messages say
        // nothing about the save.
        Answer = SaveAsNobody(W);
    } else {
        W.Click("btnSaveReport");
        Answer = AnswerOf(W);
    }

    const QString Expected = QString::fromStdString(ExpectedAnswer(*Case, Folder, Target));
    // A save that works shows in the status line and opens no message box; one that fails gives
    // exactly one error and leaves the status line as it was.
    if (Case->Saved) {
        QCOMPARE(Answer.Messages, QStringList());
        QCOMPARE(Answer.Status, Expected);
    } else {
        QCOMPARE(Answer.Messages, QStringList{QStringLiteral("error: ") + Expected});
        QCOMPARE(Answer.Status, Before);
    }
    // Looks at the folder from the parent, with its full rights, even when the save ran as another
    // user.
    const std::vector<std::string> Faults = vok::test::FaultsAfter(*Case, Folder, Target);
    // The message may be evaluated even when the check passes, so front() is kept from an empty
    // list.
    QVERIFY2(Faults.empty(), Faults.empty() ? "" : Faults.front().c_str());
}
#endif
