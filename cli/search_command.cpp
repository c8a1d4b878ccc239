#include "command_support.h"
#include "commands.h"

#include "query/detail_search.h"

namespace vok::cli {

TRunResult RunSearch(const TRequest& Request, TStandardOutput& Out) {
    TErrorList Errors;
    TDateRange Range;
    if (std::optional<TRunResult> Failure = LoadForPeriod(Request, Errors, Range))
        return std::move(*Failure);

    const TDetailResult Found =
        SearchDetails(Errors, Range, Request.Code, Request.Keyword, Request.Limit);
    for (const std::size_t Index : Found.Shown) {
        if (Out.State() != TStandardOutput::TState::Open)
            break;
        const TErrorRec Rec = Errors[Index];
        for (const std::string_view Cell : {Rec.DateText, Rec.TimeText, Rec.CodeText, Rec.Source}) {
            Out.Write(Cell);
            Out.Write("\t");
        }
        Out.Write(Rec.Description);
        Out.Write("\n");
    }
    return FinishOutput(
        Out,
        DetailStatusText(Found, FilterDescription(Request.Code, Request.Keyword), Request.Limit));
}

} // namespace vok::cli
