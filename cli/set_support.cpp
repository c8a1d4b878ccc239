// SPDX-License-Identifier: GPL-3.0-or-later
#include "set_support.h"

#include "command_support.h"
#include "interruption.h"
#include "row_output.h"
#include "set_commands.h"

#include "log/gzip_source.h"
#include "query/decimal.h"
#include "query/detail_query.h"
#include "query/set_records.h"
#include "query/streamed_trend.h"
#include "query/summary_rows.h"
#include "query/table_format.h"
#include "query/trend.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace vok::cli {

namespace {

// Supports the set commands: tells set requests from single-file ones, opens the set, words the
// status line, and writes the context summary and the search rows. OpenSetOfPeriod fills the
// TOpenedSet that the later functions read, and the lists of skipped files refer to its files by
// index. Column names and cells are built in separate functions and match by position alone, so
// each pair has to change together. SearchSetByPattern is the search that loads all the records
// first, used by RunSetSearch when the streamed one reports its pattern as too complex.
std::vector<std::string> ContextColumns(const TRequest& Request, bool Machines) {
    std::vector<std::string> Names = {"code", "count"};
    if (Machines)
        Names.emplace_back("machines");
    Names.emplace_back("source");
    // The position just after source: 3 without the machines column, 4 with it.
    // WriteSetContextSummary computes the same position from its cells.
    const std::size_t DescriptionAt = Names.size();
    for (const char* Name :
         {"share_percent", "first_seen", "last_seen", "previous", "change", "change_percent"})
        Names.emplace_back(Name);
    // Tab-separated output keeps the free text last, after the six context columns; the other
    // formats have it right after source, as in the plain summary.
    if (Request.Format == TTableFormat::Tsv)
        Names.emplace_back("description");
    else
        Names.insert(Names.begin() + static_cast<std::ptrdiff_t>(DescriptionAt), "description");
    return Names;
}

} // namespace

bool IsSetRequest(const TRequest& Request) {
    // These tests need no file system, so they come first. A single gzip file counts as a set too,
    // which sends it to the set's reader.
    if (Request.Files.size() > 1 || !Request.Globs.empty() || Request.MachineFrom ||
        Request.KeepGoing || Request.ByMachine || detail::IsGzipName(Request.File))
        return true;
    std::error_code Error;
    // The overload with an error code does not throw: a path that is missing or cannot be examined
    // gives false, and the request goes on as one for a single file.
    return std::filesystem::is_directory(PathOfText(Request.File), Error);
}

TLogSetOptions SetOptionsOf(const TRequest& Request) {
    TLogSetOptions Options;
    // A request that filled in only File still gives a set of one path.
    Options.Paths = Request.Files.empty() ? std::vector<std::string>{Request.File} : Request.Files;
    Options.Globs = Request.Globs;
    Options.MachineFrom = Request.MachineFrom;
    return Options;
}

// Opened should be fresh, because the notes are appended to whatever it holds. An empty result
// means success.
std::optional<TRunResult> OpenSet(const TRequest& Request, TOpenedSet& Opened) {
    if (std::optional<std::string> Failure = BuildLogSet(SetOptionsOf(Request), Opened.Set))
        return TRunResult::Failed(std::move(*Failure));
    // Each note ends with its own line break, so the notes can be put directly before a failure or
    // a status text, which then starts on a new line.
    for (const std::string& Note : Opened.Set.Notes) {
        Opened.Notes += Note;
        Opened.Notes += '\n';
    }
    return std::nullopt;
}

// The period is resolved before the opener runs, so an invalid range is reported without looking
// for any file. Open lets a caller supply another way to open the set under the same checks.
std::optional<TRunResult> OpenSetOfPeriod(const TRequest& Request, TDateRange& Range,
                                          TOpenedSet& Opened, TSetOpener Open) {
    const std::optional<TDateRange> Resolved = ResolvePeriod(Request.Period);
    if (!Resolved)
        return TRunResult::Failed(InvalidRangeMessage);
    Range = *Resolved;
    return Open(Request, Opened);
}

// Only KeepGoing comes from the request; the other options keep their defaults, and a caller may
// add to them, as RunSetReport does with Only.
TSetReadOptions SetReadOptionsOf(const TRequest& Request) {
    TSetReadOptions Options;
    Options.KeepGoing = Request.KeepGoing;
    return Options;
}

