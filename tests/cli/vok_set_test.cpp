// SPDX-License-Identifier: GPL-3.0-or-later
// A set of logs on the command line: a generated fleet (three machines, rotated logs, one of them
// compressed, a copy, a log with a bad line) answers as one file holding its good records in time
// order does.

#include "run_vok.h"

#include "support/encoded_copies.h"
#include "support/test_fleet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace vok::test {
namespace {

// The fields of a tab-separated line.
std::vector<std::string> Fields(const std::string& Line) {
    std::vector<std::string> Result;
    std::stringstream In(Line);
    std::string Field;
    while (std::getline(In, Field, '\t'))
        Result.push_back(Field);
    return Result;
}

// The output with the given leading fields of every line left out.
std::string WithoutLeading(const std::string& Text, std::size_t Count) {
    std::string Result;
    for (const std::string& Line : Lines(Text)) {
        std::size_t At = 0;
        for (std::size_t K = 0; K < Count; ++K)
            At = Line.find('\t', At) + 1;
        Result += Line.substr(At) + "\n";
    }
    return Result;
}

// The summary's tab-separated rows without the third column (the number of machines).
std::string WithoutMachines(const std::string& Text) {
    std::string Result;
    for (const std::string& Line : Lines(Text)) {
        std::vector<std::string> F = Fields(Line);
        F.erase(F.begin() + 2);
        for (std::size_t K = 0; K < F.size(); ++K)
            Result += (K ? "\t" : "") + F[K];
        Result += "\n";
    }
    return Result;
}

// The first line of standard error: the status, before "   Files: ...".
std::string StatusOf(const std::string& Stderr) {
    std::string Last = Lines(Stderr).back();
    return Last.substr(0, Last.find("   Files: "));
}

class VokSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        Fleet_ = MakeFleet(Folder_.Path() / "fleet");
        OneFile_ = (Folder_.Path() / "all.log").string();
        WriteFileBytes(OneFile_, Fleet_.OneFile);
        std::filesystem::remove(Fleet_.BadFile); // the good fleet; the bad log is put back by tests
    }
    std::string FleetPath() const { return (Folder_.Path() / "fleet").string(); }

    TScratchFolder Folder_;
    TFleet Fleet_;
    std::string OneFile_;
};

TEST_F(VokSetTest, AnswersAsOneFileInTimeOrder) {
    struct TCase {
        std::vector<std::string> Args;
        std::size_t SetOnlyFields; // leading fields the set's rows add (search: machine, file)
        bool MachinesColumn;
    };
    const std::vector<TCase> Cases = {
        {{"summary", "--all-dates", "--all"}, 0, true},
        {{"summary", "--from", "2026-09-03", "--to", "2026-09-07", "--top", "3"}, 0, true},
        {{"trend", "--all-dates", "--by", "day"}, 0, false},
        {{"trend", "--all-dates", "--code", "0x7d1", "--code", "9"}, 0, false},
        {{"search", "--all-dates", "--keyword", "KEYWORD", "--limit", "0"}, 2, false},
        {{"search", "--all-dates", "--code", "42", "--limit", "7"}, 2, false},
        {{"search", "--all-dates", "--regex", "press[12] 1[0-9]"}, 2, false},
    };
    for (const TCase& Case : Cases) {
        std::vector<std::string> One = Case.Args;
        One.insert(One.begin() + 1, OneFile_);
        std::vector<std::string> Set = Case.Args;
        Set.insert(Set.begin() + 1, FleetPath());
        const TVokResult Expected = RunVok(One);
        const TVokResult Got = RunVok(Set);
        SCOPED_TRACE(Case.Args[0] + " " + Case.Args[1]);
        ASSERT_EQ(Expected.ExitCode, 0) << Expected.Stderr;
        ASSERT_EQ(Got.ExitCode, 0) << Got.Stderr;
        std::string Rows = Got.Stdout;
        if (Case.SetOnlyFields > 0)
            Rows = WithoutLeading(Rows, Case.SetOnlyFields);
        if (Case.MachinesColumn)
            Rows = WithoutMachines(Rows);
        EXPECT_EQ(Rows, Expected.Stdout);
        EXPECT_EQ(StatusOf(Got.Stderr), Lines(Expected.Stderr).back());
        EXPECT_NE(Got.Stderr.find("Files: 9 read from 3 machines"), std::string::npos)
            << Got.Stderr;
        // The copy was read once, and said so.
        EXPECT_NE(Got.Stderr.find("Read once: " + Fleet_.CopyFile.string() + " is a copy of"),
                  std::string::npos)
            << Got.Stderr;
    }
}

