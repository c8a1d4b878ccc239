// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the model and the query layer on a large ERRORS file: load, summary, detail search
// (by code, keyword and pattern, on all cores and on one), and PCRE2 against std::regex.
//
// Environment:
//   VOK_BENCH_FILE           the ERRORS file (default: a 1 GiB file generated on first use)
//   VOK_BENCH_DISTINCT_FILE  a file with 1 million distinct codes (default: generated likewise,
//                            10 million records)
//   VOK_BENCH_DIR            where the generated files are kept (default /tmp/vok-bench)
// Each benchmark repeats; the closing table gives the minimum and the median of the repeats next
// to the figure each one should reach, and the load's speed next to a plain read of the same file
// that only counts line feeds.

#include "errors_generator.h"
#include "log/block_parse.h"
#include "log/line_splitter.h"
#include "log/loader.h"
#include "log/summary.h"
#include "query/detail_search.h"
#include "query/pattern_matcher.h"
#include "query/period.h"
#include "query/summary_rows.h"
#include "query/trend.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int Repeats = 5;

std::string EnvOr(const char* Name, const std::string& Default) {
    const char* Value = std::getenv(Name);
    return Value != nullptr && *Value != '\0' ? std::string(Value) : Default;
}

// The file named by the variable, or one made by the generator under VOK_BENCH_DIR.
std::string BenchFile(const char* Variable, const std::string& Name,
                      const vok::TGenOptions& Options) {
    const char* Given = std::getenv(Variable);
    if (Given != nullptr && *Given != '\0') {
        return Given;
    }
    const std::filesystem::path Dir = EnvOr("VOK_BENCH_DIR", "/tmp/vok-bench");
    std::filesystem::create_directories(Dir);
    const std::string Path = (Dir / Name).string();
    if (!std::filesystem::exists(Path)) {
        std::fprintf(stderr, "generating %s ...\n", Path.c_str());
        vok::GenerateErrorsFile(Options, Path);
    }
    return Path;
}

std::string MainPath() {
    vok::TGenOptions Options;
    Options.MaxBytes = std::uint64_t{1} << 30;
    static const std::string Path = BenchFile("VOK_BENCH_FILE", "errors_1g_seed1.txt", Options);
    return Path;
}

std::string DistinctPath() {
    vok::TGenOptions Options;
    Options.Records = 10'000'000;
    Options.Codes = 1'000'000;
    Options.CoverAllCodes = true;
    static const std::string Path =
        BenchFile("VOK_BENCH_DISTINCT_FILE", "errors_distinct1m_seed1.txt", Options);
    return Path;
}

std::uint64_t FileSize(const std::string& Path) {
    return static_cast<std::uint64_t>(std::filesystem::file_size(Path));
}

// A file loaded once and kept for every benchmark that reads it.
struct TLoaded {
    vok::TErrorList Errors;
    std::uint64_t Bytes = 0;
};

std::unique_ptr<TLoaded> Load(const std::string& Path) {
    auto Loaded = std::make_unique<TLoaded>();
    std::string ErrMsg;
    if (!vok::LoadErrorsFile(Path, Loaded->Errors, ErrMsg)) {
        throw std::runtime_error(ErrMsg);
    }
    Loaded->Bytes = FileSize(Path);
    return Loaded;
}

const TLoaded& MainFile() {
    static const std::unique_ptr<TLoaded> Loaded = Load(MainPath());
    return *Loaded;
}

const TLoaded& DistinctFile() {
    static const std::unique_ptr<TLoaded> Loaded = Load(DistinctPath());
    return *Loaded;
}

// The most and the least frequent code of the whole file.
struct TCodes {
    std::string Frequent;
    std::string Rare;
};

