// SPDX-License-Identifier: GPL-3.0-or-later
#include "set_commands.h"

#include "command_support.h"
#include "row_output.h"
#include "set_support.h"

#include "query/decimal.h"
#include "query/detail_search.h"
#include "query/health_report.h"
#include "query/machine_report.h"
#include "query/pattern_matcher.h"
#include "query/pattern_texts.h"
#include "query/report.h"
#include "query/report_input.h"
#include "query/report_writer.h"
#include "query/set_health.h"
#include "query/set_search.h"
#include "query/set_summary.h"
#include "query/set_summary_trend.h"
#include "query/summary_rows.h"
#include "query/table_format.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string_view>

namespace vok::cli {

namespace {

// Runs summary, search and report over a log set. The three commands share one path: the period is
// resolved and the set opened, the files are read through SetReadOptionsOf, and the rows or report
// text are written from what the reading gathered. Opened carries the set and its notes along that
// path: file numbers in skipped lists and matches index Opened.Set.Files, and the notes go in
// front of a reading's failure text. Search writes rows while the files stream, whereas summary
// and report read everything before their first byte goes out.
std::int32_t Clamped(std::int64_t Count) noexcept {
    // The minimum is taken in 64 bits before narrowing, so 3,000,000,000 becomes 2,147,483,647
    // instead of wrapping to a negative count.
    return static_cast<std::int32_t>(
        std::min<std::int64_t>(Count, std::numeric_limits<std::int32_t>::max()));
}

// The names must stay in the order in which WriteSetSummaryRows builds its cells; a column added
// here needs its cell there.
std::vector<std::string> SummaryColumns(bool Machines, bool ByMachine) {
    // This is tested first: by machine, each row names its machine even if the set has just one,
    // and the machines count has no place.
    if (ByMachine)
        return {"code", "machine", "count", "source", "description"};
    if (Machines)
        return {"code", "count", "machines", "source", "description"};
    return {"code", "count", "source", "description"};
}

// The summary of the set's records of Range, or the failure that ends the command.
std::optional<TRunResult> ReadSetSummary(const TRequest& Request, const TDateRange& Range,
                                         const TOpenedSet& Opened, TSetSummary& Summary) {
    // A returned text means the reading failed as a whole; the set's notes go before it, since no
    // status line will follow to carry them.
    if (std::optional<std::string> Failure = SummariseLogSet(Opened.Set, Range.FromDay, Range.ToDay,
                                                             SetReadOptionsOf(Request), Summary))
        return TRunResult::Failed(Opened.Notes + *Failure);
    // Files left out one by one are no failure unless nothing else remains.
    return CheckSomeRead(Opened, Summary.Skipped);
}

} // namespace

std::string WriteSetSummaryRows(const TRequest& Request, const TSetSummary& Summary,
                                const std::vector<std::string>& MachineNames,
                                TStandardOutput& Out) {
    // These are positions in Summary.Summary, and Summary.Machines is read with the same
    // positions, so neither may be sorted or filtered separately.
    const std::vector<std::size_t> Shown = ShownSummaryRows(Summary.Summary, Request.Rows);
    // With a single machine the count would be 1 in each row, so the column is dropped from header
    // and cells alike.
    const bool Machines = MachineNames.size() > 1;
    const TTableWriter Writer(Request.Format, SummaryColumns(Machines, Request.ByMachine));
    // The header goes out before the loop, so a summary with no row to show still prints its
    // columns.
    Out.Write(Writer.Header());
    // WriteRow clears this buffer before building a line in it; declared here, it keeps its
    // capacity from row to row.
    std::string Line;
    std::string Count;
    std::string MachineCount;
    for (const std::size_t Row : Shown) {
        // Once the output has stopped taking bytes the remaining rows are not built. The status
        // text is still returned, and RunSetSummary leaves the outcome to FinishOutput.
        if (Out.State() != TStandardOutput::TState::Open)
            break;
        const TSummaryRec& Rec = Summary.Summary[Row];
        if (Request.ByMachine) {
            // Request.Rows chose codes, not printed lines: two shown codes, one with three machine
            // entries and one with a single entry, print four rows. Source and description come
            // from the machine's own entry, as they may differ from the code's overall ones.
            for (const TMachineCount& Machine : Summary.Machines[Row]) {
                Count = DecimalText(Machine.Count);
                WriteRow(Out, Writer, Line,
                         {TCell::Of(Rec.CodeText), TCell::Of(MachineNames[Machine.Machine]),
                          TCell::Num(Count), TCell::Of(Machine.Source),
                          TCell::Of(Machine.Description)});
            }
            continue;
        }
        Count = DecimalText(Rec.Count);
        std::vector<TCell> Cells = {TCell::Of(Rec.CodeText), TCell::Num(Count)};
        if (Machines) {
            // The entries for this code are counted, one per machine, not the machines of the
            // whole set.
            MachineCount = DecimalText(Summary.Machines[Row].size());
            Cells.push_back(TCell::Num(MachineCount));
        }
        Cells.push_back(TCell::Of(Rec.Source));
        Cells.push_back(TCell::Of(Rec.Description));
        WriteRow(Out, Writer, Line, Cells);
    }
    // The figures count codes, not printed lines, so they are the same by machine, and also when
    // the loop ended early.
    return SummaryStatusText(Summary.Total, Summary.Summary.size(), Shown.size(), Summary.FirstDate,
                             Summary.LastDate);
}

// Both branches check that some file was read before they write the header, so a failed reading
// leaves standard output empty.
TRunResult RunSetSummary(const TRequest& Request, TStandardOutput& Out) {
    TDateRange Range;
    TOpenedSet Opened;
    if (std::optional<TRunResult> Failure = OpenSetOfPeriod(Request, Range, Opened))
        return std::move(*Failure);
    TSetSummary Summary;
    if (Request.Context) {
        // The context's trend tally fills in the same reading as the summary.
        const TTrendPeriod Period = TrendPeriodOf(Request, Range);
        // The tally is filled next to Summary in one pass, so its figures and the rows come from
        // the same reading even if a log grows meanwhile.
        TSetTrend Tally;
        if (std::optional<std::string> Failure = SummariseAndTallyLogSet(
                Opened.Set, Range, Period, false, SetReadOptionsOf(Request), Summary, Tally))
            return TRunResult::Failed(Opened.Notes + *Failure);
        if (std::optional<TRunResult> Failure = CheckSomeRead(Opened, Summary.Skipped))
            return std::move(*Failure);
        return WriteSetContextSummary(Request, Opened, Summary, Tally, Period, Out);
    }
    if (std::optional<TRunResult> Failure = ReadSetSummary(Request, Range, Opened, Summary))
        return std::move(*Failure);

    std::string Status = WriteSetSummaryRows(Request, Summary, Opened.Set.Machines, Out);
    return FinishOutput(Out, SetStatusText(Opened, Summary.Skipped, Status));
}

// Rows are printed from a callback during the reading; the status line waits until the totals are
// known.
TRunResult RunSetSearch(const TRequest& Request, TStandardOutput& Out) {
    TDateRange Range;
    TOpenedSet Opened;
    if (std::optional<TRunResult> Failure = OpenSetOfPeriod(Request, Range, Opened))
        return std::move(*Failure);
    // A pattern is matched as the files stream, as a keyword is.
    std::optional<TPatternMatcher> Pattern;
    TTextFilterKind Kind = TTextFilterKind::Keyword;
    // Compiling comes before the reading, so a pattern that is refused ends the command before a
    // row is shown.
    if (std::optional<TRunResult> Failure = CompileRequestPattern(Request, Pattern, Kind))
        return std::move(*Failure);
    // Both arms are const strings inside Request, so the view refers to one of them and not to a
    // temporary. An arm of another type, such as a literal, would create a temporary string and
    // leave the view dangling.
    const std::string_view Text = Request.Pattern ? *Request.Pattern : Request.Keyword;

    const TTableWriter Writer(Request.Format, SetSearchColumns());
    bool HeaderWritten = false;
    std::string Line;
    // SearchLogSet hands over matches in batches, possibly several times, so the flag lives
    // outside the lambda and the header goes before the first batch alone.
    const auto Show = [&](const std::vector<TSetMatch>& Rows) {
        if (!HeaderWritten)
            Out.Write(Writer.Header());
        HeaderWritten = true;
        TErrorRec Rec;
        for (const TSetMatch& Row : Rows) {
            if (Out.State() != TStandardOutput::TState::Open)
                break;
            // A match carries its raw line and its place; the fields are parsed only here, for
            // rows that are printed. Rec is reused for the whole batch.
            ParseErrorLine(Row.Line, Rec);
            WriteSetSearchRow(Out, Writer, Line, Opened.Set.Files[Row.Place.File], Rec);
        }
    };
    TSetSearchQuery Query;
    Query.Range = Range;
    Query.Code = Request.Code;
    // The text filters either as a keyword or as a pattern: with a compiled pattern the keyword is
    // left empty, so the pattern's source is not also searched for literally.
    Query.Keyword = Pattern ? std::string_view() : Text;
    // The query borrows the matcher, so Pattern must stay alive and unchanged until SearchLogSet
    // returns.
    Query.Pattern = Pattern ? &*Pattern : nullptr;
    Query.Limit = Request.Limit;
    Query.ByMachine = Request.ByMachine;
    TSetSearchResult Found;
    if (std::optional<std::string> Failure =
            SearchLogSet(Opened.Set, Query, SetReadOptionsOf(Request), Found, Show))
        return TRunResult::Failed(Opened.Notes + *Failure);
    // Which record it was, numbered as in the set's records in time order, takes them all loaded:
    // the loaded search words it (nothing was shown).
    if (Found.TooComplex)
        return SearchSetByPattern(Request, Range, Opened, Out);
    if (std::optional<TRunResult> Failure = CheckSomeRead(Opened, Found.Skipped))
        return std::move(*Failure);
    // Without a batch the callback never ran; the header is still owed, so that an empty result is
    // a table with no rows.
    if (!HeaderWritten)
        Out.Write(Writer.Header());
    TDetailResult Counts;
    // The set's totals are narrowed to 32 bits for the status text; a larger total is shown as the
    // maximum.
    Counts.InRangeCount = Clamped(Found.InRange);
    Counts.MatchCount = Clamped(Found.Matches);
    return FinishOutput(
        Out, SetStatusText(Opened, Found.Skipped,
                           DetailStatusText(Counts, FilterDescription(Request.Code, Text, Kind),
                                            Request.Limit)));
}

// The whole report is gathered in Text first, so a failure in either reading leaves no partial
// report behind.
TRunResult RunSetReport(const TRequest& Request, TStandardOutput& Out) {
    TDateRange Range;
    TOpenedSet Opened;
    if (std::optional<TRunResult> Failure = OpenSetOfPeriod(Request, Range, Opened))
        return std::move(*Failure);
    TSetSummary Summary;
    if (std::optional<TRunResult> Failure = ReadSetSummary(Request, Range, Opened, Summary))
        return std::move(*Failure);
    const std::vector<std::size_t> Shown = ShownSummaryRows(Summary.Summary, Request.Rows);
    // A report without rows is a failure, and an existing file at the output path stays untouched.
    if (Shown.empty())
        return TRunResult::Failed(NothingToReportText(Summary.Total));
    std::string Text =
        ReportText(GatherReportInput(SetLabel(Request),
                                     TAnalysisFigures{.Summary = Summary.Summary,
                                                      .Total = Summary.Total,
                                                      .FirstDate = Summary.FirstDate,
                                                      .LastDate = Summary.LastDate},
                                     Request.Rows.NonRecoverableOnly,
                                     ReportRowsOf(Summary.Summary, Shown), ReportTimestampNow()));
    // The section order is fixed by these appends: table, machines, then health.
    if (Request.ByMachine)
        Text += MachineReportText(Summary, Shown, Opened.Set.Machines);
    if (Request.HealthSection) {
        // A second reading, of the files the summary read.
        std::vector<bool> Read(Opened.Set.Files.size(), true);
        // With three files of which number 1 was skipped, Read becomes true, false, true.
        for (const TSkippedFile& Skip : Summary.Skipped)
            Read[Skip.File] = false;
        TSetReadOptions Options = SetReadOptionsOf(Request);
        // Only points at Read, which must therefore outlive the HealthOfLogSet call.
        Options.Only = &Read;
        THealth Health;
        std::vector<TSkippedFile> Skipped;
        if (std::optional<std::string> Failure =
                HealthOfLogSet(Opened.Set, TrendPeriodOf(Request, Range), Request.Health, Options,
                               Health, Skipped))
            return TRunResult::Failed(Opened.Notes + *Failure);
        Text += HealthReportText(Health);
    }
    if (Request.OutputPath == StandardOutputPath) {
        Out.Write(Text);
        return FinishOutput(Out, SetStatusText(Opened, Summary.Skipped, {}));
    }
    // This must come before the write: the output path may name one of the logs just read, which
    // the report would replace.
    if (const std::optional<std::string> Log = SetFileAt(Opened.Set, Request.OutputPath))
        return TRunResult::Failed("The report would overwrite the log " + *Log +
                                  "; choose another file with -o.");
    // front() has an element here: with no files CheckSomeRead compares 0 < 0, fails, and ends the
    // command in ReadSetSummary.
    const TReportWriteResult Written =
        WriteReportFile(Request.OutputPath, Text, Opened.Set.Files.front().Path);
    if (!Written.Saved())
        return TRunResult::Failed(Written.Message);
    return TRunResult::Done(
        SetStatusText(Opened, Summary.Skipped, ReportSavedText(Request.OutputPath, Written)));
}

} // namespace vok::cli
