// SPDX-License-Identifier: GPL-3.0-or-later
// `vok health` over a set of logs: a generated fleet measures as one file holding its good records
// in time order does, and per machine as each machine's own logs do.

#include "run_vok.h"

#include "support/test_fleet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include <sstream>
#include <string>
#include <vector>

namespace vok::test {
namespace {

// Every field, the empty ones at the end too.
std::vector<std::string> Split(const std::string& Line, char Separator) {
    // A line with N separators gives N + 1 fields: "a\t\t" becomes "a", "" and "", and an empty
    // line one empty field, so field 0 can be read without a check.
    std::vector<std::string> Result;
    std::size_t At = 0;
    for (std::size_t End; (End = Line.find(Separator, At)) != std::string::npos; At = End + 1)
        Result.push_back(Line.substr(At, End - At));
    Result.push_back(Line.substr(At));
    return Result;
}

// Undoes Split for the same separator, so a CSV line with a comma inside a quoted field comes back
// unchanged too.
std::string Joined(const std::vector<std::string>& Fields, char Separator) {
    std::string Result;
    for (std::size_t K = 0; K < Fields.size(); ++K)
        Result += (K ? std::string(1, Separator) : "") + Fields[K];
    return Result;
}

// Standard error without what only a set says: the files read once, and "   Files: ..." after
// the status.
std::string StatusOf(const std::string& Stderr) {
    // A line without "   Files: " is kept whole, because find gives npos and substr then runs to
    // the end. The same function can so be applied to the output for a single file.
    std::string Result;
    for (const std::string& Line : Lines(Stderr)) {
        if (Line.rfind("Read once: ", 0) == 0)
            continue;
        Result += Line.substr(0, Line.find("   Files: ")) + "\n";
    }
    return Result;
}

// The rows of one machine of a table per machine, as that machine's own output: its rows and
// every header, each without the machine's field (the second).
std::string RowsOf(const std::string& Stdout, const std::string& Machine, char Separator) {
    std::string Result;
    for (const std::string& Line : Lines(Stdout)) {
        // For press1, "figure\tpress1\tout_of_order_records\t0\t" becomes
        // "figure\tout_of_order_records\t0\t"; the empty last field survives. Lines of fewer than
        // two fields are dropped before the second one is read or erased.
        std::vector<std::string> Fields = Split(Line, Separator);
        if (Fields.size() < 2 || (Fields[0] != "table" && Fields[1] != Machine))
            continue;
        Fields.erase(Fields.begin() + 1);
        Result += Joined(Fields, Separator) + "\n";
    }
    return Result;
}

// Works on tab-separated output only. Header rows start with "table", so a table without rows
// counts 0.
std::size_t RowsOfTable(const std::string& Stdout, const std::string& Table) {
    std::size_t Count = 0;
    for (const std::string& Line : Lines(Stdout))
        Count += Line.rfind(Table + "\t", 0) == 0;
    return Count;
}

// The file to compare against lies beside the fleet folder, not in it, or naming the fleet would
// read it as one more log. Tests may change the fleet's files, since each test gets a new fixture
// and scratch folder.
class VokSetHealthTest : public ::testing::Test {
protected:
    void SetUp() override {
        Fleet_ = MakeFleet(Folder_.Path() / "fleet");
        OneFile_ = (Folder_.Path() / "all.log").string();
        WriteFileBytes(OneFile_, Fleet_.OneFile);
        // With the bad log in place, a run without --keep-going ends with exit status 1. Fleet_
        // still holds its path and text, from which a test can write it again.
        std::filesystem::remove(Fleet_.BadFile);
    }
    std::string FleetPath() const { return (Folder_.Path() / "fleet").string(); }