const TCodes& MainCodes() {
    static const TCodes Codes = [] {
        vok::TSummaryList Summary;
        std::int64_t Total = 0;
        std::string FirstDate;
        std::string LastDate;
        const vok::TDateRange All = vok::AllDatesRange();
        vok::BuildSummary(MainFile().Errors, All.FromDay, All.ToDay, Summary, Total, FirstDate,
                          LastDate);
        return TCodes{std::string(Summary.front().CodeText), std::string(Summary.back().CodeText)};
    }();
    return Codes;
}

void BM_LoadErrorsFile(benchmark::State& State) {
    const std::string Path = MainPath();
    const std::uint64_t Bytes = FileSize(Path);
    std::size_t Records = 0;
    for (auto _ : State) {
        vok::TErrorList Errors;
        std::string ErrMsg;
        if (!vok::LoadErrorsFile(Path, Errors, ErrMsg)) {
            State.SkipWithError(ErrMsg.c_str());
            break;
        }
        Records = Errors.size();
        benchmark::DoNotOptimize(Errors);
        // Giving the memory back is not part of a load.
        State.PauseTiming();
        { const vok::TErrorList Gone = std::move(Errors); }
        State.ResumeTiming();
    }
    State.SetBytesProcessed(static_cast<std::int64_t>(Bytes) * State.iterations());
    State.SetItemsProcessed(static_cast<std::int64_t>(Records) * State.iterations());
}

