// SPDX-License-Identifier: GPL-3.0-or-later
// What a log set is made of: the folders walked for their logs, hidden files and vok's own
// reports left out, every file once, each with its machine and its place in the rotation.

#include "query/log_set.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vok {
namespace {

namespace fs = std::filesystem;

// One record of 44 bytes: tab-separated fields closed by a CRLF. Files that should all be listed
// mostly hold a different number of these, because non-empty files with the same bytes count as
// copies and only one of them stays in the set.
const std::string Record = "1\t2026-09-01 10:00:00.000\t5\tTRUE\tFALSE\tS\td\r\n";

class LogSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The running test's name is part of the folder name, so different tests of this fixture
        // run side by side do not delete each other's files.
        Root_ = fs::temp_directory_path() /
                ("vok-log-set-" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that broke off before TearDown may have left files here, and the walk would list
        // them too.
        fs::remove_all(Root_);
        fs::create_directories(Root_);
    }
    void TearDown() override { fs::remove_all(Root_); }

    // Creates the parent folders itself and returns the full path. Binary mode keeps each \r\n as
    // given, so sizes and byte comparisons come out the same on every platform.
    fs::path Write(const std::string& Relative, const std::string& Bytes) {
        const fs::path Path = Root_ / Relative;
        fs::create_directories(Path.parent_path());
        // The unnamed stream closes at the end of this statement, so the bytes are on file before
        // a set is built.
        std::ofstream(Path, std::ios::binary)
            .write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
        return Path;
    }
    // Options comes by value so that the test's root can be filled in when no path is given;
    // Build({}) therefore walks Root_ with the defaults.
    TLogSet Build(TLogSetOptions Options) {
        if (Options.Paths.empty())
            Options.Paths = {Root_.string()};
        TLogSet Set;
        const std::optional<std::string> Failure = BuildLogSet(Options, Set);
        // The message after << is evaluated only when the expectation fails, so an empty Failure
        // is not dereferenced.
        EXPECT_FALSE(Failure) << *Failure;
        return Set;
    }
    // Each file as "machine | path under the root".
    std::vector<std::string> Listed(const TLogSet& Set) const {
        // Keeps the order of Set.Files, so comparing the result checks order as well as content.
        // lexically_relative works on the text alone and follows no link; generic_string gives
        // forward slashes everywhere.
        std::vector<std::string> Files;
        for (const TSetFile& File : Set.Files)
            Files.push_back(File.Machine + " | " +
                            fs::path(File.Path).lexically_relative(Root_).generic_string());
        return Files;
    }

    fs::path Root_;
};

TEST(GlobMatches, TakesStarsQuestionMarksAndClasses) {
    struct TCase {
        const char* Glob;
        const char* Name;
        bool Matches;
    };
    // The glob must cover the whole name, and case counts. In "*.log.[0-9]*" the class takes the 1
    // of "12" and the last star the 2; "*a*b*c" fails on "xaybzcq" because the q is left over.
    for (const TCase& Case : std::vector<TCase>{
             {"*.log", "ERRORS.log", true},
             {"*.log", "ERRORS.log.1", false},
             {"*.log.[0-9]*", "ERRORS.log.12", true},
             {"*.log.[0-9]*", "ERRORS.log.x", false},
             {"ERRORS*", "ERRORS.log.2.gz", true},
             {"ERRORS*", "errors.log", false},
             {"?.txt", "a.txt", true},
             {"?.txt", "ab.txt", false},
             {"[!a]*", "abc", false},
             {"[!a]*", "bc", true},
             {"*a*b*c", "xaybzc", true},
             {"*a*b*c", "xaybzcq", false},
             {"", "", true},
             {"*", "", true},
         })
        EXPECT_EQ(GlobMatches(Case.Glob, Case.Name), Case.Matches) << Case.Glob << " " << Case.Name;
}

TEST(RotatedName, StripsRotationAndCompression) {
    struct TCase {
        const char* Name;
        const char* Base;
        std::uint32_t Rotation;
        const char* Machine;
    };
    // A closing .gz goes first, then a closing number: "ERRORS.log.12.gz" gives 12 and
    // "ERRORS.log". The 2 in "v1.2.log" is not at the end, so it stays. The machine is the base
    // without its last extension.
    for (const TCase& Case : std::vector<TCase>{
             {"ERRORS.log", "ERRORS.log", 0, "ERRORS"},
             {"ERRORS.log.1", "ERRORS.log", 1, "ERRORS"},
             {"ERRORS.log.12.gz", "ERRORS.log", 12, "ERRORS"},
             {"press1.txt.gz", "press1.txt", 0, "press1"},
             {"ERRORS", "ERRORS", 0, "ERRORS"},
             {"ERRORS.2", "ERRORS", 2, "ERRORS"},
             {"v1.2.log", "v1.2.log", 0, "v1.2"},
         }) {
        const TRotatedName Name = RotatedNameOf(Case.Name);
        EXPECT_EQ(Name.Base, Case.Base) << Case.Name;
        EXPECT_EQ(Name.Rotation, Case.Rotation) << Case.Name;
        EXPECT_EQ(MachineOfName(Case.Name), Case.Machine) << Case.Name;
    }
}

