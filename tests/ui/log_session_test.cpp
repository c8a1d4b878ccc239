// SPDX-License-Identifier: GPL-3.0-or-later
// The log session on its own, over real files: what it signals, in which order, when a log
// loads, fails, grows, is rotated, and when following it has to stop.

#include "window_test_support.h"

#include "query/follow_texts.h"
#include "ui/log_session.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <string>
#include <vector>

using namespace vok::test;
using vok::TLogSession;

namespace {

// The file is closed when the helper returns, so the bytes have left Qt's buffer and can be read
// by the session before the caller starts to wait.
void Append(const QString& Path, const QByteArray& Bytes) {
    QFile File(Path);
    QVERIFY(File.open(QIODevice::Append));
    QCOMPARE(File.write(Bytes), Bytes.size());
}

// Everything the session says, in order, by the signal's name.
struct TSaid {
    // One list for all the signals, because a QSignalSpy hears a single signal and can't tell
    // which of two came first.
    QStringList Names;
    std::string Status;  // of failed
    std::string Message; // of failed or stopped
    std::string Why;     // of stopped
    // Summed over the appended signals heard, so it is the total growth and not the size of the
    // last piece.
    std::size_t Appended = 0;

    // Hears only what is signalled after it is built; the tests that load a first log build it
    // afterwards, to leave that load out of Names. The lambdas hold this, so the object must stay
    // where it was built: a copy would record nothing.
    explicit TSaid(TLogSession& Session) {
        QObject::connect(&Session, &TLogSession::recordsAboutToChange,
                         [this] { Names << "recordsAboutToChange"; });
        QObject::connect(&Session, &TLogSession::loaded, [this] { Names << "loaded"; });
        QObject::connect(&Session, &TLogSession::loadCancelled,
                         [this](const std::string&) { Names << "loadCancelled"; });
        QObject::connect(&Session, &TLogSession::failed,
                         [this](const std::string& S, const std::string& M) {
                             Names << "failed";
                             Status = S;
                             Message = M;
                         });
        QObject::connect(&Session, &TLogSession::appended, [this](std::size_t New) {
            Names << "appended";
            Appended += New;
        });
        QObject::connect(&Session, &TLogSession::reloaded, [this] { Names << "reloaded"; });
        QObject::connect(&Session, &TLogSession::stopped,
                         [this](const std::string& W, const std::string& M) {
                             Names << "stopped";
                             Why = W;
                             Message = M;
                         });
    }
};

QByteArray Records(const QByteArray& Code, int Count) {
    QByteArray Bytes;
    for (int I = 0; I < Count; ++I)
        Bytes += ErrorsLine("2024-02-29 10:00:00", Code);
    return Bytes;
}

} // namespace

// Each test makes its own folder, seams and session, so none depends on another's outcome or on
// the order they run in. The seams are declared before the session that is given them, and so
// outlive it.
class LogSessionTest : public QObject {
    Q_OBJECT
private slots:
    void loadSaysTheRecordsChangeThenThatTheyAreLoaded();
    void failedLoadEmptiesTheSessionAndSaysWhy();
    void cancelledLoadKeepsWhatWasLoaded();
    void folderLoadsAsASet();
    void followedFileThatGrowsIsAppended();
    void rotatedFileIsLoadedAgainWhole();
    void badLineStopsFollowingAndKeepsTheRecords();
};

void LogSessionTest::loadSaysTheRecordsChangeThenThatTheyAreLoaded() {
    const QTemporaryDir Dir;
    const QString Log = WriteFile(Dir, "ERRORS.txt", TwelveCodesLog());
    TFakeSeams Seams;
    TLogSession Session(Seams);
    const TSaid Said(Session);
    // Spies are set up before the call that leads to their signal; wait succeeds only on a signal
    // that arrives while it is waiting.
    QSignalSpy Loaded(&Session, &TLogSession::loaded);
    Session.LoadFile(Log.toStdString());
    // LoadFile returns with the load still under way. The result comes through the event loop,
    // which the wait below runs.
    QVERIFY(Session.Busy());
    QVERIFY(Loaded.wait(10000));
    QCOMPARE(Said.Names, QStringList({"recordsAboutToChange", "loaded"}));
    QCOMPARE(Session.Errors().size(), std::size_t{TwelveCodesTotal});
    QCOMPARE(Session.LoadedName(), Log.toStdString());
    QVERIFY(Session.Set() == nullptr);
    // Polled, not checked once: the session may still be working at the moment loaded is
    // signalled.
    QTRY_VERIFY(!Session.Working());
}

