// SPDX-License-Identifier: GPL-3.0-or-later
// `vok search --follow` and `vok summary --follow` against a log that a test writes to as a
// machine would: appended lines, a line written in two pieces, rotations, a bad line, a Ctrl-Z,
// a log with no record yet.

#include "run_vok.h"
#include "vok_child.h"
#include "windows_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace vok::test {
namespace {

std::string Line(const std::string& Date, const std::string& Code, const std::string& Description) {
    return "WMX\t" + Date + " 08:00:00\t" + Code + "\tTRUE\tFALSE\tAxis1\t" + Description + "\n";
}

// A writer that keeps the log open, as a controller does, and flushes each write. On Windows it
// lets others rename the file while it is open, as a logger that rotates its file must.
class TLogWriter {
public:
    explicit TLogWriter(const std::filesystem::path& Path) { Open(Path); }
    void Open(const std::filesystem::path& Path) {
#ifdef _WIN32
        Out_.Close();
        *Out_.Out() = CreateFileW(Path.wstring().c_str(), FILE_APPEND_DATA,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (!Out_.Open())
            FailWithLastError("CreateFileW");
#else
        Out_.close();
        Out_.open(Path, std::ios::binary | std::ios::app);
#endif
    }
    void Close() {
#ifdef _WIN32
        Out_.Close();
#else
        Out_.close();
#endif
    }
    void Write(const std::string& Bytes) {
#ifdef _WIN32
        DWORD Written = 0;
        if (!WriteFile(Out_.Get(), Bytes.data(), static_cast<DWORD>(Bytes.size()), &Written,
                       nullptr) ||
            Written != Bytes.size())
            FailWithLastError("WriteFile");
#else
        Out_ << Bytes;
        Out_.flush();
#endif
    }

private:
#ifdef _WIN32
    THandle Out_;
#else
    std::ofstream Out_;
#endif
};

// Ends a following vok as a person does, with Ctrl+C (or a TERM from the system). Windows has no
// way to send another process a signal: there the reader of its output goes away instead, which
// ends following the same way.
void Interrupt(TVokChild& Vok, [[maybe_unused]] int Number) {
#ifdef _WIN32
    Vok.CloseStdout();
#else
    Vok.Signal(Number);
#endif
}

const std::string Existing = Line("2024-03-01", "1001", "Servo alarm on axis 1") +
                             Line("2024-03-01", "205", "Position limit") +
                             Line("2024-03-02", "1001", "Servo ALARM again");

#ifdef _WIN32
constexpr bool Windows = true;
#else
constexpr bool Windows = false;
#endif

class VokFollowTest : public ::testing::Test {
protected:
    void SetUp() override { WriteFileBytes(Log(), Existing); }
    std::string Log() const { return (Folder.Path() / "ERRORS.txt").string(); }

    // Following the log with every date; a summary printed again as soon as it changed.
    std::vector<std::string> FollowArgs(const std::string& Command) const {
        std::vector<std::string> Args{Command, Log(), "--follow", "--all-dates"};
        if (Command == "summary")
            Args.insert(Args.end(), {"--every", "1"});
        return Args;
    }

    // What plain `vok search` prints for the log as it stands now.
    TVokResult SearchNow(const std::vector<std::string>& Options) const {
        std::vector<std::string> Args{"search", Log()};
        Args.insert(Args.end(), Options.begin(), Options.end());
        return RunVok(Args);
    }