// The parse of a file already in memory on a given number of threads, the reading left out: how
// the load's parsing scales with cores. Each load copies the bytes into the list's own block first,
// on one thread, as a load from a file reads them into it.
const std::string& MainBytes() {
    static const std::string Bytes = [] {
        std::ifstream In(MainPath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
    }();
    return Bytes;
}

void ParseInMemory(benchmark::State& State, std::size_t Threads) {
    const std::string& Bytes = MainBytes();
    std::size_t Records = 0;
    for (auto _ : State) {
        vok::TErrorList Errors;
        std::string ErrMsg;
        if (!vok::detail::LoadErrorsBytesOn(Bytes, MainPath(), Errors, ErrMsg, Threads)) {
            State.SkipWithError(ErrMsg.c_str());
            break;
        }
        Records = Errors.size();
        benchmark::DoNotOptimize(Errors);
        State.PauseTiming();
        { const vok::TErrorList Gone = std::move(Errors); }
        State.ResumeTiming();
    }
    State.SetBytesProcessed(static_cast<std::int64_t>(Bytes.size()) * State.iterations());
    State.SetItemsProcessed(static_cast<std::int64_t>(Records) * State.iterations());
}

void BM_ParseInMemory_1Thread(benchmark::State& State) {
    ParseInMemory(State, 1);
}

void BM_ParseInMemory_2Threads(benchmark::State& State) {
    ParseInMemory(State, 2);
}

// The line splitter and column parser alone, on one core, over bytes already in memory: no
// fresh memory, no thread, no copy. Every reader of a file (the load, the streamed summary and
// search, following) spends its processor time here, so this is its cost per byte.
void BM_SplitAndParse_OneCore(benchmark::State& State) {
    const std::string& Bytes = MainBytes();
    struct TCountingSink {
        std::uint64_t Sum = 0;
        bool Record(std::string_view, const vok::TErrorRec& Rec) {
            Sum += static_cast<std::uint64_t>(Rec.Code) + static_cast<std::uint64_t>(Rec.DayNumber);
            return true;
        }
    };
    std::uint64_t Records = 0;
    for (auto _ : State) {
        vok::detail::TLineSplitter Splitter;
        TCountingSink Sink;
        vok::detail::TSplitOutcome Outcome;
        Splitter.Split(Bytes.data(), Bytes.size(), Sink, Outcome);
        if (Outcome.Failed) {
            State.SkipWithError("bad line");
            break;
        }
        Records = Outcome.Records;
        benchmark::DoNotOptimize(Sink.Sum);
    }
    State.SetBytesProcessed(static_cast<std::int64_t>(Bytes.size()) * State.iterations());
    State.SetItemsProcessed(static_cast<std::int64_t>(Records) * State.iterations());
}

// What reading the file costs at the least: the loader's buffer size, one memchr per line.
void BM_ReadAndCountLines(benchmark::State& State) {
    const std::string Path = MainPath();
    std::vector<char> Buffer(262144);
    std::uint64_t Lines = 0;
    for (auto _ : State) {
        const int Fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
        if (Fd < 0) {
            State.SkipWithError(std::strerror(errno));
            break;
        }
        Lines = 0;
        for (;;) {
            const ssize_t Got = ::read(Fd, Buffer.data(), Buffer.size());
            if (Got <= 0) {
                break;
            }
            const char* Next = Buffer.data();
            const char* const End = Next + Got;
            while (const void* Found =
                       std::memchr(Next, '\n', static_cast<std::size_t>(End - Next))) {
                ++Lines;
                Next = static_cast<const char*>(Found) + 1;
            }
        }
        ::close(Fd);
        benchmark::DoNotOptimize(Lines);
    }
    State.SetBytesProcessed(static_cast<std::int64_t>(FileSize(Path)) * State.iterations());
    State.SetItemsProcessed(static_cast<std::int64_t>(Lines) * State.iterations());
}

void RunSummary(benchmark::State& State, const TLoaded& File, const vok::TDateRange& Range) {
    vok::TSummaryList Summary;
    std::int64_t Total = 0;
    std::string FirstDate;
    std::string LastDate;
    for (auto _ : State) {
        vok::BuildSummary(File.Errors, Range.FromDay, Range.ToDay, Summary, Total, FirstDate,
                          LastDate);
        benchmark::DoNotOptimize(Summary.data());
        benchmark::ClobberMemory();
    }
    State.SetItemsProcessed(static_cast<std::int64_t>(File.Errors.size()) * State.iterations());
    State.counters["codes"] = static_cast<double>(Summary.size());
    State.counters["in_range"] = static_cast<double>(Total);
}

// The last Days days of the file, as "past N days" counts them from the day of its last record.
vok::TDateRange PastDaysOfFile(const TLoaded& File, std::int32_t Days) {
    const std::int32_t LastDay = File.Errors.DayNumberAt(File.Errors.size() - 1);
    return vok::PastDaysRange(LastDay, Days);
}

void BM_BuildSummary_AllDates(benchmark::State& State) {
    RunSummary(State, MainFile(), vok::AllDatesRange());
}

void BM_BuildSummary_Past90Days(benchmark::State& State) {
    RunSummary(State, MainFile(), PastDaysOfFile(MainFile(), 90));
}

void BM_BuildSummary_MillionCodes(benchmark::State& State) {
    RunSummary(State, DistinctFile(), vok::AllDatesRange());
}

// The Trends page's pass as the window runs it after an analysis: the ten most frequent codes of
// the period in series of their own, "Other" for the rest, every code's first and last day and its
// count in the previous period. The summary is built once, outside the timing.
void RunTrend(benchmark::State& State, const TLoaded& File, const vok::TTrendPeriod& Period,
              vok::TBucketSize Size) {
    vok::TSummaryList Summary;
    std::int64_t Total = 0;
    std::string FirstDate;
    std::string LastDate;
    vok::BuildSummary(File.Errors, Period.Range.FromDay, Period.Range.ToDay, Summary, Total,
                      FirstDate, LastDate);
    vok::TSummaryOptions Options;
    Options.Top = 10;
    const std::vector<std::size_t> Shown = vok::ShownSummaryRows(Summary, Options);
    vok::TTrend Trend;
    for (auto _ : State) {
        vok::TTrendColumns Columns;
        Columns.Own = vok::GroupsOfRows(File.Errors, Summary, Shown);
        Trend = vok::BuildTrend(File.Errors, Period, Size, Columns);
        benchmark::DoNotOptimize(Trend.Counts.data());
        benchmark::ClobberMemory();
    }
    State.SetItemsProcessed(static_cast<std::int64_t>(File.Errors.size()) * State.iterations());
    State.counters["buckets"] = static_cast<double>(Trend.BucketCount());
    State.counters["in_range"] = static_cast<double>(Trend.Total);
    if (Trend.Total != Total)
        State.SkipWithError("the buckets do not add up to the summary's total");
}

void BM_BuildTrend_AllDates(benchmark::State& State) {
    RunTrend(State, MainFile(), vok::RangeTrendPeriod(vok::AllDatesRange()),
             vok::TBucketSize::Auto);
}

void BM_BuildTrend_AllDatesByDay(benchmark::State& State) {
    RunTrend(State, MainFile(), vok::RangeTrendPeriod(vok::AllDatesRange()), vok::TBucketSize::Day);
}

void BM_BuildTrend_Past90Days(benchmark::State& State) {
    const std::int32_t LastDay = MainFile().Errors.DayNumberAt(MainFile().Errors.size() - 1);
    RunTrend(State, MainFile(), vok::PastDaysTrendPeriod(LastDay, 90), vok::TBucketSize::Auto);
}

void BM_BuildTrend_MillionCodes(benchmark::State& State) {
    RunTrend(State, DistinctFile(), vok::RangeTrendPeriod(vok::AllDatesRange()),
             vok::TBucketSize::Auto);
}
// One thread only: the figure each search on all cores is compared with, in the same run.
const vok::TSearchThreads OneThread{1};

// A search as the Details page runs it: both counts, then the rows it shows, each of whose texts
// is touched as the grid would read them.
template <typename TSearch> void RunSearchWith(benchmark::State& State, TSearch&& Search) {
    const vok::TErrorList& Errors = MainFile().Errors;
    vok::TDetailResult Result;
    for (auto _ : State) {
        Result = Search(Errors);
        if (Result.TooComplexAt) {
            State.SkipWithError("the pattern is too complex");
            break;
        }
        std::size_t Touched = 0;
        for (const std::size_t Index : Result.Shown) {
            const vok::TErrorRec Rec = Errors[Index];
            Touched += Rec.DateText.size() + Rec.TimeText.size() + Rec.CodeText.size() +
                       Rec.Source.size() + Rec.Description.size();
        }
        benchmark::DoNotOptimize(Touched);
        benchmark::DoNotOptimize(Result);
    }
    State.SetItemsProcessed(static_cast<std::int64_t>(Errors.size()) * State.iterations());
    State.counters["in_range"] = Result.InRangeCount;
    State.counters["matches"] = Result.MatchCount;
    State.counters["shown"] = static_cast<double>(Result.Shown.size());
}

void RunSearch(benchmark::State& State, const vok::TDateRange& Range, const std::string& Code,
               const std::string& Keyword, const vok::TSearchThreads& Threads = {}) {
    RunSearchWith(State, [&](const vok::TErrorList& Errors) {
        return vok::SearchDetails(Errors, Range, Code, Keyword, vok::MaxDetailRows, Threads);
    });
}

vok::TPatternMatcher CompilePattern(const std::string& Pattern) {
    vok::TPatternError Error;
    std::optional<vok::TPatternMatcher> Matcher =
        vok::TPatternMatcher::Compile(Pattern, false, Error);
    if (!Matcher)
        throw std::runtime_error("pattern " + Pattern + ": " + Error.Reason);
    return std::move(*Matcher);
}

void RunPatternSearch(benchmark::State& State, const std::string& Pattern,
                      const vok::TSearchThreads& Threads = {}) {
    const vok::TPatternMatcher Matcher = CompilePattern(Pattern);
    RunSearchWith(State, [&](const vok::TErrorList& Errors) {
        return vok::SearchDetails(Errors, vok::AllDatesRange(), "", Matcher, vok::MaxDetailRows,
                                  Threads);
    });
}

void BM_Search_FrequentCode(benchmark::State& State) {
    RunSearch(State, vok::AllDatesRange(), MainCodes().Frequent, "");
}

void BM_Search_RareCode(benchmark::State& State) {
    RunSearch(State, vok::AllDatesRange(), MainCodes().Rare, "");
}

void BM_Search_Keyword_timeout(benchmark::State& State) {
    RunSearch(State, vok::AllDatesRange(), "", "timeout");
}

void BM_Search_Keyword_timeout_OneThread(benchmark::State& State) {
    RunSearch(State, vok::AllDatesRange(), "", "timeout", OneThread);
}

void BM_Search_Keyword_SAFEOP(benchmark::State& State) {
    RunSearch(State, vok::AllDatesRange(), "", "SAFEOP");
}

void BM_Search_Keyword_SAFEOP_OneThread(benchmark::State& State) {
    RunSearch(State, vok::AllDatesRange(), "", "SAFEOP", OneThread);
}

// The last 90 days of the file's two years: the period's records are an eighth of the file.
void BM_Search_Keyword_Past90Days(benchmark::State& State) {
    RunSearch(State, PastDaysOfFile(MainFile(), 90), "", "timeout");
}

void BM_Search_CodeAndKeyword(benchmark::State& State) {
    RunSearch(State, vok::AllDatesRange(), MainCodes().Frequent, "axis");
}

void BM_Search_CodeAndKeyword_OneThread(benchmark::State& State) {
    RunSearch(State, vok::AllDatesRange(), MainCodes().Frequent, "axis", OneThread);
}

// About half of the records match: the keyword "axis" is in half the descriptions.
void BM_Search_HalfMatch_Keyword(benchmark::State& State) {
    RunSearch(State, vok::AllDatesRange(), "", "axis");
}

void BM_Search_HalfMatch_Keyword_OneThread(benchmark::State& State) {
    RunSearch(State, vok::AllDatesRange(), "", "axis", OneThread);
}

// About half of the records match: no filter over the last of the file's two years.
void BM_Search_HalfMatch_NoFilter(benchmark::State& State) {
    RunSearch(State, PastDaysOfFile(MainFile(), 365), "", "");
}

// A pattern with texts every match holds ("axis ", "error"): the search looks for those first.
const std::string AxisErrorPattern = "axis [0-9]+ .*error";

void BM_Search_Regex_AxisError(benchmark::State& State) {
    RunPatternSearch(State, AxisErrorPattern);
}

void BM_Search_Regex_AxisError_OneThread(benchmark::State& State) {
    RunPatternSearch(State, AxisErrorPattern, OneThread);
}

// Patterns without such a text: the pattern runs on every description.
void BM_Search_Regex_Alternation(benchmark::State& State) {
    RunPatternSearch(State, "timeout|overload");
}

void BM_Search_Regex_Alternation_OneThread(benchmark::State& State) {
    RunPatternSearch(State, "timeout|overload", OneThread);
}

void BM_Search_Regex_Slave1x(benchmark::State& State) {
    RunPatternSearch(State, "slave 1[0-9] ");
}

// The two regular expression engines side by side, with nothing in front of them: PCRE2 (as the
// search runs it, compiled to machine code) and std::regex, one thread, on the descriptions of
// the first million records.
constexpr std::size_t EngineRecords = 1'000'000;

void BM_RegexEngine_PCRE2(benchmark::State& State) {
    const vok::TErrorList& Errors = MainFile().Errors;
    const vok::TPatternMatcher Matcher = CompilePattern(AxisErrorPattern);
    vok::TPatternScratch Scratch(Matcher);
    const std::size_t Records = std::min(EngineRecords, Errors.size());
    std::size_t Matches = 0;
    for (auto _ : State) {
        Matches = 0;
        for (std::size_t I = 0; I < Records; ++I)
            Matches += Matcher.Match(Errors.DescriptionAt(I), Scratch) == vok::TMatchOutcome::Match;
        benchmark::DoNotOptimize(Matches);
    }
    State.SetItemsProcessed(static_cast<std::int64_t>(Records) * State.iterations());
    State.counters["matches"] = static_cast<double>(Matches);
}

void BM_RegexEngine_StdRegex(benchmark::State& State) {
    const vok::TErrorList& Errors = MainFile().Errors;
    const std::regex Pattern(AxisErrorPattern,
                             std::regex::ECMAScript | std::regex::icase | std::regex::optimize);
    const std::size_t Records = std::min(EngineRecords, Errors.size());
    std::size_t Matches = 0;
    for (auto _ : State) {
        Matches = 0;
        for (std::size_t I = 0; I < Records; ++I) {
            const std::string_view Text = Errors.DescriptionAt(I);
            Matches += std::regex_search(Text.begin(), Text.end(), Pattern);
        }
        benchmark::DoNotOptimize(Matches);
    }
    State.SetItemsProcessed(static_cast<std::int64_t>(Records) * State.iterations());
    State.counters["matches"] = static_cast<double>(Matches);
}

double Minimum(const std::vector<double>& Values) {
    return Values.empty() ? 0.0 : *std::min_element(Values.begin(), Values.end());
}

void Configure(benchmark::internal::Benchmark* Bench) {
    // Processor time of the whole process: the loader may read on a thread of its own.
    Bench->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()
        ->UseRealTime()
        ->Repetitions(Repeats)
        ->ComputeStatistics("min", Minimum)
        ->DisplayAggregatesOnly();
}

// Keeps the minimum and median real time of every benchmark for the closing table.
class TCollector : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, so that a saved run reads cleanly.
    TCollector() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    struct TFigure {
        double MinMs = 0;
        double MedianMs = 0;
        double MinCpuMs = 0;
        double MedianCpuMs = 0;
    };

    void ReportRuns(const std::vector<Run>& Runs) override {
        for (const Run& R : Runs) {
            if (R.run_type != Run::RT_Aggregate || R.error_occurred) {
                continue;
            }
            const double Scale = 1e3 / benchmark::GetTimeUnitMultiplier(R.time_unit);
            const double Ms = R.GetAdjustedRealTime() * Scale;
            const double CpuMs = R.GetAdjustedCPUTime() * Scale;
            TFigure& Figure = Figures[R.run_name.function_name];
            if (R.aggregate_name == "min") {
                Figure.MinMs = Ms;
                Figure.MinCpuMs = CpuMs;
            } else if (R.aggregate_name == "median") {
                Figure.MedianMs = Ms;
                Figure.MedianCpuMs = CpuMs;
            }
        }
        ConsoleReporter::ReportRuns(Runs);
    }

    std::map<std::string, TFigure> Figures;
};

