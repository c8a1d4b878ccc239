// SPDX-License-Identifier: GPL-3.0-or-later
#include "command_support.h"
#include "commands.h"
#include "follow_commands.h"
#include "match_writer.h"
#include "set_commands.h"

#include "query/detail_query.h"
#include "query/detail_search.h"

namespace vok::cli {

namespace {

// A pattern is matched over the loaded list, on every core.
TRunResult RunPatternSearch(const TRequest& Request, TStandardOutput& Out) {
    TErrorList Errors;
    TDateRange Range;
    if (std::optional<TRunResult> Failure = LoadForPeriod(Request, Errors, Range))
        return std::move(*Failure);

    const TDetailAnswer Answer = RunDetailQuery(Errors, Range, PatternQueryOf(Request));
    if (std::optional<TRunResult> Failure = PatternSearchFailure(Answer))
        return std::move(*Failure);
    TMatchWriter Writer(Request, Out);
    Writer.Rows(Errors, Answer.Result.Shown);
    return FinishOutput(Out, Answer.StatusText);
}

} // namespace

TRunResult RunSearch(const TRequest& Request, TStandardOutput& Out) {
    if (Request.Follow)
        return FollowSearch(Request, Out);
    if (IsSetRequest(Request))
        return RunSetSearch(Request, Out);
    if (Request.Pattern)
        return RunPatternSearch(Request, Out);

    // A code or a keyword streams the file: the rows come only once it has proved valid.
    TMatchWriter Writer(Request, Out);
    TDetailResult Found;
    const auto Print = [&Writer](const TErrorList& Errors, const std::vector<std::size_t>& Shown) {
        Writer.Rows(Errors, Shown);
    };
    if (std::optional<TRunResult> Failure = SearchForPeriod(Request, Found, Print))
        return std::move(*Failure);
    Writer.Header();
    return FinishOutput(
        Out,
        DetailStatusText(Found, FilterDescription(Request.Code, Request.Keyword), Request.Limit));
}

} // namespace vok::cli
