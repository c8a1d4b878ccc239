#include "command_support.h"
#include "commands.h"

#include "query/detail_search.h"
#include "query/table_format.h"

namespace vok::cli {

TRunResult RunSearch(const TRequest& Request, TStandardOutput& Out) {
    const TTableWriter Writer(Request.Format, {"date", "time", "code", "source", "description"});
    // Nothing reaches standard output, the header included, before the whole file has proved
    // valid: the rows come only then.
    bool HeaderWritten = false;
    const auto WriteHeader = [&] {
        if (!HeaderWritten)
            Out.Write(Writer.Header());
        HeaderWritten = true;
    };
    std::string Line;
    TDetailResult Found;
    const auto Print = [&](const TErrorList& Errors, const std::vector<std::size_t>& Shown) {
        WriteHeader();
        for (const std::size_t Index : Shown) {
            if (Out.State() != TStandardOutput::TState::Open)
                break;
            const TErrorRec Rec = Errors[Index];
            Line.clear();
            Writer.AppendRow(Line, {TCell::Of(Rec.DateText), TCell::Of(Rec.TimeText),
                                    TCell::Of(Rec.CodeText), TCell::Of(Rec.Source),
                                    TCell::Of(Rec.Description)});
            Out.Write(Line);
        }
    };
    if (std::optional<TRunResult> Failure = SearchForPeriod(Request, Found, Print))
        return std::move(*Failure);
    WriteHeader();
    return FinishOutput(
        Out,
        DetailStatusText(Found, FilterDescription(Request.Code, Request.Keyword), Request.Limit));
}

} // namespace vok::cli