std::optional<TRunResult> CheckSomeRead(const TOpenedSet& Opened,
                                        const std::vector<TSkippedFile>& Skipped) {
    // With three files, two skipped pass (2 < 3) and three do not. A set without files fails as
    // well (0 < 0), so callers that get past this have at least one file.
    if (Skipped.size() < Opened.Set.Files.size())
        return std::nullopt;
    return TRunResult::Failed(SetStatusText(Opened, Skipped, {}) +
                              "No file of the set could be read.");
}

// The order is notes, one line per skipped file, then the command's status and the file counts
// together on the last line.
std::string SetStatusText(const TOpenedSet& Opened, const std::vector<TSkippedFile>& Skipped,
                          const std::string& Status) {
    std::string Text = Opened.Notes;
    for (const TSkippedFile& Skip : Skipped) {
        Text += "Skipped: ";
        Text += Skip.Reason;
        Text += '\n';
    }
    Text += Status;
    // The gap is added only after a status; a report to standard output passes none, and its last
    // line starts with the counts.
    if (!Status.empty())
        Text += "   ";
    // Machine numbers are collected from the files that were read, so a machine whose files were
    // all skipped is not counted. With files 0 and 1 from one machine and a skipped file 2 from
    // another, the text ends "Files: 2 read from 1 machine, 1 skipped".
    std::set<std::uint32_t> Machines;
    std::size_t Read = 0;
    for (std::size_t F = 0; F < Opened.Set.Files.size(); ++F) {
        const bool Left = std::any_of(Skipped.begin(), Skipped.end(),
                                      [F](const TSkippedFile& Skip) { return Skip.File == F; });
        if (!Left) {
            ++Read;
            Machines.insert(Opened.Set.Files[F].MachineIndex);
        }
    }
    Text += "Files: ";
    AppendDecimal(Text, Read);
    Text += Read == 1 ? " read from " : " read from ";
    AppendDecimal(Text, Machines.size());
    Text += Machines.size() == 1 ? " machine" : " machines";
    if (!Skipped.empty()) {
        Text += ", ";
        AppendDecimal(Text, Skipped.size());
        Text += " skipped";
    }
    return Text;
}

std::string SetLabel(const TRequest& Request) {
    return Request.Files.empty() ? Request.File : SetPathsLabel(Request.Files);
}

// Nothing is read here: the rows come from Streamed and the context from Tally, which must stem
// from the same reading. The caller has already checked that some file was read.
TRunResult WriteSetContextSummary(const TRequest& Request, const TOpenedSet& Opened,
                                  const TSetSummary& Streamed, const TSetTrend& Tally,
                                  const TTrendPeriod& Period, TStandardOutput& Out) {
    TShownSummary Table;
    Table.Summary = Streamed.Summary;
    Table.Total = Streamed.Total;
    Table.FirstDate = Streamed.FirstDate;
    Table.LastDate = Streamed.LastDate;
    // Table.Summary has the order of Streamed.Summary, so these positions also index
    // Streamed.Machines below.
    Table.Shown = ShownSummaryRows(Table.Summary, Request.Rows);
    // The buckets are months whatever Request.By says, as that option belongs to the trend
    // command.
    const TTrend Trend = BuildTrend(Tally.Tally, Period, TBucketSize::Month, {});
    // Runs parallel to Table.Shown: Groups[K] is the tally's group for the code in row K, found by
    // the code's text because the tally numbers its groups separately.
    std::vector<std::uint32_t> Groups;
    for (const std::size_t Row : Table.Shown)
        Groups.push_back(Tally.FindGroup(Table.Summary[Row].CodeText));
    const bool ManyMachines = Opened.Set.Machines.size() > 1;

    const TTableWriter Writer(Request.Format, ContextColumns(Request, ManyMachines));
    Out.Write(Writer.Header());
    std::string Line;
    std::string Count;
    std::string MachineCount;
    for (std::size_t K = 0; K < Table.Shown.size(); ++K) {
        if (Out.State() != TStandardOutput::TState::Open)
            break;
        const TSummaryRec& Row = Table.Summary[Table.Shown[K]];
        Count = DecimalText(Row.Count);
        std::vector<TCell> Cells = {TCell::Of(Row.CodeText), TCell::Num(Count)};
        if (ManyMachines) {
            // Streamed.Machines is indexed by the row's position in the summary, not by K, which
            // counts only the shown rows.
            MachineCount = DecimalText(Streamed.Machines[Table.Shown[K]].size());
            Cells.push_back(TCell::Num(MachineCount));
        }
        Cells.push_back(TCell::Of(Row.Source));
        // Noted before the context cells are appended, because afterwards the end of Cells no
        // longer marks the place after source.
        const std::size_t DescriptionAt = Cells.size();
        const TCodeContext Context = CodeContextOf(Trend, Groups[K]);
        // For a new code the percentage holds a word instead of a figure, so it goes out as a text
        // cell; as a number cell it would be wrong in formats that tell the two apart.
        const bool New = Context.ChangePercent == NewCodeText;
        // The six cells follow the order of the names in ContextColumns.
        Cells.insert(Cells.end(),
                     {TCell::Num(Context.Share), TCell::Of(Context.FirstSeen),
                      TCell::Of(Context.LastSeen), TCell::Num(Context.Previous),
                      TCell::Num(Context.Change),
                      New ? TCell::Of(Context.ChangePercent) : TCell::Num(Context.ChangePercent)});
        // The same choice as in ContextColumns; if the two differed, descriptions would stand
        // under the wrong heading.
        if (Request.Format == TTableFormat::Tsv)
            Cells.push_back(TCell::Of(Row.Description));
        else
            Cells.insert(Cells.begin() + static_cast<std::ptrdiff_t>(DescriptionAt),
                         TCell::Of(Row.Description));
        WriteRow(Out, Writer, Line, Cells);
    }
    const std::string Status = SummaryStatusText(
        Table.Total, Table.Summary.size(), Table.Shown.size(), Table.FirstDate, Table.LastDate);
    return FinishOutput(Out, SetStatusText(Opened, Streamed.Skipped, Status));
}