TEST_F(LogSetTest, WalksFoldersForLogsInMachineAndRotationOrder) {
    Write("robot/ERRORS.log", Record + Record);
    Write("press/ERRORS.log.2.gz", "x");
    Write("press/ERRORS.log.10", Record + Record + Record);
    Write("press/ERRORS.log", Record + Record + Record + Record);
    Write("press/ERRORS.log.1", Record + Record + Record + Record + Record);
    Write("press/notes.md", "not a log");
    Write("site/cell/line2.txt", Record + Record + Record + Record + Record + Record);
    // At 45 bytes this matches no listed file in size, so only the hidden folder can explain its
    // absence, not the copy rule.
    Write(".trash/ERRORS.log", Record + "x");
    Write("press/.ERRORS.log.swp", Record + "y");
    const TLogSet Set = Build({});
    // Within a machine the highest rotation comes first and the current log last. Rotations
    // compare as numbers: 10 stands before 2, and 2 before 1.
    EXPECT_EQ(Listed(Set), (std::vector<std::string>{
                               "press | press/ERRORS.log.10",
                               "press | press/ERRORS.log.2.gz",
                               "press | press/ERRORS.log.1",
                               "press | press/ERRORS.log",
                               "robot | robot/ERRORS.log",
                               "site/cell | site/cell/line2.txt",
                           }));
    EXPECT_EQ(Set.Machines, (std::vector<std::string>{"press", "robot", "site/cell"}));
    EXPECT_FALSE(Set.SingleFile());
}

TEST_F(LogSetTest, FilesSideBySideAreMachinesByName) {
    Write("cell1.log", Record);
    Write("cell1.log.1", Record + Record);
    Write("cell2.log", Record + Record + Record);
    const TLogSet Set = Build({});
    // Directly in the folder walked there is no subfolder to name the machine, so the file name
    // does, and cell1.log.1 joins cell1.log.
    EXPECT_EQ(Listed(Set), (std::vector<std::string>{
                               "cell1 | cell1.log.1",
                               "cell1 | cell1.log",
                               "cell2 | cell2.log",
                           }));
}

TEST_F(LogSetTest, GlobsReplaceTheDefault) {
    Write("a/ERRORS.log", Record);
    Write("a/events.csv", Record + Record);
    TLogSetOptions Options;
    Options.Globs = {"*.csv"};
    EXPECT_EQ(Listed(Build(Options)), (std::vector<std::string>{"a | a/events.csv"}));
}

TEST_F(LogSetTest, LeavesOutItsOwnReports) {
    Write("a/ERRORS.log", Record);
    // Names ending in .txt are taken by default, so this file is left out for its first line, not
    // its name.
    Write("a/VOK_Report.txt", "VOK - ERRORS Log Summary Report\r\nFile: a/ERRORS.log\r\n");
    // A log that only mentions the title is read.
    Write("a/other.log", "1\t2026-09-01 10:00:00\t5\tTRUE\tFALSE\tS\tVOK - ERRORS Log Summary "
                         "Report\r\n");
    const TLogSet Set = Build({});
    EXPECT_EQ(Listed(Set), (std::vector<std::string>{"a | a/ERRORS.log", "a | a/other.log"}));
    ASSERT_EQ(Set.Notes.size(), 1u);
    EXPECT_NE(Set.Notes[0].find("VOK_Report.txt is a report that vok wrote"), std::string::npos);
    EXPECT_TRUE(IsVokReportStart("VOK - ERRORS Log Summary Report\r\nFile: x\r\n"));
    // The title must be the whole first line; a tab after it makes the line something else.
    EXPECT_FALSE(IsVokReportStart("VOK - ERRORS Log Summary Report\tx"));
}

