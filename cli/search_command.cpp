// SPDX-License-Identifier: GPL-3.0-or-later
#include "command_support.h"
#include "commands.h"
#include "follow_commands.h"
#include "match_writer.h"
#include "set_commands.h"

#include "query/detail_query.h"
#include "query/detail_search.h"
#include "query/pattern_matcher.h"
#include "query/pattern_texts.h"

#include <optional>
#include <span>

namespace vok::cli {

namespace {

// A pattern streams the file as a keyword does; the rows come only once it has proved valid.
TRunResult RunPatternSearch(const TRequest& Request, TStandardOutput& Out) {
    const std::optional<TDateRange> Range = ResolvePeriod(Request.Period);
    if (!Range)
        return TRunResult::Failed(InvalidRangeMessage);
    const TDetailQuery Query = PatternQueryOf(Request);
    TMatchWriter Writer(Request, Out);
    const auto Print = [&Writer](std::span<const TErrorRec> Rows) { Writer.Rows(Rows); };
    TDetailResult Found;
    TTextFilterKind Kind = TTextFilterKind::Keyword;
    if (Query.Text.empty()) {
        // An empty pattern is no filter, as an empty keyword.
        if (std::optional<TRunResult> Failure = SearchFile(Request, *Range, Found, Print))
            return std::move(*Failure);
    } else {
        TPatternError Error;
        const std::optional<TPatternMatcher> Pattern =
            TPatternMatcher::Compile(Query.Text, Query.CaseSensitive, Error);
        if (!Pattern) // checked with the arguments; kept for safety
            return TRunResult::BadUsage(PatternErrorText(Query.Text, Error));
        if (std::optional<TRunResult> Failure = SearchFile(Request, *Range, *Pattern, Found, Print))
            return std::move(*Failure);
        Kind =
            Query.CaseSensitive ? TTextFilterKind::CaseSensitivePattern : TTextFilterKind::Pattern;
    }
    Writer.Header();
    return FinishOutput(
        Out, DetailStatusText(Found, FilterDescription(Query.Code, Query.Text, Kind), Query.Limit));
}

} // namespace

TRunResult RunSearch(const TRequest& Request, TStandardOutput& Out) {
    if (Request.Follow)
        return IsSetRequest(Request) ? FollowSetSearch(Request, Out) : FollowSearch(Request, Out);
    if (IsSetRequest(Request))
        return RunSetSearch(Request, Out);
    if (Request.Pattern)
        return RunPatternSearch(Request, Out);

    // A code or a keyword streams the file: the rows come only once it has proved valid.
    TMatchWriter Writer(Request, Out);
    TDetailResult Found;
    const auto Print = [&Writer](std::span<const TErrorRec> Rows) { Writer.Rows(Rows); };
    if (std::optional<TRunResult> Failure = SearchForPeriod(Request, Found, Print))
        return std::move(*Failure);
    Writer.Header();
    return FinishOutput(
        Out,
        DetailStatusText(Found, FilterDescription(Request.Code, Request.Keyword), Request.Limit));
}

} // namespace vok::cli