void PrintTable(const TCollector& Collector) {
    const auto& Figures = Collector.Figures;
    const auto Find = [&](const std::string& Name) -> const TCollector::TFigure* {
        const auto It = Figures.find(Name);
        return It == Figures.end() ? nullptr : &It->second;
    };
    // Wall time decides the goals; the processor time of the process (all its threads) shows
    // how many cores the work kept busy, or how much of the wall time went to other processes on
    // a busy machine.
    std::printf("\n%-40s %10s %10s %10s %10s   %s\n", "benchmark", "min ms", "median ms", "cpu min",
                "cpu median", "goal (median wall time)");
    const struct {
        const char* Name;
        double GoalMs;
    } Goals[] = {
        {"BM_LoadErrorsFile", 0},
        {"BM_ReadAndCountLines", 0},
        {"BM_ParseInMemory_1Thread", 0},
        {"BM_ParseInMemory_2Threads", 0},
        {"BM_SplitAndParse_OneCore", 0},
        {"BM_BuildSummary_AllDates", 50},
        {"BM_BuildSummary_Past90Days", 50},
        {"BM_BuildSummary_MillionCodes", 1000},
        {"BM_BuildTrend_AllDates", 50},
        {"BM_BuildTrend_AllDatesByDay", 50},
        {"BM_BuildTrend_Past90Days", 50},
        {"BM_BuildTrend_MillionCodes", 0},
        {"BM_Search_FrequentCode", 50},
        {"BM_Search_RareCode", 50},
        {"BM_Search_Keyword_timeout", 100},
        {"BM_Search_Keyword_timeout_OneThread", 0},
        {"BM_Search_Keyword_SAFEOP", 60},
        {"BM_Search_Keyword_SAFEOP_OneThread", 0},
        {"BM_Search_Keyword_Past90Days", 0},
        {"BM_Search_CodeAndKeyword", 300},
        {"BM_Search_CodeAndKeyword_OneThread", 0},
        {"BM_Search_HalfMatch_Keyword", 500},
        {"BM_Search_HalfMatch_Keyword_OneThread", 0},
        {"BM_Search_HalfMatch_NoFilter", 500},
        {"BM_Search_Regex_AxisError", 200},
        {"BM_Search_Regex_AxisError_OneThread", 0},
        {"BM_Search_Regex_Alternation", 0},
        {"BM_Search_Regex_Alternation_OneThread", 0},
        {"BM_Search_Regex_Slave1x", 0},
        {"BM_RegexEngine_PCRE2", 0},
        {"BM_RegexEngine_StdRegex", 0},
    };
    for (const auto& Goal : Goals) {
        if (const auto* Figure = Find(Goal.Name)) {
            std::printf("%-40s %10.1f %10.1f %10.1f %10.1f   ", Goal.Name, Figure->MinMs,
                        Figure->MedianMs, Figure->MinCpuMs, Figure->MedianCpuMs);
            if (Goal.GoalMs > 0) {
                std::printf("<= %.0f ms: %s\n", Goal.GoalMs,
                            Figure->MedianMs <= Goal.GoalMs ? "met" : "MISSED");
            } else {
                std::printf("-\n");
            }
        }
    }
    const auto* Load = Find("BM_LoadErrorsFile");
    const auto* Read = Find("BM_ReadAndCountLines");
    if (Load != nullptr && Load->MinMs > 0) {
        const double Bytes = static_cast<double>(FileSize(MainPath()));
        std::printf("\nLoadErrorsFile: %.2f GB/s best, %.2f GB/s median (goal >= 1 GB/s: %s); "
                    "by processor time %.2f GB/s best, %.2f GB/s median\n",
                    Bytes / Load->MinMs / 1e6, Bytes / Load->MedianMs / 1e6,
                    Bytes / Load->MedianMs / 1e6 >= 1.0 ? "met" : "MISSED",
                    Bytes / Load->MinCpuMs / 1e6, Bytes / Load->MedianCpuMs / 1e6);
        if (Read != nullptr && Read->MinMs > 0) {
            std::printf("load / plain read-and-count: %.2fx best, %.2fx median (goal <= 2x: %s); "
                        "by processor time %.2fx best, %.2fx median\n",
                        Load->MinMs / Read->MinMs, Load->MedianMs / Read->MedianMs,
                        Load->MedianMs / Read->MedianMs <= 2.0 ? "met" : "MISSED",
                        Load->MinCpuMs / Read->MinCpuMs, Load->MedianCpuMs / Read->MedianCpuMs);
        }
    }
    const auto* One = Find("BM_ParseInMemory_1Thread");
    const auto* Two = Find("BM_ParseInMemory_2Threads");
    if (One != nullptr && Two != nullptr && Two->MedianMs > 0) {
        std::printf("parse in memory, 1 thread / 2 threads: %.2fx best, %.2fx median "
                    "(goal >= 1.6x: %s)\n",
                    One->MinMs / Two->MinMs, One->MedianMs / Two->MedianMs,
                    One->MedianMs / Two->MedianMs >= 1.6 ? "met" : "MISSED");
    }
    if (const auto* Split = Find("BM_SplitAndParse_OneCore"); Split != nullptr) {
        const double Bytes = static_cast<double>(FileSize(MainPath()));
        std::printf("split and parse on one core: %.3f ns a byte best, %.3f median\n",
                    Split->MinMs * 1e6 / Bytes, Split->MedianMs * 1e6 / Bytes);
    }
    std::printf("file %s, %llu bytes\n", MainPath().c_str(),
                static_cast<unsigned long long>(FileSize(MainPath())));
    double LoadAverage[3] = {};
    if (::getloadavg(LoadAverage, 3) == 3) {
        std::printf("load average %.2f %.2f %.2f\n", LoadAverage[0], LoadAverage[1],
                    LoadAverage[2]);
    }
}

} // namespace