    TScratchFolder Folder;
};

// The matches already there as plain search prints them; then every appended matching line of
// the period as one row, and nothing for the others; a closed pipe ends the run with 0.
TEST_F(VokFollowTest, SearchPrintsTheMatchesThenEachNewMatchingLine) {
    const std::vector<std::string> Options{"--keyword", "alarm", "--from", "2024-03-01"};
    const TVokResult Before = SearchNow(Options);
    ASSERT_EQ(Before.ExitCode, 0);

    std::vector<std::string> Args{"search", Log(), "--follow"};
    Args.insert(Args.end(), Options.begin(), Options.end());
    TVokChild Vok(Args);
    ASSERT_TRUE(Vok.WaitForStdout(Before.Stdout)) << Vok.Stdout();
    ASSERT_TRUE(Vok.WaitForStderr(Before.Stderr)) << Vok.Stderr();
    EXPECT_EQ(Vok.Stdout(), Before.Stdout);

    TLogWriter Writer(Log());
    Writer.Write(Line("2024-03-04", "7", "Spindle alarm"));
    ASSERT_TRUE(Vok.WaitForStdout("Spindle alarm\n")) << Vok.Stdout();

    // Not a match, and a match outside the period: neither comes out.
    Writer.Write(Line("2024-03-04", "8", "Door open") + Line("2024-02-01", "9", "Old alarm"));
    // A line whose end comes later is shown once it is whole.
    const std::string Split = Line("2024-03-05", "1001", "Servo alarm, written in two pieces");
    Writer.Write(Split.substr(0, 30));
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    Writer.Write(Split.substr(30));
    ASSERT_TRUE(Vok.WaitForStdout("two pieces\n")) << Vok.Stdout();

    EXPECT_EQ(Vok.Stdout(), Before.Stdout +
                                "2024-03-04\t08:00:00\t7\tAxis1\tSpindle alarm\n"
                                "2024-03-05\t08:00:00\t1001\tAxis1\tServo alarm, written in two "
                                "pieces\n");
    Vok.CloseStdout();
    EXPECT_EQ(Vok.WaitForExit(), 0);
    EXPECT_EQ(Vok.Stderr(), Before.Stderr);
}

// The rows keep the format asked for, without a second header; a pattern selects as without
// --follow.
TEST_F(VokFollowTest, NewRowsKeepTheFormatWithOneHeader) {
    const std::vector<std::string> Options{"--all-dates", "--regex", "^servo", "--format", "csv"};
    const TVokResult Before = SearchNow(Options);
    ASSERT_EQ(Before.ExitCode, 0);
    std::vector<std::string> Args{"search", Log(), "--follow"};
    Args.insert(Args.end(), Options.begin(), Options.end());
    TVokChild Vok(Args);
    ASSERT_TRUE(Vok.WaitForStdout(Before.Stdout)) << Vok.Stdout();

    TLogWriter(Log()).Write(Line("2024-03-04", "7", "Axis alarm, not servo") +
                            Line("2024-03-04", "1001", "SERVO \"hot\""));
    ASSERT_TRUE(Vok.WaitForStdout("hot")) << Vok.Stdout();
    ASSERT_TRUE(Vok.WaitForStdout("\r\n", Before.Stdout.size()));
    EXPECT_EQ(Vok.Stdout(),
              Before.Stdout + "2024-03-04,08:00:00,1001,Axis1,\"SERVO \"\"hot\"\"\"\r\n");
    Interrupt(Vok, SIGTERM);
    EXPECT_EQ(Vok.WaitForExit(), 0);
}

// A log renamed away and started again under its name: the new file's matches come out, from its
// first line, and standard error says why.
TEST_F(VokFollowTest, SearchGoesOnWithTheFileThatReplacedTheLog) {
    TVokChild Vok({"search", Log(), "--follow", "--all-dates", "--code", "1001"});
    ASSERT_TRUE(Vok.WaitForStderr("\n"));
    const std::size_t Shown = Vok.Stdout().size();

    std::filesystem::rename(Log(), Log() + ".1");
    WriteFileBytes(Log(), Line("2024-04-01", "1001", "First of the new log") +
                              Line("2024-04-01", "205", "Not this code"));
    ASSERT_TRUE(Vok.WaitForStdout("First of the new log\n")) << Vok.Stdout();
    ASSERT_TRUE(Vok.WaitForStderr(Log() + " "));
    EXPECT_NE(Vok.Stderr().find("reading it from its start\n"), std::string::npos) << Vok.Stderr();
    EXPECT_EQ(Vok.Stdout().substr(Shown),
              "2024-04-01\t08:00:00\t1001\tAxis1\tFirst of the new log\n");

    // Cut short in place: read again from the start.
    WriteFileBytes(Log(), Line("2024-04-02", "1001", "After truncation"));
    ASSERT_TRUE(Vok.WaitForStdout("After truncation\n")) << Vok.Stdout();
    Vok.CloseStdout();
    EXPECT_EQ(Vok.WaitForExit(), 0);
}

// No file under the name for a while: said once, then the file that appears is read whole.
TEST_F(VokFollowTest, SearchWaitsForALogThatIsGone) {
    if (Windows)
        GTEST_SKIP() << "a file deleted on Windows keeps its name until its last reader closes it";
    TVokChild Vok({"search", Log(), "--follow", "--all-dates", "--keyword", "back"});
    ASSERT_TRUE(Vok.WaitForStderr("\n"));
    std::filesystem::remove(Log());
    ASSERT_TRUE(Vok.WaitForStderr("vok: " + Log() + " is gone")) << Vok.Stderr();
    const std::size_t Said = Vok.Stderr().size();

    WriteFileBytes(Log(), Line("2024-04-01", "3", "Logging is back"));
    ASSERT_TRUE(Vok.WaitForStdout("Logging is back\n")) << Vok.Stdout();
    EXPECT_NE(Vok.Stderr().find("vok: " + Log() + " is back; reading it from its start\n", Said),
              std::string::npos)
        << Vok.Stderr();
    EXPECT_EQ(Vok.Stderr().find("gone", Said), std::string::npos) << Vok.Stderr();
    Interrupt(Vok, SIGINT);
    EXPECT_EQ(Vok.WaitForExit(), 0);
}

// A bad line appended ends following with the loader's message, its line counted from the top.
TEST_F(VokFollowTest, BadLineEndsWithTheLoadersMessage) {
    TVokChild Vok({"search", Log(), "--follow", "--all-dates"});
    ASSERT_TRUE(Vok.WaitForStderr("\n"));
    const std::size_t Said = Vok.Stderr().size();
    TLogWriter Writer(Log());
    Writer.Write("\n");
    Writer.Write(Line("2024-03-04", "7", "Good"));
    ASSERT_TRUE(Vok.WaitForStdout("Good\n"));
    Writer.Write("WMX\t2024-03-04 08:00:00\t7\tmaybe\tFALSE\tAxis1\tBad flag\n");
    EXPECT_EQ(Vok.WaitForExit(), 1);
    EXPECT_EQ(Vok.Stderr().substr(Said),
              "Improperly formatted ERRORS file, or file corrupted!\r\n"
              "Line 6: WMX\t2024-03-04 08:00:00\t7\tmaybe\tFALSE\tAxis1\t"
              "Bad flag\n");
}

// Ctrl+C ends following as done, whether it comes while waiting or before anything matched.
TEST_F(VokFollowTest, InterruptionEndsWithZero) {
    if (Windows)
        GTEST_SKIP() << "Windows has no way to send another process a signal";
    const TVokResult Before = SearchNow({"--all-dates", "--keyword", "none such"});
    for (const int Number : {SIGINT, SIGTERM}) {
        TVokChild Vok({"search", Log(), "--follow", "--all-dates", "--keyword", "none such"});
        ASSERT_TRUE(Vok.WaitForStderr("\n"));
        Interrupt(Vok, Number);
        EXPECT_EQ(Vok.WaitForExit(), 0) << Number;
        EXPECT_EQ(Vok.Stdout(), Before.Stdout);
        EXPECT_EQ(Vok.Stderr(), Before.Stderr);
    }
}

// The summary again after a blank line once the log grew, the same as plain summary gives then.
TEST_F(VokFollowTest, SummaryIsPrintedAgainAfterTheLogGrew) {
    const TVokResult Before = RunVok({"summary", Log(), "--all-dates"});
    ASSERT_EQ(Before.ExitCode, 0);
    TVokChild Vok({"summary", Log(), "--all-dates", "--follow", "--every", "1"});
    ASSERT_TRUE(Vok.WaitForStderr(Before.Stderr)) << Vok.Stderr();
    EXPECT_EQ(Vok.Stdout(), Before.Stdout);

    TLogWriter(Log()).Write(Line("2024-03-03", "205", "Position limit again") +
                            Line("2024-03-03", "42", "New code"));
    const TVokResult After = RunVok({"summary", Log(), "--all-dates"});
    ASSERT_EQ(After.ExitCode, 0);
    ASSERT_TRUE(Vok.WaitForStdout("New code\n")) << Vok.Stdout();
    ASSERT_TRUE(Vok.WaitForStderr(After.Stderr, Before.Stderr.size())) << Vok.Stderr();
    EXPECT_EQ(Vok.Stdout(), Before.Stdout + "\n" + After.Stdout);

    // Replaced: read from the start, and said so.
    std::filesystem::rename(Log(), Log() + ".1");
    WriteFileBytes(Log(), Line("2024-04-01", "77", "Only code of the new log"));
    const TVokResult Replaced = RunVok({"summary", Log(), "--all-dates"});
    ASSERT_EQ(Replaced.ExitCode, 0);
    ASSERT_TRUE(Vok.WaitForStdout("Only code of the new log\n")) << Vok.Stdout();
    EXPECT_NE(Vok.Stderr().find("reading it from its start\n"), std::string::npos) << Vok.Stderr();
    Interrupt(Vok, SIGINT);
    EXPECT_EQ(Vok.WaitForExit(), 0);
    EXPECT_EQ(Vok.Stdout(), Before.Stdout + "\n" + After.Stdout + "\n" + Replaced.Stdout);
}

// The context (share, days seen, the previous period) of a followed summary is the plain
// command's at every print, from the records tallied as they came.
TEST_F(VokFollowTest, SummaryContextFollowsTheLogAsThePlainOneReadsIt) {
    const std::vector<std::string> Period = {"--context", "--days", "3", "--today", "2024-03-03"};
    std::vector<std::string> Plain = {"summary", Log()};
    Plain.insert(Plain.end(), Period.begin(), Period.end());
    std::vector<std::string> Followed = Plain;
    Followed.insert(Followed.end(), {"--follow", "--every", "1"});
    const TVokResult Before = RunVok(Plain);
    ASSERT_EQ(Before.ExitCode, 0);
    TVokChild Vok(Followed);
    ASSERT_TRUE(Vok.WaitForStderr(Before.Stderr)) << Vok.Stderr();
    EXPECT_EQ(Vok.Stdout(), Before.Stdout);

    // Records of the previous period and of the period, a new code among them.
    TLogWriter(Log()).Write(Line("2024-02-27", "205", "Before the period") +
                            Line("2024-03-03", "205", "Position limit again") +
                            Line("2024-03-03", "42", "New code"));
    const TVokResult After = RunVok(Plain);
    ASSERT_EQ(After.ExitCode, 0);
    ASSERT_NE(After.Stdout, Before.Stdout);
    ASSERT_TRUE(Vok.WaitForStdout("New code\n")) << Vok.Stdout();
    ASSERT_TRUE(Vok.WaitForStderr(After.Stderr, Before.Stderr.size())) << Vok.Stderr();
    Interrupt(Vok, SIGINT);
    EXPECT_EQ(Vok.WaitForExit(), 0);
    EXPECT_EQ(Vok.Stdout(), Before.Stdout + "\n" + After.Stdout);
}

// A Ctrl-Z ends the file: what stands before it is shown, nothing after it, and following stops
// with status 0 and the message; summary prints the file as it ended first.
TEST_F(VokFollowTest, ACtrlZEndsFollowingWithItsMessage) {
    const std::string Ended = "vok: A Ctrl-Z ended file: " + Log() +
                              "; nothing written after it is read; following stops\n";
    for (const char* Command : {"search", "summary"}) {
        WriteFileBytes(Log(), Existing);
        const TVokResult Before = RunVok({Command, Log(), "--all-dates"});
        TVokChild Vok(FollowArgs(Command));
        ASSERT_TRUE(Vok.WaitForStderr(Before.Stderr)) << Command << Vok.Stderr();
        const std::size_t Said = Vok.Stderr().size();
        TLogWriter(Log()).Write(Line("2024-03-04", "7", "Last before the end") + "\x1a" +
                                Line("2024-03-04", "8", "After the end"));
        EXPECT_EQ(Vok.WaitForExit(), 0) << Command;
        const TVokResult After = RunVok({Command, Log(), "--all-dates"});
        EXPECT_EQ(Vok.Stdout(), std::string(Command) == "search"
                                    ? After.Stdout
                                    : Before.Stdout + "\n" + After.Stdout)
            << Command;
        EXPECT_NE(After.Stdout.find("Last before the end"), std::string::npos);
        EXPECT_EQ(After.Stdout.find("After the end"), std::string::npos);
        EXPECT_TRUE(Vok.Stderr().substr(Said).ends_with(Ended)) << Command << Vok.Stderr();
    }
}

// A log that is empty, holds blank lines only or is not there yet is followed all the same (said
// on standard error), and its first records come out as plain search and summary give them.
TEST_F(VokFollowTest, FollowingStartsOnALogWithoutRecordsAndWaitsForThem) {
    struct TStart {
        const char* Name;
        std::optional<std::string> Bytes;
        std::string Said;
    };
    const TStart Starts[] = {
        {"empty", "", "holds no record yet; waiting for records"},
        {"blank lines only", " \r\n\t\n\r", "holds no record yet; waiting for records"},
        {"missing", std::nullopt, "does not exist; waiting for a file to appear under its name"},
    };
    for (const char* Command : {"search", "summary"}) {
        for (const TStart& Start : Starts) {
            std::filesystem::remove(Log());
            if (Start.Bytes)
                WriteFileBytes(Log(), *Start.Bytes);
            TVokChild Vok(FollowArgs(Command));
            ASSERT_TRUE(Vok.WaitForStderr("vok: " + Log() + " " + Start.Said + "\n"))
                << Command << " " << Start.Name << ": " << Vok.Stderr();
            TLogWriter(Log()).Write(Line("2024-03-04", "7", "First record") +
                                    Line("2024-03-04", "205", "Second record"));
            ASSERT_TRUE(Vok.WaitForStdout("Second record\n")) << Command << " " << Start.Name;
            const TVokResult Plain = RunVok({Command, Log(), "--all-dates"});
            Interrupt(Vok, SIGTERM);
            EXPECT_EQ(Vok.WaitForExit(), 0) << Command << " " << Start.Name;
            EXPECT_EQ(Vok.Stdout(), Plain.Stdout) << Command << " " << Start.Name;
        }
    }
}

// Something under the name that is not a file to read is a failure at once, not waited for.
// A folder is followed as the set of its logs; one that holds no log is not waited for.
TEST_F(VokFollowTest, AFolderWithoutALogIsNotWaitedFor) {
    const std::filesystem::path Empty = Folder.Path() / "empty";
    std::filesystem::create_directories(Empty);
    for (const char* Command : {"search", "summary"}) {
        const TVokResult Result = RunVok({Command, Empty.string(), "--follow", "--all-dates"});
        EXPECT_EQ(Result.ExitCode, 1) << Command;
        EXPECT_EQ(Result.Stderr, "No log found in folder \"" + Empty.string() + "\"\n") << Command;
    }
}

std::size_t Occurrences(const std::string& Text, const std::string& Part) {
    std::size_t Count = 0;
    for (std::size_t At = Text.find(Part); At != std::string::npos; At = Text.find(Part, At + 1))
        ++Count;
    return Count;
}

// A folder of two machines' logs, followed while one of them rotates (renamed to LOG.1, a record
// more into the renamed file, a new LOG) and a third machine's folder appears: the summary is
// printed again as plain `vok summary` over the folder then answers, and the search lists what
// the plain search does, then each new record once, with its machine and file.
TEST_F(VokFollowTest, ASetIsFollowedThroughARotationAndANewMachine) {
    const std::filesystem::path Set = Folder.Path() / "fleet";
    const std::filesystem::path Press = Set / "press1";
    std::filesystem::create_directories(Press);
    std::filesystem::create_directories(Set / "press2");
    WriteFileBytes(Press / "ERRORS.log", Existing);
    WriteFileBytes(Set / "press2" / "ERRORS.log", Line("2024-03-01", "205", "Press two alarm"));
    const std::vector<std::string> Summary{"summary", Set.string(), "--all-dates"};
    const std::vector<std::string> Search{"search", Set.string(), "--all-dates", "--keyword",
                                          "alarm"};
    const TVokResult SummaryBefore = RunVok(Summary);
    const TVokResult SearchBefore = RunVok(Search);
    ASSERT_EQ(SummaryBefore.ExitCode, 0) << SummaryBefore.Stderr;
    ASSERT_EQ(SearchBefore.ExitCode, 0) << SearchBefore.Stderr;

    std::vector<std::string> Args = Summary;
    Args.insert(Args.end(), {"--follow", "--every", "1"});
    TVokChild Summarising(Args);
    Args = Search;
    Args.push_back("--follow");
    TVokChild Searching(Args);
    ASSERT_TRUE(Summarising.WaitForStderr(SummaryBefore.Stderr)) << Summarising.Stderr();
    EXPECT_EQ(Summarising.Stdout(), SummaryBefore.Stdout);
    ASSERT_TRUE(Searching.WaitForStderr(SearchBefore.Stderr)) << Searching.Stderr();
    EXPECT_EQ(Searching.Stdout(), SearchBefore.Stdout);

    {
        TLogWriter Writer(Press / "ERRORS.log");
        std::filesystem::rename(Press / "ERRORS.log", Press / "ERRORS.log.1");
        Writer.Write(Line("2024-03-03", "1001", "Late alarm in the renamed log"));
    }
    WriteFileBytes(Press / "ERRORS.log", Line("2024-03-04", "1001", "Fresh alarm in the new log"));
    std::filesystem::create_directories(Set / "robot");
    WriteFileBytes(Set / "robot" / "ERRORS.log", Line("2024-03-05", "42", "Robot alarm"));
    const TVokResult SummaryAfter = RunVok(Summary);
    ASSERT_EQ(SummaryAfter.ExitCode, 0) << SummaryAfter.Stderr;

    ASSERT_TRUE(Summarising.WaitForStdout(SummaryAfter.Stdout, SummaryBefore.Stdout.size()))
        << Summarising.Stdout();
    const std::string Printed = Summarising.Stdout();
    EXPECT_EQ(Printed.substr(Printed.size() - SummaryAfter.Stdout.size()), SummaryAfter.Stdout);
    for (const char* Text :
         {"Late alarm in the renamed log", "Fresh alarm in the new log", "Robot alarm"})
        ASSERT_TRUE(Searching.WaitForStdout(std::string(Text) + "\n", SearchBefore.Stdout.size()))
            << Text << "\n"
            << Searching.Stdout() << Searching.Stderr();
    Interrupt(Summarising, SIGINT);
    Interrupt(Searching, SIGINT);
    EXPECT_EQ(Summarising.WaitForExit(), 0);
    EXPECT_EQ(Searching.WaitForExit(), 0);

    const std::string& Rows = Searching.Stdout();
    EXPECT_EQ(Rows.rfind(SearchBefore.Stdout, 0), 0u);
    EXPECT_EQ(Occurrences(Rows, "alarm"), Occurrences(SearchBefore.Stdout, "alarm") + 3);
    EXPECT_EQ(Occurrences(Rows, "press1\t" + (Press / "ERRORS.log.1").string() +
                                    "\t2024-03-03\t08:00:00\t1001\tAxis1\tLate alarm"),
              1u);
    EXPECT_EQ(Occurrences(Rows, "robot\t"), 1u);
    for (const TVokChild* Vok : {&Summarising, &Searching}) {
        EXPECT_NE(Vok->Stderr().find((Press / "ERRORS.log").string() + " was renamed to " +
                                     (Press / "ERRORS.log.1").string()),
                  std::string::npos)
            << Vok->Stderr();
        EXPECT_NE(Vok->Stderr().find((Set / "robot" / "ERRORS.log").string() + " appeared"),
                  std::string::npos)
            << Vok->Stderr();
    }
}

// A bad line in one file of a followed set ends following with status 1 and the loader's message
// after that file's name; what was shown stays shown.
TEST_F(VokFollowTest, ABadLineInOneFileOfASetEndsFollowing) {
    const std::filesystem::path Set = Folder.Path() / "fleet";
    std::filesystem::create_directories(Set / "a");
    std::filesystem::create_directories(Set / "b");
    WriteFileBytes(Set / "a" / "ERRORS.log", Existing);
    WriteFileBytes(Set / "b" / "ERRORS.log", Line("2024-03-01", "205", "Press two alarm"));
    const std::vector<std::string> Search{"search", Set.string(), "--all-dates"};
    const TVokResult Before = RunVok(Search);
    ASSERT_EQ(Before.ExitCode, 0) << Before.Stderr;
    std::vector<std::string> Args = Search;
    Args.push_back("--follow");
    TVokChild Vok(Args);
    ASSERT_TRUE(Vok.WaitForStderr(Before.Stderr)) << Vok.Stderr();
    TLogWriter(Set / "b" / "ERRORS.log").Write("not a record\n");
    EXPECT_EQ(Vok.WaitForExit(), 1);
    EXPECT_EQ(Vok.Stdout(), Before.Stdout);
    EXPECT_EQ(Vok.Stderr(), Before.Stderr + (Set / "b" / "ERRORS.log").string() +
                                ": Improperly formatted ERRORS file, or file corrupted!\r\n"
                                "Line 2: not a record\n");
}

// Where the test's writer and reader meet at the rotations: the writer tells the first record of
// each new file, the reader tells when vok has shown it.
class TRotationTurns {
public:
    void Started(int Generation, int FirstRecord) {
        const std::lock_guard Lock(Mutex_);
        Firsts_.resize(static_cast<std::size_t>(Generation) + 1);
        Firsts_[static_cast<std::size_t>(Generation)] = FirstRecord;
        Changed_.notify_all();
    }
    std::optional<int> FirstRecordOf(int Generation) {
        std::unique_lock Lock(Mutex_);
        const auto Known = [&] {
            return Abandoned_ || Firsts_.size() > static_cast<std::size_t>(Generation);
        };
        if (!Changed_.wait_for(Lock, TVokChild::Deadline, Known) || Abandoned_)
            return std::nullopt;
        return Firsts_[static_cast<std::size_t>(Generation)];
    }
    void Shown(int Generation) {
        const std::lock_guard Lock(Mutex_);
        ShownUpTo_ = Generation;
        Changed_.notify_all();
    }
    bool WaitShown(int Generation) {
        std::unique_lock Lock(Mutex_);
        return Changed_.wait_for(Lock, TVokChild::Deadline, [&] {
            return Abandoned_ || ShownUpTo_ >= Generation;
        }) && !Abandoned_;
    }
    void Abandon() {
        const std::lock_guard Lock(Mutex_);
        Abandoned_ = true;
        Changed_.notify_all();
    }

private:
    std::mutex Mutex_;
    std::condition_variable Changed_;
    std::vector<int> Firsts_;
    int ShownUpTo_ = 0;
    bool Abandoned_ = false;
};

std::string Numbered(int Number) {
    return Line("2024-03-05", "1001", "record " + std::to_string(Number));
}

// A machine writing thousands of numbered records a second rotates its log several times:
// renamed to LOG.1, a few more records into the renamed file, then a new LOG. Every record comes
// out exactly once, in order. The writer waits at each rotation until vok has reached the file
// before: a file that came and went between two looks is one no follower can know of.
TEST_F(VokFollowTest, EveryRecordOnceAndInOrderAcrossRotations) {
    constexpr int Rotations = 4;
    constexpr int PerGeneration = 1500;
    constexpr int PerTick = 30; // every 10 ms: 3000 records a second
    constexpr int AfterRename = 40;
    constexpr std::chrono::milliseconds Tick{10};

    TVokChild Vok({"search", Log(), "--follow", "--all-dates", "--keyword", "record"});
    ASSERT_TRUE(Vok.WaitForStderr("\n"));
    const std::size_t Before = Vok.Stdout().size();

    TRotationTurns Turns;
    int Written = 0;
    bool WriterFinished = false;
    std::thread Writer([&] {
        TLogWriter Out(Log());
        auto Due = std::chrono::steady_clock::now();
        const auto Write = [&](int Count) {
            std::string Pending;
            for (int I = 0; I < Count; ++I) {
                const std::string Bytes = Numbered(++Written);
                if (Written % 97 == 0) {
                    // Now and then a line reaches the file in two pieces.
                    Out.Write(Pending + Bytes.substr(0, 20));
                    Pending = Bytes.substr(20);
                } else {
                    Pending += Bytes;
                }
            }
            Out.Write(Pending);
        };
        for (int Generation = 0; Generation <= Rotations; ++Generation) {
            if (Generation > 0) {
                if (!Turns.WaitShown(Generation - 1))
                    return;
                std::filesystem::rename(Log(), Log() + ".1");
                Write(AfterRename);
                Out.Close();
                Out.Open(Log());
                Turns.Started(Generation, Written + 1);
            }
            for (int Done = 0; Done < PerGeneration; Done += PerTick) {
                Write(PerTick);
                std::this_thread::sleep_until(Due += Tick);
            }
        }
        WriterFinished = true;
    });
    struct TJoin {
        TRotationTurns& Turns;
        std::thread& Writer;
        ~TJoin() {
            Turns.Abandon();
            if (Writer.joinable())
                Writer.join();
        }
    } Join{Turns, Writer};

    for (int Generation = 1; Generation <= Rotations; ++Generation) {
        const std::optional<int> First = Turns.FirstRecordOf(Generation);
        ASSERT_TRUE(First) << Generation;
        ASSERT_TRUE(Vok.WaitForStdout("\trecord " + std::to_string(*First) + "\n", Before))
            << Generation << Vok.Stderr();
        Turns.Shown(Generation);
    }
    Writer.join();
    ASSERT_TRUE(WriterFinished);
    ASSERT_TRUE(Vok.WaitForStdout("\trecord " + std::to_string(Written) + "\n", Before))
        << Vok.Stderr();
    Vok.CloseStdout();
    EXPECT_EQ(Vok.WaitForExit(), 0);

    std::vector<int> Shown;
    std::istringstream Rows(Vok.Stdout().substr(Before));
    for (std::string Row; std::getline(Rows, Row);) {
        const std::size_t At = Row.rfind("\trecord ");
        ASSERT_NE(At, std::string::npos) << Row;
        Shown.push_back(std::stoi(Row.substr(At + 8)));
    }
    const std::set<int> Distinct(Shown.begin(), Shown.end());
    const int Lost = Written - static_cast<int>(Distinct.size());
    const int Duplicated = static_cast<int>(Shown.size() - Distinct.size());
    std::printf("rotations %d: written %d, shown %zu, lost %d, duplicated %d\n", Rotations, Written,
                Shown.size(), Lost, Duplicated);
    EXPECT_EQ(Lost, 0);
    EXPECT_EQ(Duplicated, 0);
    std::vector<int> InOrder(static_cast<std::size_t>(Written));
    for (int I = 0; I < Written; ++I)
        InOrder[static_cast<std::size_t>(I)] = I + 1;
    EXPECT_EQ(Shown, InOrder);
}

} // namespace
} // namespace vok::test
