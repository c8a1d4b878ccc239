// SPDX-License-Identifier: GPL-3.0-or-later
// The ways a file is named on the command line: from the drive's root with slashes or with
// backslashes, with a drive letter, with letters outside ASCII; and a file another process is
// still writing.

#include "run_vok.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace vok::test {
namespace {

namespace fs = std::filesystem;

std::string Utf8(const fs::path& Path) {
    const std::u8string Text = Path.u8string();
    return {Text.begin(), Text.end()};
}

fs::path FromUtf8(const std::string& Text) {
    return fs::path(std::u8string(Text.begin(), Text.end()));
}

// The spellings of one file a user may type: the full path as the system gives it (with its
// drive letter on Windows), and on Windows, while the file is on the current drive, the path from
// the drive's root with backslashes and with slashes.
std::vector<std::string> Spellings(const fs::path& File) {
    const fs::path Full = fs::absolute(File);
    std::vector<std::string> Names{Utf8(Full)};
#ifdef _WIN32
    if (Full.root_name() == fs::current_path().root_name()) {
        // Appended rather than added: GCC 12 warns wrongly (-Wrestrict) on "x" + std::string.
        std::string Backslashed(1, '\\');
        Backslashed.append(Utf8(Full.relative_path()));
        Names.push_back(Backslashed);
        const std::u8string Generic = Full.relative_path().generic_u8string();
        std::string Slashed(1, '/');
        Slashed.append(Generic.begin(), Generic.end());
        Names.push_back(Slashed);
    }
#endif
    return Names;
}

// A folder under the working folder, which is on the current drive, removed afterwards.
class VokPathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Folder_ = fs::absolute(fs::current_path() /
                               ("vok-paths-" + std::to_string(::getpid()) + "-" +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(Folder_);
        fs::create_directories(Folder_);
    }
    void TearDown() override {
        std::error_code Ignored;
        fs::remove_all(Folder_, Ignored);
    }

    fs::path Folder_;
};

const std::vector<std::string> SummaryArgs = {"summary", "FILE", "--all-dates", "--all"};
const std::vector<std::string> SearchArgs = {"search", "FILE", "--all-dates", "--code", "1001"};

std::vector<std::string> With(std::vector<std::string> Args, const std::string& File) {
    for (std::string& Arg : Args)
        if (Arg == "FILE")
            Arg = File;
    return Args;
}

TEST_F(VokPathsTest, EverySpellingOfTheFileGivesTheSameAnswer) {
    const std::string Fixed = Fixture("cli_errors.txt");
    for (const std::vector<std::string>& Args : {SummaryArgs, SearchArgs}) {
        const TVokResult Expected = RunVok(With(Args, Fixed));
        ASSERT_EQ(Expected.ExitCode, 0) << Expected.Stderr;
        ASSERT_NE(Expected.Stdout, "");
        for (const std::string& Name : Spellings(Fixed)) {
            SCOPED_TRACE(Args[0] + " " + Name);
            const TVokResult Result = RunVok(With(Args, Name));
            EXPECT_EQ(Result.ExitCode, 0);
            EXPECT_EQ(Result.Stdout, Expected.Stdout);
            EXPECT_EQ(Result.Stderr, Expected.Stderr);
        }
    }
}

TEST_F(VokPathsTest, TheReportGoesToEverySpellingOfItsPath) {
    const fs::path Target = Folder_ / "weekly.txt";
    for (const std::string& Name : Spellings(Target)) {
        SCOPED_TRACE(Name);
        const TVokResult Result =
            RunVok({"report", Fixture("cli_errors.txt"), "--all-dates", "-o", Name});
        EXPECT_EQ(Result.ExitCode, 0);
        EXPECT_EQ(Result.Stderr, "Report saved to " + Name + "\n");
        EXPECT_EQ(ReadFileBytes(Target).rfind("VOK - ERRORS Log Summary Report\r\n", 0), 0u);
        fs::remove(Target);
    }
}

TEST_F(VokPathsTest, NamesOutsideAsciiAreReadAndWritten) {
    // German, French and Japanese letters, in UTF-8.
    const fs::path Log = Folder_ / FromUtf8("Fehlerprotokoll \xc3\x84nderung "
                                            "\xc3\xa9t\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac.txt");
    fs::copy_file(Fixture("cli_errors.txt"), Log);
    const TVokResult Expected = RunVok(With(SummaryArgs, Fixture("cli_errors.txt")));
    for (const std::string& Name : Spellings(Log)) {
        SCOPED_TRACE(Name);
        const TVokResult Result = RunVok(With(SummaryArgs, Name));
        EXPECT_EQ(Result.ExitCode, 0) << Result.Stderr;
        EXPECT_EQ(Result.Stdout, Expected.Stdout);
    }

    const fs::path Report = Folder_ / FromUtf8("Bericht \xc3\xbc\xc3\x9f \xe5\xa0\xb1.txt");
    const TVokResult Result = RunVok({"report", Utf8(Log), "--all-dates", "-o", Utf8(Report)});
    EXPECT_EQ(Result.ExitCode, 0) << Result.Stderr;
    EXPECT_EQ(Result.Stderr, "Report saved to " + Utf8(Report) + "\n");
    EXPECT_NE(ReadFileBytes(Report).find("File: " + Utf8(Log) + "\r\n"), std::string::npos);
}

#if defined(__linux__) || defined(_WIN32)
// vok is another process than the writer here, as a machine's logger would be. Every way a
// command reads the file (streamed, or loaded whole) says why it was refused and what reads it.
TEST_F(VokPathsTest, RefusesAFileAnotherProcessIsWriting) {
    const fs::path Log = Folder_ / "ERRORS.txt";
    fs::copy_file(Fixture("cli_errors.txt"), Log);
    const std::vector<std::vector<std::string>> Commands = {
        SummaryArgs,
        {"summary", "FILE", "--all-dates", "--context"},
        SearchArgs,
        {"search", "FILE", "--all-dates", "--regex", "a"},
        {"trend", "FILE", "--all-dates"},
        {"report", "FILE", "--all-dates", "-o", "-"},
    };
    {
        std::ofstream Writer(Log, std::ios::binary | std::ios::app);
        ASSERT_TRUE(Writer.is_open());
        for (const std::vector<std::string>& Args : Commands) {
            SCOPED_TRACE(Args.front() + " " + Args.back());
            const TVokResult Held = RunVok(With(Args, Utf8(Log)));
            EXPECT_EQ(Held.ExitCode, 1);
            EXPECT_EQ(Held.Stdout, "");
            EXPECT_EQ(Held.Stderr, "Unable to open file: " + Utf8(Log) + "\n" + Utf8(Log) +
                                       " is being written by another program; --follow reads "
                                       "it while it is written\n");
        }
    }
    const TVokResult Released = RunVok(With(SummaryArgs, Utf8(Log)));
    EXPECT_EQ(Released.ExitCode, 0) << Released.Stderr;
}
#endif

} // namespace
} // namespace vok::test