BENCHMARK(BM_LoadErrorsFile)->Apply(Configure);
BENCHMARK(BM_ReadAndCountLines)->Apply(Configure);
BENCHMARK(BM_ParseInMemory_1Thread)->Apply(Configure);
BENCHMARK(BM_ParseInMemory_2Threads)->Apply(Configure);
BENCHMARK(BM_SplitAndParse_OneCore)->Apply(Configure);
BENCHMARK(BM_BuildSummary_AllDates)->Apply(Configure);
BENCHMARK(BM_BuildSummary_Past90Days)->Apply(Configure);
BENCHMARK(BM_BuildSummary_MillionCodes)->Apply(Configure);
BENCHMARK(BM_BuildTrend_AllDates)->Apply(Configure);
BENCHMARK(BM_BuildTrend_AllDatesByDay)->Apply(Configure);
BENCHMARK(BM_BuildTrend_Past90Days)->Apply(Configure);
BENCHMARK(BM_BuildTrend_MillionCodes)->Apply(Configure);
BENCHMARK(BM_Search_FrequentCode)->Apply(Configure);
BENCHMARK(BM_Search_RareCode)->Apply(Configure);
BENCHMARK(BM_Search_Keyword_timeout)->Apply(Configure);
BENCHMARK(BM_Search_Keyword_timeout_OneThread)->Apply(Configure);
BENCHMARK(BM_Search_Keyword_SAFEOP)->Apply(Configure);
BENCHMARK(BM_Search_Keyword_SAFEOP_OneThread)->Apply(Configure);
BENCHMARK(BM_Search_Keyword_Past90Days)->Apply(Configure);
BENCHMARK(BM_Search_CodeAndKeyword)->Apply(Configure);
BENCHMARK(BM_Search_CodeAndKeyword_OneThread)->Apply(Configure);
BENCHMARK(BM_Search_HalfMatch_Keyword)->Apply(Configure);
BENCHMARK(BM_Search_HalfMatch_Keyword_OneThread)->Apply(Configure);
BENCHMARK(BM_Search_HalfMatch_NoFilter)->Apply(Configure);
BENCHMARK(BM_Search_Regex_AxisError)->Apply(Configure);
BENCHMARK(BM_Search_Regex_AxisError_OneThread)->Apply(Configure);
BENCHMARK(BM_Search_Regex_Alternation)->Apply(Configure);
BENCHMARK(BM_Search_Regex_Alternation_OneThread)->Apply(Configure);
BENCHMARK(BM_Search_Regex_Slave1x)->Apply(Configure);
BENCHMARK(BM_RegexEngine_PCRE2)->Apply(Configure);
BENCHMARK(BM_RegexEngine_StdRegex)->Apply(Configure);

int main(int Argc, char** Argv) {
    benchmark::Initialize(&Argc, Argv);
    if (benchmark::ReportUnrecognizedArguments(Argc, Argv)) {
        return 2;
    }
    try {
        std::fprintf(stderr, "file: %s\n", MainPath().c_str());
        TCollector Collector;
        benchmark::RunSpecifiedBenchmarks(&Collector);
        PrintTable(Collector);
    } catch (const std::exception& Failure) {
        std::fprintf(stderr, "vok-bench-model: %s\n", Failure.what());
        benchmark::Shutdown();
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