void LogSessionTest::failedLoadEmptiesTheSessionAndSaysWhy() {
    const QTemporaryDir Dir;
    const QString Good = WriteFile(Dir, "ERRORS.txt", TwelveCodesLog());
    const QString Bad = WriteFile(Dir, "ERRORS_bad.txt", Records("17", 2) + "not a record\n");
    TFakeSeams Seams;
    TLogSession Session(Seams);
    QSignalSpy Loaded(&Session, &TLogSession::loaded);
    // A good load first, so that there are records for the failed one to empty.
    Session.LoadFile(Good.toStdString());
    QVERIFY(Loaded.wait(10000));
    QTRY_VERIFY(!Session.Working());

    const TSaid Said(Session);
    QSignalSpy Failed(&Session, &TLogSession::failed);
    Session.LoadFile(Bad.toStdString());
    QVERIFY(Failed.wait(10000));
    // The pages let go of the records before they go.
    QCOMPARE(Said.Names, QStringList({"recordsAboutToChange", "failed"}));
    QCOMPARE(Said.Status, std::string("Load failed."));
    QCOMPARE(Said.Message, std::string("Improperly formatted ERRORS file, or file corrupted!\r\n"
                                       "Line 3: not a record"));
    // Unlike a cancelled load, a failed one leaves nothing behind, not even the log loaded before
    // it.
    QVERIFY(!Session.Loaded());
    QCOMPARE(Session.Errors().size(), std::size_t{0});
}

void LogSessionTest::cancelledLoadKeepsWhatWasLoaded() {
    const QTemporaryDir Dir;
    const QString First = WriteFile(Dir, "ERRORS.txt", TwelveCodesLog());
    const QString Second = WriteFile(Dir, "ERRORS_2.txt", Records("9", 4));
    TFakeSeams Seams;
    TLogSession Session(Seams);
    QSignalSpy Loaded(&Session, &TLogSession::loaded);
    Session.LoadFile(First.toStdString());
    QVERIFY(Loaded.wait(10000));
    QTRY_VERIFY(!Session.Working());

    const TSaid Said(Session);
    QSignalSpy Cancelled(&Session, &TLogSession::loadCancelled);
    // The person's Cancel, as soon as the load has started.
    QObject::connect(&Session, &TLogSession::loadStarted, &Session,
                     [&Session] { Session.Worker().Cancel(); });
    Session.LoadFile(Second.toStdString());
    QVERIFY(Cancelled.wait(10000));
    // No recordsAboutToChange: the records were not touched, so whoever shows them has nothing to
    // let go of.
    QCOMPARE(Said.Names, QStringList({"loadCancelled"}));
    // The signal carries the path of the load given up, while LoadedName still gives the log that
    // stayed.
    QCOMPARE(Cancelled.front().front().value<std::string>(), Second.toStdString());
    QCOMPARE(Session.LoadedName(), First.toStdString());
    QCOMPARE(Session.Errors().size(), std::size_t{TwelveCodesTotal});
}

void LogSessionTest::folderLoadsAsASet() {
    const QTemporaryDir Dir;
    WriteFile(Dir, "ERRORS.txt", Records("17", 3));
    WriteFile(Dir, "ERRORS_2.txt", Records("9", 2));
    TFakeSeams Seams;
    TLogSession Session(Seams);
    const TSaid Said(Session);
    QSignalSpy Loaded(&Session, &TLogSession::loaded);
    // Native separators here, because the name checked below repeats the folder in that form.
    Session.LoadSet({QDir::toNativeSeparators(Dir.path()).toStdString()});
    QVERIFY(Loaded.wait(10000));
    QCOMPARE(Said.Names, QStringList({"recordsAboutToChange", "loaded"}));
    QVERIFY(Session.Set() != nullptr);
    QCOMPARE(Session.Set()->Set.Files.size(), std::size_t{2});
    QCOMPARE(Session.LoadedName(),
             "2 files in " + QDir::toNativeSeparators(Dir.path()).toStdString());
    // 3 records of the first file and 2 of the second. FileOf has an entry for each record,
    // FileTexts one for each file.
    QCOMPARE(Session.Errors().size(), std::size_t{5});
    // Each record knows its file, named below the folder.
    QCOMPARE(Session.Origins()->FileOf.size(), std::size_t{5});
    QCOMPARE(Session.Origins()->FileTexts,
             std::vector<std::string>({"ERRORS.txt", "ERRORS_2.txt"}));
}