// A pattern too complex for a record of a set: nothing listed, exit 1, and the record named by
// its place among the set's records in time order, here the second although its file is read last.
TEST_F(VokSetTest, APatternTooComplexNamesTheRecordInTimeOrder) {
    TScratchFolder Pair;
    const std::string Plain = "\t5\tTRUE\tFALSE\tS\taaaa\r\n";
    WriteFileBytes(Pair.Path() / "m0.log",
                   "1\t2026-09-01 10:00:00" + Plain + "2\t2026-09-01 10:00:02" + Plain);
    WriteFileBytes(Pair.Path() / "m1.log",
                   "1\t2026-09-01 10:00:01\t77\tTRUE\tFALSE\tS\t" + std::string(60, 'a') + "b\r\n");
    const TVokResult Got =
        RunVok({"search", Pair.Path().string(), "--all-dates", "--regex", "(a+)+$"});
    EXPECT_EQ(Got.ExitCode, 1);
    EXPECT_EQ(Got.Stdout, "");
    EXPECT_NE(Got.Stderr.find("Pattern \"(a+)+$\" is too complex: matching it against record 2 "
                              "(2026-09-01 10:00:01, code 77)"),
              std::string::npos)
        << Got.Stderr;
}

TEST_F(VokSetTest, ShowsMoreRowsThanItHoldsAtOnce) {
    // More matches than one reading keeps (100000): the set is read again for the next rows.
    TScratchFolder Big;
    std::string All;
    for (int Machine = 0; Machine < 3; ++Machine) {
        std::string Text;
        for (int I = 0; I < 40000; ++I) {
            char Line[128];
            std::snprintf(Line, sizeof Line,
                          "%d\t2026-09-%02d %02d:%02d:%02d.000\t7\tTRUE\tFALSE\tS\tm%d r%d\r\n", I,
                          1 + I / 4000, (I / 120) % 24, (I / 2) % 60, 0, Machine, I);
            Text += Line;
        }
        WriteFileBytes(Big.Path() / ("m" + std::to_string(Machine) + ".log"), Text);
    }
    const TVokResult Got = RunVok({"search", Big.Path().string(), "--all-dates", "--limit", "0"});
    ASSERT_EQ(Got.ExitCode, 0) << Got.Stderr;
    const std::vector<std::string> Rows = Lines(Got.Stdout);
    ASSERT_EQ(Rows.size(), 120000u);
    // Time order, and machine order among records of one time.
    for (std::size_t K = 1; K < Rows.size(); ++K) {
        const std::vector<std::string> A = Fields(Rows[K - 1]);
        const std::vector<std::string> B = Fields(Rows[K]);
        const std::string TimeA = A[2] + " " + A[3];
        const std::string TimeB = B[2] + " " + B[3];
        ASSERT_TRUE(TimeA < TimeB || (TimeA == TimeB && A[0] <= B[0])) << Rows[K];
    }
}

TEST_F(VokSetTest, ABadLineEndsTheAnswerOrIsSkippedWithKeepGoing) {
    WriteFileBytes(Fleet_.BadFile, Fleet_.BadText);
    const TVokResult Stopped = RunVok({"summary", FleetPath(), "--all-dates"});
    EXPECT_EQ(Stopped.ExitCode, 1);
    EXPECT_EQ(Stopped.Stdout, "");
    EXPECT_NE(Stopped.Stderr.find(Fleet_.BadFile.string() + ": "), std::string::npos)
        << Stopped.Stderr;
    EXPECT_NE(Stopped.Stderr.find("Line 3: not a record"), std::string::npos) << Stopped.Stderr;

    const TVokResult Kept = RunVok({"summary", FleetPath(), "--all-dates", "--keep-going"});
    const TVokResult Expected = RunVok({"summary", OneFile_, "--all-dates"});
    EXPECT_EQ(Kept.ExitCode, 0) << Kept.Stderr;
    EXPECT_EQ(WithoutMachines(Kept.Stdout), Expected.Stdout);
    std::vector<std::string> Skipped;
    for (const std::string& Line : Lines(Kept.Stderr))
        if (Line.rfind("Skipped: ", 0) == 0)
            Skipped.push_back(Line);
    ASSERT_EQ(Skipped.size(), 1u) << Kept.Stderr;
    EXPECT_EQ(Skipped[0].substr(0, 9 + Fleet_.BadFile.string().size() + 1),
              "Skipped: " + Fleet_.BadFile.string() + ":");
    EXPECT_NE(Kept.Stderr.find("Files: 9 read from 3 machines, 1 skipped"), std::string::npos)
        << Kept.Stderr;
}

