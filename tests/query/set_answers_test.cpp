// SPDX-License-Identifier: GPL-3.0-or-later
// The answers over a log set are those of one file holding the set's records in time order (ties:
// machine, then rotation order, then line): the joined per-file summaries, the merged search rows
// and the loaded set, on a generated fleet whose records share times across machines and within
// files, come partly out of order, and spell one code two ways.

#include "query/detail_search.h"
#include "query/pattern_matcher.h"
#include "query/set_records.h"
#include "query/set_search.h"
#include "query/set_summary.h"
#include "query/set_summary_trend.h"
#include "query/streamed_trend.h"

#include "log/loader.h"
#include "log/summary.h"

#include "support/test_fleet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

namespace vok {
namespace {

namespace fs = std::filesystem;

// Holds two forms of the same records for the tests: One_, loaded from the fleet's single file as
// the reference, and Set_, the list of logs found under Root_. The tests read Set_ either as a
// stream, through SummariseLogSet, SearchLogSet and the tally functions, or whole through
// LoadLogSet, and compare the result with One_ or with another way of reading the set. One log of
// the fleet has a bad line, so a reading needs KeepGoing to get past it. File numbers in the
// results are positions in Set_.Files.
class SetAnswersTest : public ::testing::Test {
protected:
    // The folder carries the test's name, so tests do not share one, and remove_all clears what an
    // interrupted run left. The fleet must be on disk before BuildLogSet looks for logs.
    // LoadErrorsBytes returns true on success, whereas the set functions return an error text or
    // nothing, hence ASSERT_FALSE. A fatal failure here skips the test body but still runs
    // TearDown.
    void SetUp() override {
        Root_ = fs::temp_directory_path() /
                ("vok-set-answers-" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(Root_);
        Fleet_ = test::MakeFleet(Root_, 400);
        std::string ErrMsg;
        ASSERT_TRUE(LoadErrorsBytes(Fleet_.OneFile, "one", One_, ErrMsg)) << ErrMsg;
        TLogSetOptions Options;
        Options.Paths = {Root_.string()};
        ASSERT_FALSE(BuildLogSet(Options, Set_));
    }
    void TearDown() override { fs::remove_all(Root_); }

    fs::path Root_;
    test::TFleet Fleet_;
    TErrorList One_;
    TLogSet Set_;
};

TEST_F(SetAnswersTest, TheJoinedSummaryIsTheOneFilesSummary) {
    // Once without bounds and once for 2026-09-03 to 2026-09-05, where the totals and the first
    // and last dates must follow the period.
    for (const auto& [From, To] :
         {std::pair{NoLowerBound, NoUpperBound},
          std::pair{DateTextToDayNumber("2026-09-03"), DateTextToDayNumber("2026-09-05")}}) {
        TSummaryList Expected;
        std::int64_t Total = 0;
        std::string First;
        std::string Last;
        BuildSummary(One_, From, To, Expected, Total, First, Last);
        TSetSummary Got;
        TSetReadOptions Options;
        // With KeepGoing a file with a bad line is left out and listed in Skipped; without it the
        // reading ends with an error.
        Options.KeepGoing = true;
        ASSERT_FALSE(SummariseLogSet(Set_, From, To, Options, Got));
        ASSERT_EQ(Got.Summary.size(), Expected.size());
        for (std::size_t R = 0; R < Expected.size(); ++R) {
            const TSummaryRec& E = Expected[R];
            const TSummaryRec& G = Got.Summary[R];
            EXPECT_EQ(std::tie(G.CodeText, G.Code, G.Source, G.Description, G.Count),
                      std::tie(E.CodeText, E.Code, E.Source, E.Description, E.Count))
                << "row " << R;
            // Machines runs parallel to Summary: entry R splits row R's count by machine, so the
            // parts must add up to it.
            std::int64_t PerMachine = 0;
            for (const TMachineCount& M : Got.Machines[R])
                PerMachine += M.Count;
            EXPECT_EQ(PerMachine, G.Count);
        }
        EXPECT_EQ(Got.Total, Total);
        EXPECT_EQ(Got.FirstDate, First);
        EXPECT_EQ(Got.LastDate, Last);
        // The file with a bad line is the one left out, and only it.
        ASSERT_EQ(Got.Skipped.size(), 1u);
        // Skipped gives the file as a position in Set_.Files, from which its path is looked up.
        EXPECT_EQ(Set_.Files[Got.Skipped[0].File].Path, Fleet_.BadFile.string());
        EXPECT_NE(Got.Skipped[0].Reason.find("Line 3: not a record"), std::string::npos);
    }
}

// The window's machines of each code come from the loaded set; the command line's from the
// streamed summary: the same rows.
TEST_F(SetAnswersTest, TheLoadedSetsMachinesOfACodeAreTheStreamedSummarys) {
    for (const auto& [From, To] :
         {std::pair{NoLowerBound, NoUpperBound},
          std::pair{DateTextToDayNumber("2026-09-03"), DateTextToDayNumber("2026-09-05")}}) {
        TSetReadOptions Options;
        Options.KeepGoing = true;
        TSetSummary Streamed;
        ASSERT_FALSE(SummariseLogSet(Set_, From, To, Options, Streamed));
        TLoadedSet Loaded;
        ASSERT_FALSE(LoadLogSet(Set_, Options, Loaded));
        // This result is indexed by the loaded set's group numbers, the streamed one by summary
        // row. FindGroup links the two through the code text, since the two orders need not agree.
        const std::vector<std::vector<TMachineCount>> Machines =
            MachineCountsOfGroups(Loaded.Errors, Loaded.FileOf, Set_, TDateRange{From, To});
        ASSERT_FALSE(Streamed.Summary.empty());
        // Counts the codes that occur on more than one machine. At least one is required below, or
        // the order of machines within a code would go unchecked.
        std::size_t Several = 0;
        for (std::size_t R = 0; R < Streamed.Summary.size(); ++R) {
            const std::optional<std::uint32_t> Group =
                Loaded.Errors.FindGroup(Streamed.Summary[R].CodeText);
            ASSERT_TRUE(Group);
            const std::vector<TMachineCount>& Got = Machines[*Group];
            const std::vector<TMachineCount>& Expected = Streamed.Machines[R];
            ASSERT_EQ(Got.size(), Expected.size()) << "row " << R;
            Several += Got.size() > 1 ? 1 : 0;
            for (std::size_t M = 0; M < Got.size(); ++M) {
                const TMachineCount& G = Got[M];
                const TMachineCount& E = Expected[M];
                EXPECT_EQ(
                    std::tie(G.Machine, G.Count, G.FirstDay, G.LastDay, G.Source, G.Description),
                    std::tie(E.Machine, E.Count, E.FirstDay, E.LastDay, E.Source, E.Description))
                    << "row " << R << ", machine " << M;
            }
        }
        EXPECT_GT(Several, 0u);
    }
}

// The trend tallies of a file's parts must not join once the file turns out bad, nor the
// summary's: one reading gives what the summary's reading and then a tally of the files it read
// give, for the whole set and per machine.
TEST_F(SetAnswersTest, OneReadingGivesTheSummaryAndTheTrendOfTwo) {
    // The sizes are compared before Days is indexed. The four-iterator form of std::equal also
    // compares lengths, so a day list that is merely the beginning of the other does not pass.
    const auto SameTally = [](const TTrendTally& A, const TTrendTally& B) {
        if (A.LogFirst != B.LogFirst || A.Previous != B.Previous || A.Days.size() != B.Days.size())
            return false;
        for (std::size_t G = 0; G < A.Days.size(); ++G) {
            if (!std::equal(A.Days[G].begin(), A.Days[G].end(), B.Days[G].begin(), B.Days[G].end(),
                            [](const TDayCount& X, const TDayCount& Y) {
                                return X.Day == Y.Day && X.Count == Y.Count;
                            }))
                return false;
        }
        return true;
    };
    for (const TDateRange Range :
         {TDateRange{NoLowerBound, NoUpperBound},
          TDateRange{DateTextToDayNumber("2026-09-03"), DateTextToDayNumber("2026-09-05")}}) {
        TSetReadOptions Options;
        Options.KeepGoing = true;
        TSetSummary Summary;
        ASSERT_FALSE(SummariseLogSet(Set_, Range.FromDay, Range.ToDay, Options, Summary));
        // One flag for each file of the set, cleared for those the summary skipped. The tally then
        // reads just the files the summary counted, and file numbers stay as they are.
        std::vector<bool> Read(Set_.Files.size(), true);
        for (const TSkippedFile& Skip : Summary.Skipped)
            Read[Skip.File] = false;
        TSetReadOptions OnlyRead = Options;
        // Only is a pointer to Read, so Read must live until TallyLogSet has returned.
        OnlyRead.Only = &Read;
        const TTrendPeriod Period{Range, std::nullopt, std::nullopt};
        TSetTrend Trend;
        std::vector<TSkippedFile> Skipped;
        ASSERT_FALSE(TallyLogSet(Set_, Period, true, OnlyRead, Trend, Skipped));

        TSetSummary OnceSummary;
        TSetTrend OnceTrend;
        // Gets the plain Options without the Only list, so this single reading has to find the bad
        // file itself and keep it out of both results.
        ASSERT_FALSE(
            SummariseAndTallyLogSet(Set_, Range, Period, true, Options, OnceSummary, OnceTrend));
        ASSERT_EQ(OnceSummary.Summary.size(), Summary.Summary.size());
        for (std::size_t R = 0; R < Summary.Summary.size(); ++R) {
            const TSummaryRec& E = Summary.Summary[R];
            const TSummaryRec& G = OnceSummary.Summary[R];
            EXPECT_EQ(std::tie(G.CodeText, G.Code, G.Source, G.Description, G.Count),
                      std::tie(E.CodeText, E.Code, E.Source, E.Description, E.Count))
                << "row " << R;
            ASSERT_EQ(OnceSummary.Machines[R].size(), Summary.Machines[R].size()) << "row " << R;
            for (std::size_t M = 0; M < Summary.Machines[R].size(); ++M) {
                const TMachineCount& EM = Summary.Machines[R][M];
                const TMachineCount& GM = OnceSummary.Machines[R][M];
                EXPECT_EQ(std::tie(GM.Machine, GM.Count, GM.FirstDay, GM.LastDay, GM.Source,
                                   GM.Description),
                          std::tie(EM.Machine, EM.Count, EM.FirstDay, EM.LastDay, EM.Source,
                                   EM.Description));
            }
        }
        EXPECT_EQ(std::tie(OnceSummary.Total, OnceSummary.FirstDate, OnceSummary.LastDate),
                  std::tie(Summary.Total, Summary.FirstDate, Summary.LastDate));
        ASSERT_EQ(OnceSummary.Skipped.size(), 1u);
        EXPECT_EQ(OnceSummary.Skipped[0].File, Summary.Skipped[0].File);
        EXPECT_EQ(OnceSummary.Skipped[0].Reason, Summary.Skipped[0].Reason);

        // The tallies are compared by position, which means something only if each position stands
        // for the same text in both indexes. That is settled first.
        ASSERT_EQ(OnceTrend.Index.size(), Trend.Index.size());
        for (std::uint32_t G = 0; G < Trend.Index.size(); ++G)
            EXPECT_EQ(OnceTrend.Index.Text(G), Trend.Index.Text(G));
        EXPECT_TRUE(SameTally(OnceTrend.Tally, Trend.Tally));
        ASSERT_EQ(OnceTrend.Machines.size(), Trend.Machines.size());
        for (std::size_t M = 0; M < Trend.Machines.size(); ++M)
            EXPECT_TRUE(SameTally(OnceTrend.Machines[M], Trend.Machines[M])) << "machine " << M;
    }
}

TEST_F(SetAnswersTest, ABadLineEndsTheAnswerWithTheFilesName) {
    TSetSummary Got;
    // The empty options leave KeepGoing at its default, and the first bad line is expected to end
    // the reading.
    const std::optional<std::string> Failure =
        SummariseLogSet(Set_, NoLowerBound, NoUpperBound, {}, Got);
    ASSERT_TRUE(Failure);
    // rfind with position 0 can match at the start alone, so the message must begin with the path.
    EXPECT_EQ(Failure->rfind(Fleet_.BadFile.string() + ": ", 0), 0u) << *Failure;
    EXPECT_NE(Failure->find("Line 3: not a record"), std::string::npos);
}

// A keyword or a pattern: the rows a streamed reading of the set gives are the one file's.
TEST_F(SetAnswersTest, SearchRowsComeInTheOneFilesOrder) {
    const TDateRange All{NoLowerBound, NoUpperBound};
    struct TText {
        const char* Text;
        bool IsPattern;
    };
    for (const TText& Filter : {TText{"keyword", false}, TText{"key.ord [a-z]+ 1", true},
                                TText{"^drive \\S+ [0-4]\\d*$", true}}) {
        std::optional<TPatternMatcher> Pattern;
        if (Filter.IsPattern) {
            TPatternError Error;
            Pattern = TPatternMatcher::Compile(Filter.Text, false, Error);
            ASSERT_TRUE(Pattern) << Error.Reason;
        }
        // The limit bounds the rows shown, not the count: with a limit of 1, MatchCount must still
        // be above 1.
        for (const std::size_t Limit : {std::size_t{0}, std::size_t{1}, std::size_t{37}}) {
            const TDetailResult Expected = Pattern
                                               ? SearchDetails(One_, All, "", *Pattern, Limit)
                                               : SearchDetails(One_, All, "", Filter.Text, Limit);
            ASSERT_GT(Expected.MatchCount, 1) << Filter.Text;
            TSetSearchQuery Query;
            Query.Range = All;
            // The query takes either a keyword or a pattern, and the other stays empty or null. It
            // points to the local Pattern, which must outlive the search.
            Query.Keyword = Pattern ? "" : Filter.Text;
            Query.Pattern = Pattern ? &*Pattern : nullptr;
            Query.Limit = Limit;
            TSetReadOptions Options;
            Options.KeepGoing = true;
            std::vector<std::string> Rows;
            TSetSearchResult Found;
            // Rows arrive through the callback, possibly in several batches. Their lines are
            // copied in order of arrival, which is the order compared below.
            ASSERT_FALSE(SearchLogSet(Set_, Query, Options, Found, [&](const auto& Shown) {
                for (const TSetMatch& Row : Shown)
                    Rows.push_back(Row.Line);
            }));
            EXPECT_FALSE(Found.TooComplex);
            EXPECT_EQ(Found.Matches, Expected.MatchCount) << Filter.Text;
            EXPECT_EQ(Found.InRange, Expected.InRangeCount);
            ASSERT_EQ(Rows.size(), Expected.Shown.size()) << Filter.Text;
            for (std::size_t K = 0; K < Rows.size(); ++K) {
                // The reference gives just the start of a line, so the comparison covers the row's
                // own length and does not reach the line end.
                const char* Start = One_.LineStartAt(Expected.Shown[K]);
                EXPECT_EQ(Rows[K], std::string_view(Start, Rows[K].size())) << K;
            }
        }
    }
}

// A record the pattern is too complex for: nothing is shown, and the result says so.
TEST_F(SetAnswersTest, APatternTooComplexShowsNothing) {
    TPatternError Error;
    // The nested repeats let a run of letters be split in very many ways. For 60 of them followed
    // by a "b" there are 2^59 splits from the first letter alone, and each fails at the end
    // anchor, so plain backtracking would not finish.
    const std::optional<TPatternMatcher> Pattern = TPatternMatcher::Compile("(a+)+$", false, Error);
    ASSERT_TRUE(Pattern);
    const fs::path Folder = Root_ / "complex";
    fs::create_directories(Folder);
    // The first record matches at once, so a match exists before the second proves too complex,
    // and even that one must not be shown. The stream closes with the statement, before the folder
    // is read.
    std::ofstream(Folder / "ERRORS.log", std::ios::binary)
        << "1\t2026-09-01 10:00:00\t5\tTRUE\tFALSE\tS\taaaa\r\n"
        << "2\t2026-09-01 10:00:01\t5\tTRUE\tFALSE\tS\t" << std::string(60, 'a') << "b\r\n";
    TLogSetOptions SetOptions;
    SetOptions.Paths = {Folder.string()};
    // A set of its own, as Set_ was built before this folder existed. The folder lies under Root_,
    // so TearDown removes it.
    TLogSet Set;
    ASSERT_FALSE(BuildLogSet(SetOptions, Set));
    TSetSearchQuery Query;
    Query.Range = {NoLowerBound, NoUpperBound};
    Query.Pattern = &*Pattern;
    TSetReadOptions Options;
    Options.KeepGoing = true;
    bool Shown = false;
    TSetSearchResult Found;
    // Giving up on a pattern is not an error: the call reports no failure, and TooComplex carries
    // the outcome.
    ASSERT_FALSE(SearchLogSet(Set, Query, Options, Found, [&](const auto&) { Shown = true; }));
    EXPECT_TRUE(Found.TooComplex);
    EXPECT_FALSE(Shown);
}

TEST_F(SetAnswersTest, TheLoadedSetIsTheOneFile) {
    TLoadedSet Loaded;
    TSetReadOptions Options;
    Options.KeepGoing = true;
    ASSERT_FALSE(LoadLogSet(Set_, Options, Loaded));
    ASSERT_EQ(Loaded.Errors.size(), One_.size());
    // The same lines in the same order (the set's lines end in LF alone).
    std::string Lf;
    // Dropping each CR from the one file's bytes gives the form the set is expected to hold, so a
    // single comparison covers content and order.
    for (const char C : One_.Bytes())
        if (C != '\r')
            Lf += C;
    EXPECT_EQ(Loaded.Errors.Bytes(), Lf);
    ASSERT_EQ(Loaded.FileOf.size(), Loaded.Errors.size());
    for (std::size_t I = 0; I < Loaded.Errors.size(); ++I) {
        // FileOf gives each record's file. The fleet's descriptions contain the machine's name, so
        // a record credited to a file of a machine it does not name is noticed.
        const std::string Machine = Set_.Files[Loaded.FileOf[I]].Machine;
        ASSERT_NE(Loaded.Errors[I].Description.find(Machine), std::string_view::npos) << I;
    }
}

} // namespace
} // namespace vok
