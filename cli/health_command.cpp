// SPDX-License-Identifier: GPL-3.0-or-later
#include "command_support.h"
#include "commands.h"
#include "health_support.h"
#include "set_commands.h"
#include "set_support.h"

#include "query/decimal.h"
#include "query/health_figures.h"
#include "query/set_health.h"
#include "query/summary_rows.h"
#include "query/table_format.h"

#include <algorithm>
#include <span>

namespace vok::cli {

namespace {

// Four tables one after another, each row led by its table's name, so that one stream holds
// them all: in tsv and csv each table starts with its own header line, in jsonl every object
// names its table. Per machine, each table's rows come machine by machine, each led by its
// machine after the table's name: one header still serves the whole table.
class THealthTables {
public:
    // Keeps references to the request and the output, so both must outlive the tables.
    THealthTables(const TRequest& Request, TStandardOutput& Out, bool ByMachine)
        : Request_(Request), Out_(Out), ByMachine_(ByMachine) {}

    // Must be called before the first Row of a table, because it makes the writer that Row uses.
    // Each table gets a new writer, as its columns differ.
    void Start(std::vector<std::string> Names) {
        if (ByMachine_)
            Names.insert(Names.begin(), "machine");
        // Inserted last so that it ends up first: with machines, figure and value become table,
        // machine, figure, value. Row puts its cells in the same order, and the two must be
        // changed together.
        Names.insert(Names.begin(), "table");
        Writer_.emplace(Request_.Format, std::move(Names), true);
        Out_.Write(Writer_->Header());
    }

    // The machine whose rows come next, when the tables are per machine.
    void SetMachine(std::string_view Machine) { Machine_ = Machine; }

    // Cells after the table's name; the texts must live until the call returns.
    void Row(std::string_view Table, std::vector<TCell> Cells) {
        if (ByMachine_)
            Cells.insert(Cells.begin(), TCell::Of(Machine_));
        Cells.insert(Cells.begin(), TCell::Of(Table));
        // The buffer is reused from row to row; AppendRow adds to it, so the previous row has to
        // be cleared away.
        Line_.clear();
        Writer_->AppendRow(Line_, Cells);
        Out_.Write(Line_);
    }