TEST_F(LogSetTest, ReadsEachFileOnce) {
    const fs::path Log = Write("a/ERRORS.log", Record + Record);
    Write("b/ERRORS.log", Record + Record); // a copy, byte for byte
    // Swaps the d of the last record for an e: 88 bytes as in a's log, one of them different, so
    // size alone must not make a copy.
    Write("c/ERRORS.log", Record + Record.substr(0, Record.size() - 3) + "e\r\n"); // same size
    Write("d/ERRORS.log", ""); // two machines' logs just started: alike, but no copy
    Write("e/ERRORS.log", "");
    std::error_code Error;
    // Takes an error code instead of throwing, since some systems refuse to create links; the note
    // about the link is then not expected.
    fs::create_symlink(Log, Root_ / "link.log", Error);
    const bool Linked = !Error;
    TLogSetOptions Options;
    // The log is named again after the folder that already holds it, so it is met twice by path.
    Options.Paths = {Root_.string(), Log.string()};
    const TLogSet Set = Build(Options);
    EXPECT_EQ(Listed(Set), (std::vector<std::string>{"a | a/ERRORS.log", "c | c/ERRORS.log",
                                                     "d | d/ERRORS.log", "e | e/ERRORS.log"}));
    std::string Notes;
    for (const std::string& Note : Set.Notes)
        Notes += Note + "\n";
    // Names found in a folder are shown with the system's own separators.
    const std::string CopyName = (fs::path("b") / "ERRORS.log").string();
    EXPECT_NE(Notes.find(CopyName + " is a copy of"), std::string::npos) << Notes;
    EXPECT_NE(Notes.find(Log.string() + " is the same file as"), std::string::npos) << Notes;
    if (Linked) {
        EXPECT_NE(Notes.find("link.log is the same file as"), std::string::npos) << Notes;
    }
}

TEST_F(LogSetTest, TellsLogsOfOneSizeApartByTheirLastBytes) {
    // Longer than any block the comparison reads at once, alike up to their very last record.
    std::string Body;
    // Stops at 4655 records, 204820 bytes, the first size not below 204800.
    while (Body.size() < (std::size_t{200} << 10))
        Body += Record;
    Write("a/ERRORS.log", Body + Record);
    Write("b/ERRORS.log", Body + Record.substr(0, Record.size() - 3) + "e\r\n");
    Write("c/ERRORS.log", Body + Record); // a copy of a's, byte for byte
    const TLogSet Set = Build({});
    EXPECT_EQ(Listed(Set), (std::vector<std::string>{"a | a/ERRORS.log", "b | b/ERRORS.log"}));
    ASSERT_EQ(Set.Notes.size(), 1u);
    EXPECT_NE(Set.Notes[0].find("is a copy of"), std::string::npos) << Set.Notes[0];
}

TEST_F(LogSetTest, TakesMachinesFromAPattern) {
    Write("logs/2026/press-7_ERRORS.log", Record);
    Write("logs/2026/press-9_ERRORS.log", Record + Record);
    TLogSetOptions Options;
    // Both logs lie in one folder, so only the name tells them apart. The group alone becomes the
    // machine: "press-7", without the slash and underscore around it.
    Options.MachineFrom = "/(press-[0-9]+)_";
    const TLogSet Set = Build(Options);
    EXPECT_EQ(Set.Machines, (std::vector<std::string>{"press-7", "press-9"}));

    Options.MachineFrom = "(robot)";
    TLogSet Unmatched;
    // Calls BuildLogSet directly because Build reports any failure as a test failure. A valid
    // pattern that matches no path must fail the whole set.
    const std::optional<std::string> Failure =
        BuildLogSet(TLogSetOptions{{Root_.string()}, {}, Options.MachineFrom}, Unmatched);
    ASSERT_TRUE(Failure);
    EXPECT_NE(Failure->find("finds no machine in"), std::string::npos) << *Failure;
    // A usable pattern compiles and has exactly one group.
    EXPECT_TRUE(MachinePatternFault("no group"));
    EXPECT_TRUE(MachinePatternFault("(two)(groups)"));
    EXPECT_TRUE(MachinePatternFault("(unclosed"));
    EXPECT_FALSE(MachinePatternFault("([a-z]+)"));
}

TEST_F(LogSetTest, SaysWhatCannotBeASet) {
    TLogSet Set;
    EXPECT_EQ(BuildLogSet({{(Root_ / "missing").string()}, {}, {}}, Set),
              "Unable to open file: " + (Root_ / "missing").string());
    Write("only/notes.md", "x");
    // The folder exists but its one file matches no default glob, which is a failure, not an empty
    // set.
    const std::optional<std::string> Empty =
        BuildLogSet({{(Root_ / "only").string()}, {}, {}}, Set);
    ASSERT_TRUE(Empty);
    EXPECT_NE(Empty->find("No log found in folder"), std::string::npos);
}

} // namespace
} // namespace vok
