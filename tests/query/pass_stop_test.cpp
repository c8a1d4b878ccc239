// SPDX-License-Identifier: GPL-3.0-or-later
// Every pass over a loaded list that the window may cancel looks at its stop flag: set, the pass
// ends by throwing TPassCancelled; given but never set, it answers exactly as without one.

#include "log/pass_stop.h"
#include "log/summary.h"
#include "query/detail_query.h"
#include "query/detail_search.h"
#include "query/health.h"
#include "query/health_records.h"
#include "query/pattern_matcher.h"
#include "query/set_records.h"
#include "query/trend.h"

#include "test_log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace vok {
namespace {

using test::LoadLines;
using test::TLine;

// With both ends open no record is left out by date, so a pass over this range has all 300 records
// of the test log to read.
constexpr TDateRange Everything{NoLowerBound, NoUpperBound};

// Built on the first call and kept for the rest of the run, so both tests and every pass read the
// same list and their answers can be compared.
const TErrorList& Log() {
    static const TErrorList Errors = [] {
        std::vector<TLine> Lines;
        for (int K = 0; K < 300; ++K) {
            // K % 20 gives days 10 to 29, fifteen records each and always two digits, so no zero
            // padding is needed. The days cycle instead of rising: record 19 is on the 29th,
            // record 20 on the 10th again.
            const std::string Day = std::to_string(10 + K % 20);
            // Codes run from 1 to 7, and every third record is a timeout. Record 9, for example,
            // has code 3 and "axis timeout"; in all, 100 records hold "axis timeout" and 200 "door
            // open".
            Lines.push_back({"2024-03-" + Day, std::to_string(1 + K % 7), "S",
                             K % 3 == 0 ? "axis timeout" : "door open",
                             "10:" + std::to_string(10 + K % 50) + ":00"});
        }
        return LoadLines(Lines);
    }();
    return Errors;
}

// A pass, and what it answered in short, so that two answers can be compared.
struct TPass {
    const char* Name;
    // Stop may be null, which runs the pass without a flag. A cancelled pass returns no text,
    // since the exception leaves Run.
    std::function<std::string(const std::atomic<bool>* Stop)> Run;
};

// The counts come before the indexes, so the text is never empty, even for a search that finds
// nothing. The search for code 3 gives "300/43:2,9,16," and so on.
std::string Shown(const TDetailResult& Result) {
    std::string Text =
        std::to_string(Result.InRangeCount) + "/" + std::to_string(Result.MatchCount) + ":";
    for (const std::size_t Index : Result.Shown)
        Text += std::to_string(Index) + ",";
    return Text;
}

// The lambdas capture nothing and take their records from Log(). A pass added here is covered by
// both tests below.
std::vector<TPass> Passes() {
    return {
        {"summary",
         [](const std::atomic<bool>* Stop) {
             TSummaryList Summary;
             std::int64_t Total = 0;
             std::string First;
             std::string Last;
             BuildSummary(Log(), NoLowerBound, NoUpperBound, Summary, Total, First, Last, Stop);
             std::string Text = std::to_string(Total) + First + Last;
             for (const TSummaryRec& Row : Summary)
                 Text += std::string(Row.CodeText) + "=" + std::to_string(Row.Count) + ",";
             return Text;
         }},
        {"health",
         [](const std::atomic<bool>* Stop) {
             // Parts of a few records, so that the threads share them out.
             const THealth Health =
                 BuildHealth(Log(), RangeTrendPeriod(Everything), THealthOptions{}, 16, Stop);
             std::string Text =
                 std::to_string(Health.Total) + "/" + std::to_string(Health.HighestHour) + ":";
             for (const THealthCode& Code : Health.Codes)
                 Text += Code.CodeText + "=" + std::to_string(Code.Count) + ",";
             return Text;
         }},
        {"search by keyword on several threads",
         [](const std::atomic<bool>* Stop) {
             // Four threads with at least 10 records per part: 300 records are enough to give each
             // thread a part.
             return Shown(
                 SearchDetails(Log(), Everything, "", "TIMEOUT", MaxDetailRows, {4, 10}, Stop));
         }},
        {"search by code",
         [](const std::atomic<bool>* Stop) {
             return Shown(SearchDetails(Log(), Everything, "3", "", MaxDetailRows, {}, Stop));
         }},
        {"search by pattern",
         [](const std::atomic<bool>* Stop) {
             TPatternError Error;
             // The dot stands for the "i" of "axis", so the pattern finds the same 100 records as
             // the keyword TIMEOUT.
             const std::optional<TPatternMatcher> Pattern =
                 TPatternMatcher::Compile("ax.s", false, Error);
             return Shown(
                 SearchDetails(Log(), Everything, "", *Pattern, MaxDetailRows, {2, 10}, Stop));
         }},
        {"search as the window asks for it",
         [](const std::atomic<bool>* Stop) {
             TDetailQuery Query;
             Query.Text = "door";
             // Here the flag travels inside the query, not as an argument of the call.
             Query.Stop = Stop;
             return RunDetailQuery(Log(), Everything, Query).StatusText;
         }},
        {"trend",
         [](const std::atomic<bool>* Stop) {
             const TTrend Trend = BuildTrend(Log(), RangeTrendPeriod(Everything), TBucketSize::Day,
                                             TTrendColumns{{0, 1}, {}}, Stop);
             std::string Text = std::to_string(Trend.Total) + ":";
             for (const std::int64_t Count : Trend.Counts)
                 Text += std::to_string(Count) + ",";
             return Text;
         }},
        {"records of health spans",
         [](const std::atomic<bool>* Stop) {
             // The day number is widened first, so the product is computed in 64 bits. The span
             // covers March 12, which holds the 15 records 2, 22, 42 up to 282.
             const std::int64_t Start =
                 std::int64_t{DateTextToDayNumber("2024-03-12")} * SecondsPerDay;
             const std::vector<THealthSpan> Spans{{Start, Start + SecondsPerDay}};
             std::string Text;
             for (const std::size_t Index :
                  RecordsWithin(Log(), Spans, std::nullopt, MaxDetailRows, Stop))
                 Text += std::to_string(Index) + ",";
             return Text;
         }},
        {"machines of a set's codes",
         [](const std::atomic<bool>* Stop) {
             TLogSet Set;
             Set.Files.push_back({});
             Set.Machines.push_back("M1");
             // One entry per record, each naming file 0, the only file in the set.
             const std::vector<std::uint32_t> FileOf(Log().size(), 0);
             std::string Text;
             for (const std::vector<TMachineCount>& Rows :
                  MachineCountsOfGroups(Log(), FileOf, Set, Everything, Stop))
                 Text += std::to_string(Rows.size()) + ",";
             return Text;
         }},
    };
}

TEST(PassStop, AStopSetEndsEveryPassWithTheCancel) {
    // The flag is set before the pass starts, so the outcome does not depend on timing.
    // EXPECT_THROW sees only what reaches the calling thread, so a pass that works on several
    // threads must bring the cancel back to it.
    const std::atomic<bool> Stop{true};
    for (const TPass& Pass : Passes())
        EXPECT_THROW(Pass.Run(&Stop), TPassCancelled) << Pass.Name;
}

TEST(PassStop, AStopNeverSetChangesNoAnswer) {
    const std::atomic<bool> Stop{false};
    for (const TPass& Pass : Passes()) {
        const std::string Alone = Pass.Run(nullptr);
        // Two empty texts would compare equal and prove nothing, so each pass must have something
        // to report.
        EXPECT_FALSE(Alone.empty()) << Pass.Name;
        EXPECT_EQ(Pass.Run(&Stop), Alone) << Pass.Name;
    }
}

} // namespace
} // namespace vok