    TScratchFolder Folder_;
    TFleet Fleet_;
    std::string OneFile_;
};

TEST_F(VokSetHealthTest, MeasuresAsOneFileInTimeOrder) {
    const std::vector<std::vector<std::string>> Cases = {
        {"--all-dates"},
        {"--from", "2026-09-03", "--to", "2026-09-07", "--format", "csv"},
        {"--all-dates", "--flood", "5/20", "--chatter", "4/90", "--format", "jsonl"},
        {"--all-dates", "--chatter", "2/1"},
    };
    // The path is the one difference between the two commands. Standard output must match byte for
    // byte; standard error goes through StatusOf, because the set adds text of its own, which is
    // checked separately.
    for (const std::vector<std::string>& Options : Cases) {
        std::vector<std::string> One = {"health", OneFile_};
        std::vector<std::string> Set = {"health", FleetPath()};
        One.insert(One.end(), Options.begin(), Options.end());
        Set.insert(Set.end(), Options.begin(), Options.end());
        const TVokResult Expected = RunVok(One);
        const TVokResult Got = RunVok(Set);
        SCOPED_TRACE(Joined(Options, ' '));
        ASSERT_EQ(Expected.ExitCode, 0) << Expected.Stderr;
        ASSERT_EQ(Got.ExitCode, 0) << Got.Stderr;
        EXPECT_EQ(Got.Stdout, Expected.Stdout);
        EXPECT_EQ(StatusOf(Got.Stderr), StatusOf(Expected.Stderr));
        EXPECT_NE(Got.Stderr.find("   Files: 9 read from 3 machines"), std::string::npos)
            << Got.Stderr;
        EXPECT_NE(Got.Stderr.find("Read once: " + Fleet_.CopyFile.string() + " is a copy of"),
                  std::string::npos)
            << Got.Stderr;
    }
    // The fleet has floods and chattering codes, and its files are not quite in time order: the
    // figures compared are not empty ones, and not those of the files taken one after another.
    const TVokResult Whole = RunVok({"health", OneFile_, "--all-dates"});
    EXPECT_GT(RowsOfTable(Whole.Stdout, "flood"), 0u);
    EXPECT_GT(RowsOfTable(Whole.Stdout, "chatter"), 0u);
    // One log of the fleet by itself must not report 0 records out of order. To match all.log, the
    // set therefore has to order records within a file as well as between files.
    const TVokResult Member =
        RunVok({"health", (std::filesystem::path(FleetPath()) / "press1" / "ERRORS.log").string(),
                "--all-dates"});
    ASSERT_EQ(Member.ExitCode, 0) << Member.Stderr;
    EXPECT_EQ(Member.Stdout.find("figure\tout_of_order_records\t0\t"), std::string::npos);
}

TEST_F(VokSetHealthTest, RowsByMachineAreEachMachinesOwnFigures) {
    for (const char Separator : {'\t', ','}) {
        const std::string Format = Separator == '\t' ? "tsv" : "csv";
        const TVokResult Got =
            RunVok({"health", FleetPath(), "--all-dates", "--by", "machine", "--format", Format});
        ASSERT_EQ(Got.ExitCode, 0) << Got.Stderr;
        EXPECT_NE(Got.Stderr.find("   Files: 9 read from 3 machines"), std::string::npos)
            << Got.Stderr;
        // One header a table, the machine second on it.
        const std::vector<std::string> All = Lines(Got.Stdout);
        // With three machines and four tables, a header repeated for each machine would make this
        // 12.
        std::size_t Headers = 0;
        for (const std::string& Line : All)
            if (Line.rfind("table", 0) == 0) {
                ++Headers;
                EXPECT_EQ(Split(Line, Separator).at(1), "machine") << Line;
            }
        EXPECT_EQ(Headers, 4u);
        // Machines in the set's order within each table.
        std::vector<std::string> Order;
        // Notes a machine only where it differs from the figure row before. A machine whose figure
        // rows were split in two would be listed twice, so the check also shows that they stand
        // together.
        for (const std::string& Line : All) {
            const std::vector<std::string> Fields = Split(Line, Separator);
            if (Fields[0] == "figure" && (Order.empty() || Order.back() != Fields[1]))
                Order.push_back(Fields[1]);
        }
        EXPECT_EQ(Order, (std::vector<std::string>{"press1", "press2", "robot"}));

        // Each machine's folder on its own (the copy of a press's log under robot is no robot log:
        // the set read it once, as the press's).
        std::filesystem::path Copy = Fleet_.CopyFile;
        // Kept so that the copy can be put back after the single runs; the next format's run over
        // the set then finds the same fleet.
        const std::string Kept = ReadFileBytes(Copy);
        std::filesystem::remove(Copy);
        for (const std::string Machine : {"press1", "press2", "robot"}) {
            const TVokResult Own =
                RunVok({"health", (std::filesystem::path(FleetPath()) / Machine).string(),
                        "--all-dates", "--format", Format});
            SCOPED_TRACE(Machine + " " + Format);
            ASSERT_EQ(Own.ExitCode, 0) << Own.Stderr;
            // Both sides get the same line ends, so only the content is compared. RowsOf keeps the
            // header of a table even where the machine has no rows in it, so the machine's own
            // output must have that header too.
            EXPECT_EQ(RowsOf(Got.Stdout, Machine, Separator), [&] {
                std::string Text;
                for (const std::string& Line : Lines(Own.Stdout))
                    Text += Line + "\n";
                return Text;
            }()) << Got.Stdout;
            // By machine, the set's standard error has a line with each machine's name and the
            // counts its own run reports. StatusOf has to cut "   Files: ..." off first, because
            // the set's line ends right after the counts.
            const std::string Counts = Lines(StatusOf(Own.Stderr)).front();
            EXPECT_NE(Got.Stderr.find(Machine + ": " + Counts + "\n"), std::string::npos)
                << Got.Stderr;
        }
        WriteFileBytes(Copy, Kept);
    }
}

TEST_F(VokSetHealthTest, ABadLineEndsTheAnswerOrIsSkippedWithKeepGoing) {
    WriteFileBytes(Fleet_.BadFile, Fleet_.BadText);
    for (const bool ByMachine : {false, true}) {
        std::vector<std::string> Args = {"health", FleetPath(), "--all-dates"};
        if (ByMachine)
            Args.insert(Args.end(), {"--by", "machine"});
        SCOPED_TRACE(ByMachine ? "by machine" : "whole");
        const TVokResult Stopped = RunVok(Args);
        EXPECT_EQ(Stopped.ExitCode, 1);
        EXPECT_EQ(Stopped.Stdout, "");
        EXPECT_NE(Stopped.Stderr.find(Fleet_.BadFile.string() + ": "), std::string::npos)
            << Stopped.Stderr;
        EXPECT_NE(Stopped.Stderr.find("Line 3: not a record"), std::string::npos) << Stopped.Stderr;

        // The same command with one more option, so the change in outcome comes from --keep-going
        // alone.
        Args.push_back("--keep-going");
        const TVokResult Kept = RunVok(Args);
        EXPECT_EQ(Kept.ExitCode, 0) << Kept.Stderr;
        std::vector<std::string> Skipped;
        for (const std::string& Line : Lines(Kept.Stderr))
            if (Line.rfind("Skipped: ", 0) == 0)
                Skipped.push_back(Line);
        ASSERT_EQ(Skipped.size(), 1u) << Kept.Stderr;
        EXPECT_EQ(Skipped[0].rfind("Skipped: " + Fleet_.BadFile.string() + ": ", 0), 0u)
            << Skipped[0];
        // The skipped log is counted apart: the number read stays 9, as in the tests that run
        // without the bad log.
        EXPECT_NE(Kept.Stderr.find("Files: 9 read from 3 machines, 1 skipped"), std::string::npos)
            << Kept.Stderr;
        // Rows by machine carry a field that the rows of a single file lack, so only the whole
        // figures can be compared directly.
        if (!ByMachine) {
            const TVokResult Expected = RunVok({"health", OneFile_, "--all-dates"});
            EXPECT_EQ(Kept.Stdout, Expected.Stdout);
        }
    }
}

// Two machines whose records interleave, codes written in two letter cases, time texts short and
// longer than most (which a set keys differently): as one file merged by time.
TEST_F(VokSetHealthTest, InterleavedMachinesMeasureAsTheirMergedFile) {
    // The time texts are 19, 23 and 32 characters long. All records of one round share the
    // fraction, so ordering them by whole seconds is enough.
    for (const std::string Fraction : {"", ".250", ".123456789012"}) {
        SCOPED_TRACE("fraction \"" + Fraction + "\"");
        // Holds the two logs and nothing else. The merged file goes to Folder_, since in here it
        // would be part of the set.
        TScratchFolder Pair;
        struct TLine {
            int Second;
            int File;
            std::string Text;
        };
        std::vector<TLine> All;
        for (int File = 0; File < 2; ++File) {
            std::string Text;
            for (int I = 0; I < 120; ++I) {
                // Bursts every few minutes; the two machines share some seconds.
                const int Second = 8 * 3600 + I * (File ? 13 : 7) + (I % 10 < 4 ? 0 : 200);
                char Stamp[16];
                std::snprintf(Stamp, sizeof Stamp, "%02d:%02d:%02d", Second / 3600,
                              Second / 60 % 60, Second % 60);
                // Every third record has the code both machines share, in a different letter case
                // in each; 9 and 5 occur in one machine only.
                const std::string Code =
                    I % 3 == 0 ? (File ? "0X7D1" : "0x7D1") : (File ? "5" : "9");
                const std::string Line = std::to_string(I + 1) + "\t2026-09-01 " + Stamp +
                                         Fraction + "\t" + Code + "\tTRUE\tFALSE\tS\td";
                Text += Line + "\r\n";
                All.push_back({Second, File, Line});
            }
            WriteFileBytes(Pair.Path() / ("m" + std::to_string(File) + ".log"), Text);
        }
        // The order the set must reproduce is time first, then machine: of the two records at
        // 08:00:00, the one from m0.log comes first.
        std::stable_sort(All.begin(), All.end(), [](const TLine& A, const TLine& B) {
            return A.Second != B.Second ? A.Second < B.Second : A.File < B.File;
        });
        std::string Merged;
        for (const TLine& Line : All)
            Merged += Line.Text + "\r\n";
        const std::filesystem::path One = Folder_.Path() / "merged.txt";
        WriteFileBytes(One, Merged);
        const TVokResult Expected = RunVok(
            {"health", One.string(), "--all-dates", "--chatter", "3/30", "--flood", "20/10"});
        const TVokResult Got = RunVok({"health", Pair.Path().string(), "--all-dates", "--chatter",
                                       "3/30", "--flood", "20/10"});
        ASSERT_EQ(Expected.ExitCode, 0) << Expected.Stderr;
        ASSERT_EQ(Got.ExitCode, 0) << Got.Stderr;
        // Without a chatter row here, equal outputs would say nothing about chatter measured over
        // interleaved files.
        EXPECT_GT(RowsOfTable(Expected.Stdout, "chatter"), 0u);
        EXPECT_EQ(Got.Stdout, Expected.Stdout);
        EXPECT_EQ(StatusOf(Got.Stderr), StatusOf(Expected.Stderr));
        EXPECT_NE(Got.Stderr.find("   Files: 2 read from 2 machines"), std::string::npos)
            << Got.Stderr;
    }
}

TEST_F(VokSetHealthTest, AGzipLogIsMeasuredInPlace) {
    const std::filesystem::path Packed = Folder_.Path() / "all.log.gz";
    // The archive holds the same bytes as all.log, so a difference in the figures could come only
    // from how the packed log is read.
    WriteFileBytes(Packed, GzipBytes(Fleet_.OneFile));
    const TVokResult Plain = RunVok({"health", OneFile_, "--all-dates"});
    const TVokResult Got = RunVok({"health", Packed.string(), "--all-dates"});
    ASSERT_EQ(Got.ExitCode, 0) << Got.Stderr;
    EXPECT_EQ(Got.Stdout, Plain.Stdout);
    EXPECT_EQ(StatusOf(Got.Stderr), StatusOf(Plain.Stderr));
}

TEST_F(VokSetHealthTest, TheReportOfASetHasTheSetsHealthSection) {
    // Takes everything from the Health heading to the end of the report. What stands before it,
    // such as the file's name and the time stamp, differs between runs and is left out.
    const auto HealthSection = [](const std::string& Report) {
        const std::size_t At = Report.find("\r\nHealth (");
        return At == std::string::npos ? std::string() : Report.substr(At);
    };
    const TVokResult Expected =
        RunVok({"report", OneFile_, "--all-dates", "-o", "-", "--health", "--flood", "8"});
    const TVokResult Got =
        RunVok({"report", FleetPath(), "--all-dates", "-o", "-", "--health", "--flood", "8"});
    ASSERT_EQ(Expected.ExitCode, 0) << Expected.Stderr;
    ASSERT_EQ(Got.ExitCode, 0) << Got.Stderr;
    // A missing section gives an empty string, so without this check two reports that both lack it
    // would compare equal.
    ASSERT_NE(HealthSection(Expected.Stdout), "");
    EXPECT_EQ(HealthSection(Got.Stdout), HealthSection(Expected.Stdout));
}

} // namespace
} // namespace vok::test
