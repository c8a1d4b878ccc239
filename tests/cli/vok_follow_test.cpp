// `vok search --follow` and `vok summary --follow` against a log that a test writes to as a
// machine would: appended lines, a line written in two pieces, a rotation, a bad line.

#include "run_vok.h"
#include "vok_child.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace vok::test {
namespace {

std::string Line(const std::string& Date, const std::string& Code, const std::string& Description) {
    return "WMX\t" + Date + " 08:00:00\t" + Code + "\tTRUE\tFALSE\tAxis1\t" + Description + "\n";
}

// A writer that keeps the log open, as a controller does, and flushes each write.
class TLogWriter {
public:
    explicit TLogWriter(const std::filesystem::path& Path)
        : Out_(Path, std::ios::binary | std::ios::app) {}
    void Write(const std::string& Bytes) {
        Out_ << Bytes;
        Out_.flush();
    }

private:
    std::ofstream Out_;
};

const std::string Existing = Line("2024-03-01", "1001", "Servo alarm on axis 1") +
                             Line("2024-03-01", "205", "Position limit") +
                             Line("2024-03-02", "1001", "Servo ALARM again");

#ifndef _WIN32
constexpr const char* PosixOnly = nullptr;
#else
constexpr const char* PosixOnly = "vok is started with fork and exec and stopped by a signal";
#endif

class VokFollowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (PosixOnly)
            GTEST_SKIP() << PosixOnly;
        WriteFileBytes(Log(), Existing);
    }
    std::string Log() const { return (Folder.Path() / "ERRORS.txt").string(); }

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
    Vok.Signal(SIGTERM);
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
    Vok.Signal(SIGINT);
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
    const TVokResult Before = SearchNow({"--all-dates", "--keyword", "none such"});
    for (const int Number : {SIGINT, SIGTERM}) {
        TVokChild Vok({"search", Log(), "--follow", "--all-dates", "--keyword", "none such"});
        ASSERT_TRUE(Vok.WaitForStderr("\n"));
        Vok.Signal(Number);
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
    Vok.Signal(SIGINT);
    EXPECT_EQ(Vok.WaitForExit(), 0);
    EXPECT_EQ(Vok.Stdout(), Before.Stdout + "\n" + After.Stdout + "\n" + Replaced.Stdout);
}

} // namespace
} // namespace vok::test
