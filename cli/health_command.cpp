// SPDX-License-Identifier: GPL-3.0-or-later
#include "command_support.h"
#include "commands.h"
#include "health_support.h"

#include "query/decimal.h"
#include "query/health_figures.h"
#include "query/summary_rows.h"
#include "query/table_format.h"

namespace vok::cli {

namespace {

// Four tables one after another, each row led by its table's name, so that one stream holds
// them all: in tsv and csv each table starts with its own header line, in jsonl every object
// names its table.
class THealthTables {
public:
    // Keeps references, so the request and the output must outlive this object.
    THealthTables(const TRequest& Request, TStandardOutput& Out) : Request_(Request), Out_(Out) {}

    // Replaces the writer of the table before. It must run before the first Row of a table,
    // because Row uses Writer_ without testing it. Names come without the leading "table" column,
    // which is added here to match the cell Row adds.
    void Start(std::vector<std::string> Names) {
        Names.insert(Names.begin(), "table");
        Writer_.emplace(Request_.Format, std::move(Names), true);
        Out_.Write(Writer_->Header());
    }

    // Cells after the table's name; the texts must live until the call returns.
    void Row(std::string_view Table, std::vector<TCell> Cells) {
        Cells.insert(Cells.begin(), TCell::Of(Table));
        // The buffer is a member so that its storage can be reused from row to row; clearing it
        // keeps the last row out of this one.
        Line_.clear();
        Writer_->AppendRow(Line_, Cells);
        Out_.Write(Line_);
    }

    // The longer tables ask this before each row, so that they stop formatting once the output is
    // no longer open.
    bool Open() const { return Out_.State() == TStandardOutput::TState::Open; }

private:
    const TRequest& Request_;
    TStandardOutput& Out_;
    std::optional<TTableWriter> Writer_;
    std::string Line_;
};

void WriteFigures(const THealth& Health, THealthTables& Tables) {
    Tables.Start({"figure", "value", "acceptable", "manageable", "status"});
    for (const THealthFigure& F : HealthFigures(Health))
        Tables.Row("figure", {TCell::Of(F.Name), TCell::Num(F.Value), TCell::Num(F.Acceptable),
                              TCell::Num(F.Manageable), TCell::Of(HealthStatusName(F.Status))});
}

// One row a flood, with three code and count pairs whatever the number of codes it has.
void WriteFloods(const THealth& Health, THealthTables& Tables) {
    Tables.Start({"start", "end", "records", "windows", "code_1", "count_1", "code_2", "count_2",
                  "code_3", "count_3"});
    for (const THealthFlood& Flood : Health.Floods) {
        if (!Tables.Open())
            return;
        // The cells refer to these texts, so they are kept in named variables until Row has
        // returned.
        const std::string Start = MomentText(Flood.Start);
        const std::string End = MomentText(Flood.End);
        const std::string Records = DecimalText(Flood.Records);
        const std::string Windows = DecimalText(Flood.Windows);
        // Filled completely before a cell refers to it: a later push_back could move the strings
        // and leave earlier cells pointing at freed memory.
        std::vector<std::string> Counts;
        for (const auto& Code : Flood.TopCodes)
            Counts.push_back(DecimalText(Code.second));
        std::vector<TCell> Cells = {TCell::Of(Start), TCell::Of(End), TCell::Num(Records),
                                    TCell::Num(Windows)};
        // A flood with two codes gets empty code_3 and count_3 cells, which keeps the row as wide
        // as its header.
        for (std::size_t K = 0; K < 3; ++K) {
            const bool Has = K < Flood.TopCodes.size();
            Cells.push_back(TCell::Of(Has ? std::string_view(Flood.TopCodes[K].first) : ""));
            Cells.push_back(TCell::Num(Has ? std::string_view(Counts[K]) : ""));
        }
        Tables.Row("flood", std::move(Cells));
    }
}

void WriteChattering(const THealth& Health, THealthTables& Tables) {
    Tables.Start({"code", "count", "bursts", "largest_burst", "last_burst"});
    for (const THealthCode& Code : Health.Codes) {
        if (!Tables.Open())
            return;
        // Health.Codes also holds codes without a burst; they belong in the code table, not here.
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

// The rank is the position in Health.Codes plus one, so this table relies on the order in which
// that list was filled.
void WriteCodes(const THealth& Health, THealthTables& Tables) {
    Tables.Start({"rank", "code", "count", "share_percent", "cumulative_percent", "gaps",
                  "shortest_gap_seconds", "median_gap_seconds", "median_exact"});
    for (std::size_t K = 0; K < Health.Codes.size(); ++K) {
        if (!Tables.Open())
            return;
        const THealthCode& Code = Health.Codes[K];
        const std::string Rank = DecimalText(K + 1);
        const std::string Count = DecimalText(Code.Count);
        const std::string Share = TwoDecimals(Code.SharePercent);
        const std::string Cumulative = TwoDecimals(Code.CumulativePercent);
        const std::string Gaps = DecimalText(Code.Gaps);
        // A code without gaps gets empty cells for the shortest gap, the median and median_exact.
        // A 0 there would read as two records in the same second.
        const bool AnyGap = Code.Gaps > 0;
        const std::string Shortest = AnyGap ? DecimalText(Code.ShortestGap) : "";
        const std::string Median = AnyGap ? DecimalText(Code.MedianGap) : "";
        Tables.Row("code", {TCell::Num(Rank), TCell::Of(Code.CodeText), TCell::Num(Count),
                            TCell::Num(Share), TCell::Num(Cumulative), TCell::Num(Gaps),
                            TCell::Num(Shortest), TCell::Num(Median),
                            TCell::Num(AnyGap ? (Code.MedianExact ? "true" : "false") : "")});
    }
}

std::string HealthStatusText(const THealth& Health) {
    // An empty period gets the fixed text alone, without counts or rules.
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
    // The second line states the thresholds in force, so the counts above can be read without
    // knowing the command line.
    Text += "\nFlood: " + FloodRuleText(Health.Options) +
            ". Chattering: " + ChatterRuleText(Health.Options) + '.';
    return Text;
}

} // namespace

// The period is resolved before the file is read, so an invalid range fails without the cost of a
// read.
TRunResult RunHealth(const TRequest& Request, TStandardOutput& Out) {
    const std::optional<TDateRange> Range = ResolvePeriod(Request.Period);
    if (!Range)
        return TRunResult::Failed(InvalidRangeMessage);
    THealth Health;
    // The file is read to its end before the first table starts, so a failure here leaves no
    // partial tables on the output.
    if (std::optional<TRunResult> Failure = HealthOfPeriod(Request, *Range, Health))
        return std::move(*Failure);

    THealthTables Tables(Request, Out);
    // The order of these calls is the order of the tables in the stream, which the help text
    // describes too. A table without rows still writes its header through Start.
    WriteFigures(Health, Tables);
    WriteFloods(Health, Tables);
    WriteChattering(Health, Tables);
    WriteCodes(Health, Tables);
    // The status text is handed over last, after the four tables have been written.
    return FinishOutput(Out, HealthStatusText(Health));
}

} // namespace vok::cli