void LogSessionTest::followedFileThatGrowsIsAppended() {
    const QTemporaryDir Dir;
    const QString Log = WriteFile(Dir, "ERRORS.txt", Records("17", 3));
    TFakeSeams Seams;
    TLogSession Session(Seams);
    // Set before the load, since it decides the mode the file is read in.
    Session.SetFollow(true);
    QSignalSpy Loaded(&Session, &TLogSession::loaded);
    Session.LoadFile(Log.toStdString());
    QVERIFY(Loaded.wait(10000));
    // A log to follow is read shared with its writer.
    QCOMPARE(Seams.LastLoadMode, vok::TLoadMode::Live);
    // The load alone doesn't start the following here; this call does, once the records are there.
    Session.FollowLoaded();
    QTRY_VERIFY(!Session.Working());

    const TSaid Said(Session);
    QSignalSpy Appended(&Session, &TLogSession::appended);
    Append(Log, Records("42", 2));
    QVERIFY(Appended.wait(10000));
    // Growth comes without recordsAboutToChange, as the earlier records stay and new ones go after
    // them.
    QCOMPARE(Said.Names, QStringList({"appended"}));
    QCOMPARE(Said.Appended, std::size_t{2});
    QCOMPARE(Session.Errors().size(), std::size_t{5});
    // Records 0 to 2 are the 17s, 3 and 4 the added 42s, so the last one shows that the order was
    // kept.
    QCOMPARE(Session.Errors().CodeTextAt(4), std::string_view("42"));
}

void LogSessionTest::rotatedFileIsLoadedAgainWhole() {
    const QTemporaryDir Dir;
    const QString Log = WriteFile(Dir, "ERRORS.txt", Records("17", 3));
    TFakeSeams Seams;
    TLogSession Session(Seams);
    Session.SetFollow(true);
    QSignalSpy Loaded(&Session, &TLogSession::loaded);
    Session.LoadFile(Log.toStdString());
    QVERIFY(Loaded.wait(10000));
    Session.FollowLoaded();
    QTRY_VERIFY(!Session.Working());

    const TSaid Said(Session);
    QSignalSpy Status(&Session, &TLogSession::followStatus);
    QSignalSpy Reloaded(&Session, &TLogSession::reloaded);
    // A rotation in two steps: the followed file moves away, then a shorter one takes its path.
    QVERIFY(QFile::rename(Log, Log + ".1"));
    WriteFile(Dir, "ERRORS.txt", Records("9", 2));
    QVERIFY(Reloaded.wait(10000));
    // Names isn't compared whole, as the session may look between the two steps; what counts is
    // that it ends with reloaded and never stopped.
    QCOMPARE(Said.Names.back(), QStringLiteral("reloaded"));
    QVERIFY(Said.Names.contains("recordsAboutToChange"));
    QVERIFY(!Said.Names.contains("stopped"));
    // 2 and not 3 + 2 = 5: the new file's records replace the old ones.
    QCOMPARE(Session.Errors().size(), std::size_t{2});
    QCOMPARE(Session.Errors().CodeTextAt(0), std::string_view("9"));
    QCOMPARE(Session.LoadedName(), Log.toStdString());
    QCOMPARE(Status.back().front().value<std::string>(),
             vok::FollowReloadedText(Log.toStdString()));

    // The new file is followed on.
    QSignalSpy Appended(&Session, &TLogSession::appended);
    // Expected to go from 2 to 3 records without another FollowLoaded.
    Append(Log, Records("9", 1));
    QVERIFY(Appended.wait(10000));
    QCOMPARE(Session.Errors().size(), std::size_t{3});
}

void LogSessionTest::badLineStopsFollowingAndKeepsTheRecords() {
    const QTemporaryDir Dir;
    const QString Log = WriteFile(Dir, "ERRORS.txt", Records("17", 3));
    TFakeSeams Seams;
    TLogSession Session(Seams);
    Session.SetFollow(true);
    QSignalSpy Loaded(&Session, &TLogSession::loaded);
    Session.LoadFile(Log.toStdString());
    QVERIFY(Loaded.wait(10000));
    Session.FollowLoaded();
    QTRY_VERIFY(!Session.Working());

    const TSaid Said(Session);
    QSignalSpy Stopped(&Session, &TLogSession::stopped);
    // The line break makes this a finished line, not the start of a record still being written.
    Append(Log, "not a record\n");
    QVERIFY(Stopped.wait(10000));
    QCOMPARE(Said.Names, QStringList({"stopped"}));
    QCOMPARE(Said.Why, vok::FollowStoppedText(Log.toStdString(), "a line is not an ERRORS record"));
    QVERIFY(!Said.Message.empty());
    // A bad line met while following costs only the following, where the same line in a load
    // empties the session.
    QCOMPARE(Session.Errors().size(), std::size_t{3});
    QVERIFY(Session.Loaded());
}

// Supplies main with the application object, whose event loop the waits depend on.
QTEST_MAIN(LogSessionTest)
#include "log_session_test.moc"
