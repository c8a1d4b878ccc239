// SPDX-License-Identifier: GPL-3.0-or-later
#include "detail_query.h"

#include "pattern_matcher.h"
#include "pattern_texts.h"

#include <optional>

namespace vok {

// Turns one request into a worded answer by way of SearchDetails, with Outcome telling whether
// StatusText or Message is filled. A pattern that fails to compile or proves too complex comes
// back as an answer, while a stop requested through Query.Stop leaves as an exception.
TDetailAnswer RunDetailQuery(const TErrorList& Errors, const TDateRange& Range,
                             const TDetailQuery& Query) {
    TDetailAnswer Answer;
    // An empty pattern also goes this way, so it is never compiled; CaseSensitive has no effect
    // here.
    if (!Query.IsPattern || Query.Text.empty()) {
        Answer.Result =
            SearchDetails(Errors, Range, Query.Code, Query.Text, Query.Limit, {}, Query.Stop);
        Answer.StatusText =
            DetailStatusText(Answer.Result, FilterDescription(Query.Code, Query.Text), Query.Limit);
        return Answer;
    }
    TPatternError Error;
    const std::optional<TPatternMatcher> Pattern =
        TPatternMatcher::Compile(Query.Text, Query.CaseSensitive, Error);
    if (!Pattern) {
        Answer.Outcome = TDetailAnswer::TOutcome::BadPattern;
        Answer.Message = PatternErrorText(Query.Text, Error);
        return Answer;
    }
    Answer.Result = SearchDetails(Errors, Range, Query.Code, *Pattern, Query.Limit, {}, Query.Stop);
    // Tested before any status is worded: the parts stop early on such a record, so their counts
    // are short.
    if (Answer.Result.TooComplexAt) {
        Answer.Outcome = TDetailAnswer::TOutcome::TooComplex;
        Answer.Message = PatternTooComplexText(Query.Text, Errors, *Answer.Result.TooComplexAt);
        // Cleared only after the message has used the record's index.
        Answer.Result = {};
        return Answer;
    }
    const TTextFilterKind Kind =
        Query.CaseSensitive ? TTextFilterKind::CaseSensitivePattern : TTextFilterKind::Pattern;
    Answer.StatusText = DetailStatusText(
        Answer.Result, FilterDescription(Query.Code, Query.Text, Kind), Query.Limit);
    return Answer;
}

} // namespace vok