TEST_F(VokSetTest, RowsByMachineAddUpToTheTotal) {
    const TVokResult Whole = RunVok({"summary", FleetPath(), "--all-dates", "--all"});
    const TVokResult ByMachine =
        RunVok({"summary", FleetPath(), "--all-dates", "--all", "--by", "machine"});
    ASSERT_EQ(Whole.ExitCode, 0);
    ASSERT_EQ(ByMachine.ExitCode, 0);
    std::map<std::string, long> Total;
    std::map<std::string, long> Machines;
    for (const std::string& Line : Lines(Whole.Stdout)) {
        const std::vector<std::string> F = Fields(Line);
        Total[F[0]] = std::stol(F[1]);
        Machines[F[0]] = std::stol(F[2]);
    }
    std::map<std::string, long> Sum;
    std::map<std::string, long> Seen;
    long All = 0;
    for (const std::string& Line : Lines(ByMachine.Stdout)) {
        const std::vector<std::string> F = Fields(Line); // code, machine, count, ...
        Sum[F[0]] += std::stol(F[2]);
        ++Seen[F[0]];
        All += std::stol(F[2]);
    }
    EXPECT_EQ(Sum, Total);
    EXPECT_EQ(Seen, Machines);
    EXPECT_EQ(All, Fleet_.Records);
}

// The report's text without its time stamp, split at its CR LF line ends.
std::vector<std::string> ReportLinesOf(const std::string& Text) {
    std::vector<std::string> Result;
    for (std::size_t At = 0; At < Text.size();) {
        const std::size_t End = Text.find("\r\n", At);
        const std::string Line = Text.substr(At, End - At);
        if (Line.rfind("Generated: ", 0) != 0)
            Result.push_back(Line);
        At = End == std::string::npos ? Text.size() : End + 2;
    }
    return Result;
}

std::string Lowered(std::string Text) {
    for (char& C : Text)
        C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
    return Text;
}

std::string Trimmed(const std::string& Text) {
    const std::size_t First = Text.find_first_not_of(' ');
    return First == std::string::npos ? std::string() : Text.substr(First);
}

// By machine, the report is the report as it was, then for each code of its table, in the
// table's order, the machines of `vok summary --by machine` with their counts, and the day of
// each machine's first and last record of the code.
TEST_F(VokSetTest, ReportByMachineAddsEachCodesMachinesAfterTheTable) {
    const std::vector<std::string> Period = {"--from", "2026-09-03", "--to", "2026-09-07"};
    const auto Run = [&](std::vector<std::string> Args, std::vector<std::string> More) {
        Args.insert(Args.end(), Period.begin(), Period.end());
        Args.insert(Args.end(), More.begin(), More.end());
        return RunVok(Args);
    };
    const TVokResult Plain = Run({"report", FleetPath()}, {"--top", "4", "-o", "-"});
    const TVokResult Machines =
        Run({"report", FleetPath()}, {"--top", "4", "-o", "-", "--by", "machine"});
    const TVokResult Summary = Run({"summary", FleetPath()}, {"--top", "4", "--by", "machine"});
    const TVokResult Records = Run({"search", FleetPath()}, {"--limit", "0"});
    for (const TVokResult* Result : {&Plain, &Machines, &Summary, &Records})
        ASSERT_EQ(Result->ExitCode, 0) << Result->Stderr;
    EXPECT_EQ(Machines.Stderr, Plain.Stderr);

    const std::vector<std::string> Before = ReportLinesOf(Plain.Stdout);
    const std::vector<std::string> After = ReportLinesOf(Machines.Stdout);
    ASSERT_GT(After.size(), Before.size() + 4);
    ASSERT_TRUE(std::equal(Before.begin(), Before.end(), After.begin()));
    const std::vector<std::string> Head(After.begin() + static_cast<std::ptrdiff_t>(Before.size()),
                                        After.begin() + static_cast<std::ptrdiff_t>(Before.size()) +
                                            4);
    EXPECT_EQ(Head, (std::vector<std::string>{
                        "", "By machine (the codes above, each machine's records)",
                        "Err#  Freq.  First seen  Last seen   Machine", std::string(59, '-')}));

    // Each machine's days of a code, from the period's records.
    std::map<std::string, std::pair<std::string, std::string>> Days;
    for (const std::string& Line : Lines(Records.Stdout)) {
        const std::vector<std::string> F = Fields(Line); // machine, file, date, time, code, ...
        auto [It, New] = Days.try_emplace(Lowered(F[4]) + " " + F[0], F[2], F[2]);
        It->second.first = std::min(It->second.first, F[2]);
        It->second.second = std::max(It->second.second, F[2]);
    }
    std::vector<std::string> Expected;
    for (const std::string& Line : Lines(Summary.Stdout)) {
        const std::vector<std::string> F = Fields(Line); // code, machine, count, ...
        const auto& [First, Last] = Days.at(Lowered(F[0]) + " " + F[1]);
        Expected.push_back(F[0] + " " + F[2] + " " + First + " " + Last + " " + F[1]);
    }
    std::vector<std::string> Got;
    for (auto Line = After.begin() + static_cast<std::ptrdiff_t>(Before.size()) + 4;
         Line != After.end(); ++Line) {
        ASSERT_GT(Line->size(), 37u) << *Line;
        Got.push_back(Trimmed(Line->substr(0, 5)) + " " + Trimmed(Line->substr(5, 6)) + " " +
                      Line->substr(13, 10) + " " + Line->substr(25, 10) + " " + Line->substr(37));
    }
    EXPECT_EQ(Got, Expected);
}

