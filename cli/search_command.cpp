#include "command_support.h"
#include "commands.h"

#include "query/detail_search.h"

namespace vok::cli {

TRunResult RunSearch(const TRequest& Request, TStandardOutput& Out) {
    TDetailResult Found;
    const auto Print = [&Out](const TErrorList& Errors, const std::vector<std::size_t>& Shown) {
        for (const std::size_t Index : Shown) {
            if (Out.State() != TStandardOutput::TState::Open)
                break;
            const TErrorRec Rec = Errors[Index];
            for (const std::string_view Cell :
                 {Rec.DateText, Rec.TimeText, Rec.CodeText, Rec.Source}) {
                Out.Write(Cell);
                Out.Write("\t");
            }
            Out.Write(Rec.Description);
            Out.Write("\n");
        }
    };
    if (std::optional<TRunResult> Failure = SearchForPeriod(Request, Found, Print))
        return std::move(*Failure);
    return FinishOutput(
        Out,
        DetailStatusText(Found, FilterDescription(Request.Code, Request.Keyword), Request.Limit));
}

} // namespace vok::cli