// Built on the first call and shared from then on, so the reference stays valid for callers. The
// order is that of the cells in WriteSetSearchRow.
const std::vector<std::string>& SetSearchColumns() {
    static const std::vector<std::string> Columns = {"machine", "file",   "date",       "time",
                                                     "code",    "source", "description"};
    return Columns;
}

// Machine and path come from the set's file, the rest from the record, so the caller must pass the
// file that the record was read from.
void WriteSetSearchRow(TStandardOutput& Out, const TTableWriter& Writer, std::string& Line,
                       const TSetFile& File, const TErrorRec& Rec) {
    WriteRow(Out, Writer, Line,
             {TCell::Of(File.Machine), TCell::Of(File.Path), TCell::Of(Rec.DateText),
              TCell::Of(Rec.TimeText), TCell::Of(Rec.CodeText), TCell::Of(Rec.Source),
              TCell::Of(Rec.Description)});
}

// Holds all records of the set in memory at once, unlike the streamed search. It writes its own
// header, so it may only be called while none has been printed.
TRunResult SearchSetByPattern(const TRequest& Request, const TDateRange& Range,
                              const TOpenedSet& Opened, TStandardOutput& Out) {
    TLoadedSet Loaded;
    if (std::optional<std::string> Failure =
            LoadLogSet(Opened.Set, SetReadOptionsOf(Request), Loaded))
        return TRunResult::Failed(Opened.Notes + *Failure);
    if (std::optional<TRunResult> Failure = CheckSomeRead(Opened, Loaded.Skipped))
        return std::move(*Failure);
    TDetailAnswer Answer = RunDetailQuery(Loaded.Errors, Range, PatternQueryOf(Request));
    // Checked before the header is written, so a search that fails prints no table.
    if (std::optional<TRunResult> Failure = PatternSearchFailure(Answer))
        return std::move(*Failure);
    std::vector<std::size_t>& Shown = Answer.Result.Shown;
    // Only the order of the chosen rows changes, not which ones are shown. The sort is stable, so
    // each machine's rows keep the query's order: rows 0, 1, 2, 3 from machines 1, 0, 1, 0 come
    // out as 1, 3, 0, 2.
    if (Request.ByMachine)
        std::stable_sort(Shown.begin(), Shown.end(), [&](std::size_t A, std::size_t B) {
            return Opened.Set.Files[Loaded.FileOf[A]].MachineIndex <
                   Opened.Set.Files[Loaded.FileOf[B]].MachineIndex;
        });
    const TTableWriter Writer(Request.Format, SetSearchColumns());
    Out.Write(Writer.Header());
    std::string Line;
    for (const std::size_t Index : Shown) {
        if (Out.State() != TStandardOutput::TState::Open)
            break;
        // Index is a record's position in the loaded set; FileOf and Errors run parallel, so it
        // finds both the record and its file.
        WriteSetSearchRow(Out, Writer, Line, Opened.Set.Files[Loaded.FileOf[Index]],
                          Loaded.Errors[Index]);
    }
    return FinishOutput(Out, SetStatusText(Opened, Loaded.Skipped, Answer.StatusText));
}

} // namespace vok::cli