TEST_F(VokSetTest, MachinesComeFromAPatternWhenAsked) {
    const TVokResult Got = RunVok({"summary", FleetPath(), "--all-dates", "--by", "machine",
                                   "--machine-from", "(press|robot)[0-9]*/", "--format", "csv"});
    ASSERT_EQ(Got.ExitCode, 0) << Got.Stderr;
    EXPECT_NE(Got.Stderr.find("from 2 machines"), std::string::npos) << Got.Stderr;
    EXPECT_NE(Got.Stdout.find(",press,"), std::string::npos);
    EXPECT_NE(Got.Stdout.find(",robot,"), std::string::npos);
}

TEST_F(VokSetTest, AGzipLogIsReadInPlace) {
    const std::filesystem::path Packed = Folder_.Path() / "all.log.gz";
    const TVokResult Plain = RunVok({"summary", OneFile_, "--all-dates", "--all"});
    const TVokResult PlainRows = RunVok({"search", OneFile_, "--all-dates", "--limit", "0"});
    // A log keeps the encoding its writer gave it once it is rotated and compressed.
    for (const TCopyEncoding Encoding : CopyEncodings) {
        WriteFileBytes(Packed, GzipBytes(EncodedCopy(Fleet_.OneFile, Encoding)));
        const TVokResult Got = RunVok({"summary", Packed.string(), "--all-dates", "--all"});
        ASSERT_EQ(Got.ExitCode, 0) << NameOf(Encoding) << ": " << Got.Stderr;
        EXPECT_EQ(Got.Stdout, Plain.Stdout) << NameOf(Encoding);
        EXPECT_EQ(StatusOf(Got.Stderr), Lines(Plain.Stderr).back()) << NameOf(Encoding);
        const TVokResult Rows = RunVok({"search", Packed.string(), "--all-dates", "--limit", "0"});
        // The rows of a set lead with their machine and file.
        EXPECT_TRUE(WithoutLeading(Rows.Stdout, 2) == PlainRows.Stdout) << NameOf(Encoding);
    }

    // An encoding that is not read is named, as for a plain log, never taken for a bad line.
    WriteFileBytes(Packed, GzipBytes(Utf16Bytes(Fleet_.OneFile, false)));
    const TVokResult Unmarked = RunVok({"summary", Packed.string(), "--all-dates"});
    EXPECT_EQ(Unmarked.ExitCode, 1);
    EXPECT_NE(Unmarked.Stderr.find("UTF-16 without a byte-order mark is not supported"),
              std::string::npos)
        << Unmarked.Stderr;

    WriteFileBytes(Packed, GzipBytes(Fleet_.OneFile));

    // A damaged archive is an error that names the file.
    const std::string Bytes = ReadFileBytes(Packed);
    WriteFileBytes(Packed, Bytes.substr(0, Bytes.size() / 2));
    const TVokResult Cut = RunVok({"summary", Packed.string(), "--all-dates"});
    EXPECT_EQ(Cut.ExitCode, 1);
    EXPECT_EQ(Cut.Stdout, "");
    EXPECT_NE(Cut.Stderr.find("Unable to read file \"" + Packed.string() +
                              "\": damaged gzip archive (cut short)"),
              std::string::npos)
        << Cut.Stderr;
}

TEST_F(VokSetTest, OneFileKeepsItsOwnOutput) {
    // A set of one machine has no Machines column; a plain file stays the single-file command.
    const TVokResult One = RunVok({"summary", OneFile_, "--all-dates"});
    const TVokResult Machine =
        RunVok({"summary", (std::filesystem::path(FleetPath()) / "press1").string(), "--all-dates",
                "--format", "csv"});
    ASSERT_EQ(Machine.ExitCode, 0) << Machine.Stderr;
    EXPECT_EQ(Lines(Machine.Stdout).front(), "code,count,source,description\r");
    EXPECT_EQ(One.Stderr.find("Files:"), std::string::npos);
}

} // namespace
} // namespace vok::test