    // Lets the writers stop early in a long table once the reader has gone away.
    bool Open() const { return Out_.State() == TStandardOutput::TState::Open; }

private:
    const TRequest& Request_;
    TStandardOutput& Out_;
    bool ByMachine_ = false;
    // Only a view: the name given to SetMachine must live as long as rows are written for it.
    std::string_view Machine_;
    std::optional<TTableWriter> Writer_;
    std::string Line_;
};

// The figures of one machine (or of the whole, without a name).
struct TNamedHealth {
    // Name and figures are both borrowed from their owners, which must stay in place while the
    // tables and the status text are written.
    std::string_view Machine;
    const THealth* Health = nullptr;
};

void WriteFigures(const THealth& Health, THealthTables& Tables) {
    for (const THealthFigure& F : HealthFigures(Health))
        Tables.Row("figure", {TCell::Of(F.Name), TCell::Num(F.Value), TCell::Num(F.Acceptable),
                              TCell::Num(F.Manageable), TCell::Of(HealthStatusName(F.Status))});
}

void WriteFloods(const THealth& Health, THealthTables& Tables) {
    for (const THealthFlood& Flood : Health.Floods) {
        if (!Tables.Open())
            return;
        // The texts are held in named variables because the cells only refer to them until Row
        // returns.
        const std::string Start = MomentText(Flood.Start);
        const std::string End = MomentText(Flood.End);
        const std::string Records = DecimalText(Flood.Records);
        const std::string Windows = DecimalText(Flood.Windows);
        // Filled completely before any cell refers to it; adding to the vector later could move
        // its strings and leave the cells pointing at nothing.
        std::vector<std::string> Counts;
        for (const auto& Code : Flood.TopCodes)
            Counts.push_back(DecimalText(Code.second));
        std::vector<TCell> Cells = {TCell::Of(Start), TCell::Of(End), TCell::Num(Records),
                                    TCell::Num(Windows)};
        // Always three pairs, so that each row fits the ten columns of the header. A flood with
        // two top codes leaves code_3 and count_3 empty.
        for (std::size_t K = 0; K < 3; ++K) {
            const bool Has = K < Flood.TopCodes.size();
            Cells.push_back(TCell::Of(Has ? std::string_view(Flood.TopCodes[K].first) : ""));
            Cells.push_back(TCell::Num(Has ? std::string_view(Counts[K]) : ""));
        }
        Tables.Row("flood", std::move(Cells));
    }
}

void WriteChattering(const THealth& Health, THealthTables& Tables) {
    for (const THealthCode& Code : Health.Codes) {
        if (!Tables.Open())
            return;
        // Health.Codes also holds the codes that never chattered; they appear only in the code
        // table.
        if (Code.Bursts == 0)
            continue;
        const std::string Count = DecimalText(Code.Count);
        const std::string Bursts = DecimalText(Code.Bursts);
        const std::string Largest = DecimalText(Code.LargestBurst);
        const std::string Last = MomentText(Code.LastBurst);
        Tables.Row("chatter", {TCell::Of(Code.CodeText), TCell::Num(Count), TCell::Num(Bursts),
                               TCell::Num(Largest), TCell::Of(Last)});
    }
}

void WriteCodes(const THealth& Health, THealthTables& Tables) {
    for (std::size_t K = 0; K < Health.Codes.size(); ++K) {
        if (!Tables.Open())
            return;
        const THealthCode& Code = Health.Codes[K];
        // The rank is the place in Health.Codes, counted from 1, so the order of that list decides
        // it.
        const std::string Rank = DecimalText(K + 1);
        const std::string Count = DecimalText(Code.Count);
        const std::string Share = TwoDecimals(Code.SharePercent);
        const std::string Cumulative = TwoDecimals(Code.CumulativePercent);
        const std::string Gaps = DecimalText(Code.Gaps);
        // Without a gap there is no shortest or median one. The three cells are left empty, since
        // a 0 would read as two records in the same second.
        const bool AnyGap = Code.Gaps > 0;
        const std::string Shortest = AnyGap ? DecimalText(Code.ShortestGap) : "";
        const std::string Median = AnyGap ? DecimalText(Code.MedianGap) : "";
        Tables.Row("code", {TCell::Num(Rank), TCell::Of(Code.CodeText), TCell::Num(Count),
                            TCell::Num(Share), TCell::Num(Cumulative), TCell::Num(Gaps),
                            TCell::Num(Shortest), TCell::Num(Median),
                            TCell::Num(AnyGap ? (Code.MedianExact ? "true" : "false") : "")});
    }
}

using TTableWrite = void (*)(const THealth&, THealthTables&);

// Each table in turn, its rows machine by machine.
void WriteTables(std::span<const TNamedHealth> Healths, THealthTables& Tables) {
    // The order here is the order of the tables in the output. Each list of names must match, in
    // number and order, the cells its function passes to Row.
    const struct {
        std::vector<std::string> Names;
        TTableWrite Write;
    } Parts[] = {
        {{"figure", "value", "acceptable", "manageable", "status"}, WriteFigures},
        {{"start", "end", "records", "windows", "code_1", "count_1", "code_2", "count_2", "code_3",
          "count_3"},
         WriteFloods},
        {{"code", "count", "bursts", "largest_burst", "last_burst"}, WriteChattering},
        {{"rank", "code", "count", "share_percent", "cumulative_percent", "gaps",
          "shortest_gap_seconds", "median_gap_seconds", "median_exact"},
         WriteCodes},
    };
    for (const auto& Part : Parts) {
        // The header is written even when no row follows, so an empty table can still be
        // recognised.
        Tables.Start(Part.Names);
        for (const TNamedHealth& Named : Healths) {
            // Returning leaves out the headers of the remaining tables as well.
            if (!Tables.Open())
                return;
            // Set before each writer runs, because Row takes the machine from here. For figures of
            // the whole the name is empty and Row does not use it.
            Tables.SetMachine(Named.Machine);
            Part.Write(*Named.Health, Tables);
        }
    }
}

// Shared by the status of the whole and the line of each machine, so a machine without errors in
// the period gets the same words as a whole log without them.
std::string CountsText(const THealth& Health) {
    if (Health.Total == 0)
        return NoErrorsInRangeText;
    std::string Text = "Num of errors: ";
    AppendDecimal(Text, Health.Total);
    Text += "   Days: ";
    AppendDecimal(Text, Health.Days);
    Text += "   Floods: ";
    AppendDecimal(Text, Health.Floods.size());
    Text += "   Chattering codes: ";
    AppendDecimal(Text, Health.ChatteringCodes);
    return Text;
}

std::string RulesText(const THealthOptions& Options) {
    return "Flood: " + FloodRuleText(Options) + ". Chattering: " + ChatterRuleText(Options) + '.';
}

std::string HealthStatusText(const THealth& Health) {
    // With nothing measured, the rules are left out too.
    if (Health.Total == 0)
        return NoErrorsInRangeText;
    return CountsText(Health) + '\n' + RulesText(Health.Options);
}

// A line of counts per machine, then the rules they were measured by.
std::string MachinesStatusText(std::span<const TNamedHealth> Healths,
                               const THealthOptions& Options) {
    std::string Text;
    for (const TNamedHealth& Named : Healths) {
        Text += Named.Machine;
        Text += ": ";
        Text += CountsText(*Named.Health);
        Text += '\n';
    }
    return Text + RulesText(Options);
}

// Reads the set either as one whole or machine by machine, then writes both through the same
// tables. Healths holds one entry in the first case and one per machine of the set, in the set's
// order, in the second.
TRunResult RunSetHealth(const TRequest& Request, const TDateRange& Range, TStandardOutput& Out) {
    TOpenedSet Opened;
    if (std::optional<TRunResult> Failure = OpenSet(Request, Opened))
        return std::move(*Failure);
    const TTrendPeriod Period = TrendPeriodOf(Request, Range);
    TSetReadOptions Options = SetReadOptionsOf(Request);
    Options.Stop = StopFlagOf(Request);
    std::vector<TSkippedFile> Skipped;
    std::vector<THealth> Healths;
    if (!Request.ByMachine) {
        // The new entry is filled in place. On failure the notes of opening the set go in front of
        // the message, because the status line that would have shown them is never written.
        if (std::optional<std::string> Failure = HealthOfLogSet(
                Opened.Set, Period, Request.Health, Options, Healths.emplace_back(), Skipped))
            return TRunResult::Failed(Opened.Notes + *Failure);
    } else {
        // One machine's files at a time: only one machine's records are held at once.
        std::vector<TSkippedFile> Own;
        // M numbers the machines as Opened.Set.Machines does, and an entry is added for each one,
        // even if all its files were skipped. That keeps Healths[K] and Machines[K] in step for
        // the loop further down.
        for (std::uint32_t M = 0; M < Opened.Set.Machines.size(); ++M) {
            if (std::optional<std::string> Failure = HealthOfLogSet(
                    Opened.Set, Period, Request.Health, Options, Healths.emplace_back(), Own, M))
                return TRunResult::Failed(Opened.Notes + *Failure);
            // Gathered over all machines, so that the check below and the status line speak of the
            // whole set.
            Skipped.insert(Skipped.end(), Own.begin(), Own.end());
        }
    }
    if (std::optional<TRunResult> Failure = CheckSomeRead(Opened, Skipped))
        return std::move(*Failure);

    // A machine whose every file was skipped has no figures to show.
    std::vector<bool> Read(Opened.Set.Machines.size(), false);
    // One file that was read is enough for its machine to count. With files 0 and 1 on machine 0,
    // file 2 on machine 1, and files 1 and 2 skipped, Read becomes true, false.
    for (std::size_t F = 0; F < Opened.Set.Files.size(); ++F) {
        const bool Left = std::any_of(Skipped.begin(), Skipped.end(),
                                      [F](const TSkippedFile& Skip) { return Skip.File == F; });
        if (!Left)
            Read[Opened.Set.Files[F].MachineIndex] = true;
    }
    // Made only after Healths has stopped growing, since these entries point into it and growth
    // could move its elements.
    std::vector<TNamedHealth> Named;
    for (std::size_t K = 0; K < Healths.size(); ++K) {
        if (!Request.ByMachine)
            Named.push_back({{}, &Healths[K]});
        else if (Read[K])
            Named.push_back({Opened.Set.Machines[K], &Healths[K]});
    }
    THealthTables Tables(Request, Out, Request.ByMachine);
    WriteTables(Named, Tables);
    // front() is there in the second case, as reading the set as a whole added exactly one entry.
    const std::string Status = Request.ByMachine ? MachinesStatusText(Named, Request.Health)
                                                 : HealthStatusText(Healths.front());
    return FinishOutput(Out, SetStatusText(Opened, Skipped, Status));
}

} // namespace

// The period is resolved once, before any file is opened, and serves a single log and a set alike.
TRunResult RunHealth(const TRequest& Request, TStandardOutput& Out) {
    const std::optional<TDateRange> Range = ResolvePeriod(Request.Period);
    if (!Range)
        return TRunResult::Failed(InvalidRangeMessage);
    if (IsSetRequest(Request))
        return RunSetHealth(Request, *Range, Out);
    THealth Health;
    if (std::optional<TRunResult> Failure = HealthOfPeriod(Request, *Range, Health))
        return std::move(*Failure);

    THealthTables Tables(Request, Out, false);
    // A single log is passed as a list of one without a name, so it goes through the same
    // WriteTables as a set, with no machine column.
    const TNamedHealth Whole{{}, &Health};
    WriteTables(std::span(&Whole, 1), Tables);
    return FinishOutput(Out, HealthStatusText(Health));
}

} // namespace vok::cli
