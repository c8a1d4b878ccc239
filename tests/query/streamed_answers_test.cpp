// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's answers read straight from the file must be the loaded path's, byte for byte:
// each case runs both (LoadErrorsFile then BuildSummary / SearchDetails, and SummariseErrorsFile /
// SearchErrorsFile) over the same file and compares everything they give, messages included.
// The files put line ends, Ctrl-Z, blank and bad lines where the streamed reading cuts its
// pieces, so that the cutting is what is tested.

#include "log/file_stream.h"
#include "log/follow.h"
#include "log/loader.h"
#include "log/streamed_summary.h"
#include "log/summary.h"
#include "query/detail_search.h"
#include "query/pattern_matcher.h"
#include "query/pattern_texts.h"
#include "query/streamed_search.h"
#include "query/streamed_trend.h"
#include "query/trend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numeric>
#include <optional>
#include <ostream>
#include <random>
#include <span>
#include <string>
#include <vector>

#include <unistd.h>

namespace vok {
namespace {

constexpr std::size_t Piece = detail::PieceBytes;

std::string Rec(const std::string& Code, const std::string& Date = "2024-03-01",
                const std::string& Source = "S", const std::string& Description = "d") {
    return "C\t" + Date + " 08:00:00.000\t" + Code + "\tTRUE\tFALSE\t" + Source + "\t" +
           Description;
}

// Records with line end End until the text is exactly Size bytes long; the last record's
// description takes up the slack. Size must leave room for one record more than Text holds.
std::string FillTo(std::string Text, std::size_t Size, const std::string& End = "\n") {
    int I = 0;
    for (;;) {
        const std::string Line =
            Rec(std::to_string(100 + I % 37), "2024-03-0" + std::to_string(1 + I % 9),
                "Src" + std::to_string(I % 5), "fill " + std::to_string(I));
        if (Text.size() + 2 * (Line.size() + End.size()) + 8 > Size) {
            const std::string Last = Rec("7", "2024-03-05", "Last", "");
            const std::size_t Pad = Size - Text.size() - Last.size() - End.size();
            Text += Last + std::string(Pad, 'p') + End;
            return Text;
        }
        Text += Line + End;
        ++I;
    }
}

// The bytes are made when a test runs, not when the cases are listed: every test of this program
// lists them.
struct TCase {
    const char* Name;
    std::function<std::string()> Bytes;
};

void PrintTo(const TCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

std::string LongLine(std::size_t Size) {
    std::string Description;
    Description.reserve(Size);
    for (std::size_t I = 0; Description.size() < Size; ++I)
        Description += "word" + std::to_string(I % 10) + ' ';
    return Rec("4242", "2024-03-04", "Long", Description);
}

std::string Generated() {
    // Generated: many parts, random line ends, blank lines, hex codes in both cases, dates out
    // of order, a period that cuts through the file.
    std::mt19937 Random(1234);
    std::string Generated;
    const char* const Ends[] = {"\n", "\r\n", "\r"};
    while (Generated.size() < 3 * Piece + 12345) {
        const auto Kind = static_cast<unsigned>(Random() % 100);
        if (Kind < 2) {
            Generated += " \t";
            Generated += Ends[Random() % 3];
            continue;
        }
        const auto Code = static_cast<unsigned>(Random() % 400);
        std::string CodeText = std::to_string(Code);
        if (Code % 50 == 7) {
            char Hex[16];
            std::snprintf(Hex, sizeof Hex, Random() % 2 ? "0x%X" : "0x%x", Code + 1000);
            CodeText = Hex;
        }
        // Built by appending: GCC 12 warns wrongly (restrict) about "text" + a temporary here.
        std::string Date = "2024-0";
        Date += std::to_string(1 + Random() % 6) + "-1" + std::to_string(Random() % 10);
        std::string Source = "S";
        Source += std::to_string(Random() % 7);
        std::string Description = "text ";
        Description += std::to_string(Random() % 1000) + (Random() % 3 == 0 ? " timeout" : "");
        Generated += Rec(CodeText, Date, Source, Description);
        Generated += Ends[Code % 3 == 0 ? 1 : 0];
    }
    return Generated;
}

std::vector<TCase> Cases() {
    std::vector<TCase> Cases;
    const auto Add = [&Cases](const char* Name, std::function<std::string()> Bytes) {
        Cases.push_back({Name, std::move(Bytes)});
    };
    Add("small LF", [] { return std::string(Rec("1") + "\n" + Rec("2") + "\n"); });
    Add("empty", [] { return std::string(""); });
    Add("blank lines only", [] { return std::string("\r\n \t\n\r\r\n"); });
    Add("Ctrl-Z first", [] { return std::string("\x1a" + Rec("1")); });
    Add("bad first line", [] { return std::string("x\n" + Rec("1")); });
    // Line ends right at the edge of the first piece.
    Add("CR LF split by the edge",
        [] { return std::string(FillTo("", Piece + 1, "\r\n") + Rec("9") + "\r\n"); });
    Add("CR LF split by the edge, a bad line later",
        [] { return std::string(FillTo("", Piece + 1, "\r\n") + Rec("9") + "\r\nbad\r\n"); });
    Add("CR LF split by the edge inside a long line, a bad line later", [] {
        return std::string(FillTo("", Piece / 2, "\r\n") +
                           LongLine(Piece * 3 / 2 - 5).substr(0, Piece * 3 / 2 - 1) + "\r\n" +
                           Rec("9") + "\r\nbad\r\n");
    });
    Add("CR LF before the edge, an empty line after it",
        [] { return std::string(FillTo("", Piece, "\r\n") + "\n" + Rec("9") + "\n"); });
    Add("lone CR at the edge",
        [] { return std::string(FillTo("", Piece, "\r") + Rec("9") + "\r" + Rec("10")); });
    Add("LF at the edge", [] { return std::string(FillTo("", Piece, "\n") + Rec("9")); });
    Add("line across the edge", [] {
        return std::string(FillTo("", Piece - 40, "\n") + Rec("9", "2024-03-09") + "\n" +
                           Rec("10"));
    });
    Add("blank line at the edge",
        [] { return std::string(FillTo("", Piece - 1, "\n") + "\n\n  \n" + Rec("9")); });
    Add("LF CR at the edge is two line ends",
        [] { return std::string(FillTo("", Piece - 1, "\n") + "\r" + Rec("9") + "\n"); });
    Add("Ctrl-Z at the edge",
        [] { return std::string(FillTo("", Piece, "\n") + "\x1a" + "garbage\nbad\n"); });
    Add("Ctrl-Z inside a line after the edge",
        [] { return std::string(FillTo("", Piece + 10, "\n") + Rec("9") + "\x1a" + "bad\n"); });
    Add("Ctrl-Z cuts a line into a bad one",
        [] { return std::string(FillTo("", Piece + 10, "\n") + "C\t2024\x1a"); });
    // Bad lines early and late, with blank lines before them (true line numbers).
    Add("bad line early",
        [] { return std::string("\n\n" + Rec("1") + "\nnot a record\n" + FillTo("", 3 * Piece)); });
    Add("bad line late", [] {
        return std::string(FillTo("\n \n", 3 * Piece + 17, "\r\n") + "  x\ty\t \r\n" + Rec("1"));
    });
    Add("bad line right after the edge",
        [] { return std::string(FillTo("", Piece, "\n") + "bad\n" + Rec("1")); });
    Add("bad last line without line end",
        [] { return std::string(FillTo("", 2 * Piece, "\n") + "C\t2024-03-01\t7\tTR"); });
    // Lines longer than the pieces.
    Add("very long line", [] {
        return std::string(FillTo("", Piece / 2) + LongLine(5 * Piece / 2) + "\r\n" +
                           FillTo("", Piece) + LongLine(Piece) + "\r");
    });
    Add("very long bad line",
        [] { return std::string(FillTo("", Piece / 2) + "bad" + LongLine(3 * Piece) + "\n"); });
    Add("very long line with a Ctrl-Z", [] {
        return std::string(FillTo("", Piece / 2) + LongLine(3 * Piece) + "\x1a" +
                           std::string(Piece, 'z'));
    });
    Add("very long last line", [] { return std::string(Rec("1") + "\n" + LongLine(5 * Piece)); });
    // Code texts equal but for letter case in different parts; the first one names the group.
    Add("code texts differing in case", [] {
        return std::string(Rec("0x1f", "2024-02-01", "A", "first") + "\n" + FillTo("", 2 * Piece) +
                           Rec("0X1F", "2024-03-02", "B", "later") + "\n" + FillTo("", Piece) +
                           Rec("0x1F", "2024-03-03", "C", "last") + "\n" + Rec("012") + "\n" +
                           Rec("12") + "\n");
    });
    Add("non-recoverable codes", [] {
        return std::string(
            FillTo(Rec("1001", "2024-03-01") + "\n" + Rec("0x3E9") + "\n" + Rec("999") + "\n",
                   Piece + 5) +
            Rec("2000") + "\n");
    });

    // The keyword next to descriptions rather than in them: in the source, across a line end,
    // cut by the end of a piece; and in them in other letter cases, in a record out of the period.
    Add("keyword around descriptions", [] {
        std::string Bytes = Rec("1", "2024-03-01", "timeout", "no") + "\n";
        Bytes += Rec("2", "2024-03-03", "S", "ends in time") + "\n";
        Bytes += "out";
        Bytes += Rec("3", "2024-03-03", "S", "x") + "\r\n"; // column 1 "outC"
        Bytes += Rec("4", "2024-03-03", "S", "a TimeOut b") + "\n";
        Bytes += Rec("5", "2024-01-01", "S", "timeout, out of the period") + "\n";
        const std::string Head = Rec("6", "2024-03-04", "S", "");
        Bytes = FillTo(Bytes, Piece - Head.size() - 4);
        Bytes += Head + "ab timeout\n"; // the keyword crosses the first piece's end
        Bytes += Rec("7", "2024-03-04", "S", "in\ttimeout\t") + "\n";
        Bytes += Rec("8", "2024-03-04", "S", "timeout") + "\n";
        return Bytes;
    });
    Add("generated", [] { return Generated(); });
    Add("generated with a bad line near the end", [] { return Generated() + "bad\n" + Rec("1"); });
    return Cases;
}

class StreamedAnswers : public ::testing::TestWithParam<TCase> {
protected:
    void SetUp() override {
        Path_ = (std::filesystem::temp_directory_path() /
                 ("vok_streamed_" + std::to_string(::getpid()) + ".txt"))
                    .string();
        Write();
    }
    void TearDown() override { std::filesystem::remove(Path_); }
    void Write() { std::ofstream(Path_, std::ios::binary | std::ios::trunc) << GetParam().Bytes(); }
    void FollowOnAfterSearch(bool ByPattern);

    std::string Path_;
};

struct TSummaryAnswer {
    bool Loaded = false;
    std::string ErrMsg;
    std::vector<std::string> Rows; // code, Code, count, source, description
    std::int64_t Total = 0;
    std::string FirstDate;
    std::string LastDate;
    bool operator==(const TSummaryAnswer&) const = default;
};

void PrintTo(const TSummaryAnswer& A, std::ostream* Out) {
    *Out << (A.Loaded ? "loaded" : "failed: " + A.ErrMsg.substr(0, 200)) << ", " << A.Rows.size()
         << " rows, total " << A.Total << " " << A.FirstDate << ".." << A.LastDate;
}

std::vector<std::string> RowsOf(const TSummaryList& Summary) {
    std::vector<std::string> Rows;
    for (const TSummaryRec& R : Summary)
        Rows.push_back(std::string(R.CodeText) + "|" + std::to_string(R.Code) + "|" +
                       std::to_string(R.Count) + "|" + std::string(R.Source) + "|" +
                       std::string(R.Description));
    return Rows;
}

TSummaryAnswer LoadedSummary(const std::string& Path, const TDateRange& Range) {
    TSummaryAnswer A;
    TErrorList Errors;
    A.Loaded = LoadErrorsFile(Path, Errors, A.ErrMsg);
    if (A.Loaded) {
        TSummaryList Summary;
        BuildSummary(Errors, Range.FromDay, Range.ToDay, Summary, A.Total, A.FirstDate, A.LastDate);
        A.Rows = RowsOf(Summary);
    }
    return A;
}

TSummaryAnswer StreamedSummary(const std::string& Path, const TDateRange& Range) {
    TSummaryAnswer A;
    TFileSummary Summary;
    A.Loaded = SummariseErrorsFile(Path, Range.FromDay, Range.ToDay, Summary, A.ErrMsg);
    A.Rows = RowsOf(Summary.Summary);
    A.Total = Summary.Total;
    A.FirstDate = Summary.FirstDate;
    A.LastDate = Summary.LastDate;
    return A;
}

const TDateRange Periods[] = {
    {NoLowerBound, NoUpperBound},
    {DateTextToDayNumber("2024-03-02"), DateTextToDayNumber("2024-04-15")},
    {DateTextToDayNumber("2024-03-05"), DateTextToDayNumber("2024-03-01")}, // From after To
};

TEST_P(StreamedAnswers, SummaryEqualsTheLoadedOne) {
    for (const TDateRange& Range : Periods) {
        const TSummaryAnswer Loaded = LoadedSummary(Path_, Range);
        EXPECT_EQ(StreamedSummary(Path_, Range), Loaded) << Range.FromDay << ".." << Range.ToDay;
    }
}

// The trend drawn from one streamed reading, and the one drawn from the loaded list: the same
// summary, the same buckets for the summary's first codes, the same context of every code.
struct TTrendAnswer {
    bool Loaded = false;
    std::string ErrMsg;
    std::vector<std::string> Rows;     // the summary's
    std::vector<std::string> Lines;    // bucket, the column counts, total
    std::vector<std::string> Contexts; // per summary row
    std::string Covered;
    bool operator==(const TTrendAnswer&) const = default;
};

void PrintTo(const TTrendAnswer& A, std::ostream* Out) {
    *Out << (A.Loaded ? "loaded" : "failed: " + A.ErrMsg.substr(0, 200)) << ", " << A.Rows.size()
         << " rows, " << A.Lines.size() << " buckets, " << A.Covered;
}

void DrawTrend(TTrendAnswer& A, const TTrend& Trend, const std::vector<std::uint32_t>& Groups) {
    // Built by appending: GCC 12 warns wrongly (restrict) about "text" + a temporary here.
    A.Covered = std::to_string(Trend.Total);
    A.Covered += ' ';
    A.Covered += std::to_string(Trend.FirstDay);
    A.Covered += "..";
    A.Covered += std::to_string(Trend.LastDay);
    A.Covered += ' ';
    A.Covered += PreviousPeriodText(Trend);
    for (std::size_t B = 0; B < Trend.BucketCount(); ++B) {
        std::string Line = std::to_string(Trend.Starts[B]);
        for (std::size_t K = 0; K <= Trend.OwnColumns; ++K) {
            Line += ' ';
            Line += std::to_string(Trend.CountAt(B, K));
        }
        Line += ' ';
        Line += std::to_string(Trend.Totals[B]);
        A.Lines.push_back(Line);
    }
    for (const std::uint32_t G : Groups) {
        const TCodeContext C = CodeContextOf(Trend, G);
        std::string Text = C.Share;
        for (const std::string* Part : {&C.FirstSeen, &C.LastSeen, &C.Previous}) {
            Text += '|';
            Text += *Part;
        }
        Text += '|';
        Text += ChangeText(C);
        A.Contexts.push_back(Text);
    }
}

constexpr std::size_t TrendColumns = 3;

TTrendAnswer LoadedTrend(const std::string& Path, const TTrendPeriod& Period, TBucketSize Size) {
    TTrendAnswer A;
    TErrorList Errors;
    A.Loaded = LoadErrorsFile(Path, Errors, A.ErrMsg);
    if (!A.Loaded)
        return A;
    TSummaryList Summary;
    std::int64_t Total = 0;
    std::string FirstDate;
    std::string LastDate;
    BuildSummary(Errors, Period.Range.FromDay, Period.Range.ToDay, Summary, Total, FirstDate,
                 LastDate);
    A.Rows = RowsOf(Summary);
    std::vector<std::size_t> All(Summary.size());
    std::iota(All.begin(), All.end(), std::size_t{0});
    const std::vector<std::uint32_t> Groups = GroupsOfRows(Errors, Summary, All);
    const std::vector<std::uint32_t> Own(Groups.begin(),
                                         Groups.begin() + std::min(TrendColumns, Groups.size()));
    DrawTrend(A, BuildTrend(Errors, Period, Size, TTrendColumns{Own, std::nullopt}), Groups);
    return A;
}

TTrendAnswer StreamedTrend(const std::string& Path, const TTrendPeriod& Period, TBucketSize Size) {
    TTrendAnswer A;
    TFileTrend Tally;
    A.Loaded = TallyErrorsFile(Path, Period, Tally, A.ErrMsg);
    if (!A.Loaded)
        return A;
    A.Rows = RowsOf(Tally.Summary.Summary);
    std::vector<std::uint32_t> Groups;
    for (const TSummaryRec& Row : Tally.Summary.Summary)
        Groups.push_back(Tally.FindGroup(Row.CodeText));
    const std::vector<std::uint32_t> Own(Groups.begin(),
                                         Groups.begin() + std::min(TrendColumns, Groups.size()));
    DrawTrend(A, BuildTrend(Tally.Tally, Period, Size, TTrendColumns{Own, std::nullopt}), Groups);
    return A;
}

TEST_P(StreamedAnswers, TrendEqualsTheLoadedOne) {
    const std::int32_t March2 = DateTextToDayNumber("2024-03-02");
    const std::int32_t April15 = DateTextToDayNumber("2024-04-15");
    // Open sides, both sides (a previous period the log partly covers), past days.
    const TTrendPeriod TrendPeriods[] = {
        RangeTrendPeriod(Periods[0]),     RangeTrendPeriod(Periods[1]),
        RangeTrendPeriod(Periods[2]),     RangeTrendPeriod(TDateRange{March2, NoUpperBound}),
        PastDaysTrendPeriod(April15, 30),
    };
    for (const TTrendPeriod& Period : TrendPeriods) {
        for (const TBucketSize Size : {TBucketSize::Auto, TBucketSize::Week, TBucketSize::Month}) {
            const TTrendAnswer Loaded = LoadedTrend(Path_, Period, Size);
            EXPECT_EQ(StreamedTrend(Path_, Period, Size), Loaded)
                << Period.Range.FromDay << ".." << Period.Range.ToDay << " by "
                << BucketSizeName(Size);
        }
    }
}

struct TSearchAnswer {
    bool Loaded = false;
    std::string ErrMsg;
    std::int32_t InRange = 0;
    std::int32_t Matches = 0;
    std::vector<std::string> Rows;
    bool operator==(const TSearchAnswer&) const = default;
};

void PrintTo(const TSearchAnswer& A, std::ostream* Out) {
    *Out << (A.Loaded ? "loaded" : "failed: " + A.ErrMsg.substr(0, 200)) << ", " << A.InRange
         << " in range, " << A.Matches << " match, " << A.Rows.size() << " rows";
}

std::string RowText(const TErrorRec& R) {
    return std::string(R.DateText) + "|" + std::string(R.TimeText) + "|" + std::string(R.CodeText) +
           "|" + std::string(R.Source) + "|" + std::string(R.Description);
}

struct TFilter {
    std::string Code;
    std::string Keyword; // or, with IsPattern, the pattern
    std::size_t Limit;
    bool IsPattern = false;
};

TPatternMatcher MatcherOf(const TFilter& F) {
    TPatternError Error;
    std::optional<TPatternMatcher> Matcher = TPatternMatcher::Compile(F.Keyword, false, Error);
    EXPECT_TRUE(Matcher) << F.Keyword << ": " << Error.Reason;
    return std::move(*Matcher);
}

// The loaded path's answers for every filter, from one load.
std::vector<TSearchAnswer> LoadedSearches(const std::string& Path, const TDateRange& Range,
                                          const std::vector<TFilter>& Filters) {
    TErrorList Errors;
    std::string ErrMsg;
    const bool Loaded = LoadErrorsFile(Path, Errors, ErrMsg);
    std::vector<TSearchAnswer> Answers;
    for (const TFilter& F : Filters) {
        TSearchAnswer& A = Answers.emplace_back();
        A.Loaded = Loaded;
        A.ErrMsg = ErrMsg;
        if (!Loaded)
            continue;
        const TDetailResult Found =
            F.IsPattern ? SearchDetails(Errors, Range, F.Code, MatcherOf(F), F.Limit)
                        : SearchDetails(Errors, Range, F.Code, F.Keyword, F.Limit);
        A.InRange = Found.InRangeCount;
        A.Matches = Found.MatchCount;
        for (const std::size_t Index : Found.Shown)
            A.Rows.push_back(RowText(Errors[Index]));
    }
    return Answers;
}

TSearchAnswer StreamedSearch(const std::string& Path, const TDateRange& Range, const TFilter& F) {
    TSearchAnswer A;
    TDetailResult Found;
    const auto Show = [&A](std::span<const TErrorRec> Rows) {
        for (const TErrorRec& Row : Rows)
            A.Rows.push_back(RowText(Row));
    };
    A.Loaded =
        F.IsPattern
            ? SearchErrorsFile(Path, Range, F.Code, MatcherOf(F), F.Limit, Found, A.ErrMsg, Show)
            : SearchErrorsFile(Path, Range, F.Code, F.Keyword, F.Limit, Found, A.ErrMsg, Show);
    A.InRange = Found.InRangeCount;
    A.Matches = Found.MatchCount;
    return A;
}

TEST_P(StreamedAnswers, SearchEqualsTheLoadedOne) {
    const std::vector<TFilter> Filters = {
        {"", "", MaxDetailRows},
        {"", "", 3},
        {"", "", 0},
        {"0x1f", "", 0},
        {"9", "", MaxDetailRows},
        {"", "TIME", 5},
        {"17", "timeout", 0},
        {"", "word7", 0},
        {"", "timeout", 0},
        {"", "ut\t", 0},
        {"8", "TIMEOUT", 0},
        // Patterns: the same reading with the pattern in place of the keyword, the long records
        // that straddle pieces included.
        {"", "word[37] ", 0, true},
        {"", "^fill 1", 4, true},
        {"", "(word9 )+$", 0, true},
        {"", "d$", MaxDetailRows, true},
        {"4242", "w.rd", 0, true},
        {"", "p+$", 0, true},
        {"", "", 2, true},
    };
    for (const TDateRange& Range : {Periods[0], Periods[1]}) {
        const std::vector<TSearchAnswer> Loaded = LoadedSearches(Path_, Range, Filters);
        for (std::size_t I = 0; I < Filters.size(); ++I) {
            const TFilter& F = Filters[I];
            EXPECT_EQ(StreamedSearch(Path_, Range, F), Loaded[I])
                << "code " << F.Code << (F.IsPattern ? " pattern " : " keyword ") << F.Keyword
                << " limit " << F.Limit;
        }
    }
}

// Following a log on after its streamed search, by keyword or by pattern, starts where it would
// after a live load of it: the same place, lines, Ctrl-Z and bytes before; and what is appended
// next is read alike.
TEST_P(StreamedAnswers, FollowingGoesOnWhereALiveLoadWould) {
    for (const bool ByPattern : {false, true}) {
        SCOPED_TRACE(ByPattern ? "pattern" : "keyword");
        FollowOnAfterSearch(ByPattern);
        Write();
    }
}

void StreamedAnswers::FollowOnAfterSearch(bool ByPattern) {
    TErrorList Errors;
    std::string LoadMessage;
    const bool Loaded = LoadErrorsFile(Path_, Errors, LoadMessage, {}, nullptr, TLoadMode::Live);
    TFollowedLog Followed;
    TDetailResult Found;
    std::string Message;
    const auto Ignore = [](std::span<const TErrorRec>) {};
    const bool Searched =
        ByPattern ? SearchErrorsFile(Path_, Periods[0], "", MatcherOf({"", "a|e", MaxDetailRows}),
                                     MaxDetailRows, Found, Message, Ignore, &Followed)
                  : SearchErrorsFile(Path_, Periods[0], "", "", MaxDetailRows, Found, Message,
                                     Ignore, &Followed);
    ASSERT_EQ(Searched, Loaded) << Message;
    EXPECT_EQ(Message, LoadMessage);
    if (!Loaded)
        return;
    const TFollowPosition Want = FollowPositionOf(Errors);
    const TFollowPosition& Got = Followed.Position;
    EXPECT_TRUE(Got.Identity == Want.Identity);
    EXPECT_EQ(Got.Offset, Want.Offset);
    EXPECT_EQ(Got.Lines, Want.Lines);
    EXPECT_EQ(Got.AfterCr, Want.AfterCr);
    EXPECT_EQ(Got.Ended, Want.Ended);
    EXPECT_EQ(Got.Tail, Want.Tail);
    EXPECT_EQ(Want.Unfinished, 0u);
    EXPECT_EQ(Followed.Records, Errors.size());

    std::ofstream(Path_, std::ios::binary | std::ios::app)
        << "\n"
        << Rec("77", "2024-03-03", "S", "appended") << "\r\nbad\n";
    // Both places read the appended lines alike: the same records, or the same bad line with
    // the same number counted from the top.
    std::vector<std::string> Steps;
    for (TFollowPosition Position : {Want, Got}) {
        TErrorList NewRecords;
        const TFollowStep Step = AppendErrorsFile(Path_, NewRecords, Position);
        std::string Said = std::to_string(static_cast<int>(Step.Status)) + " " +
                           std::to_string(Step.NewRecords) + " " + Step.Message;
        for (std::size_t I = 0; I < NewRecords.size(); ++I)
            Said += "|" + RowText(NewRecords[I]);
        Steps.push_back(Said);
    }
    EXPECT_EQ(Steps[0], Steps[1]);
    // After a Ctrl-Z nothing more is read: the step says the file ended there.
    const std::string Ended =
        std::to_string(static_cast<int>(TFollowStatus::Ended)) + " 0 A Ctrl-Z ended file: ";
    EXPECT_NE(Steps[0].find(Want.Ended ? Ended : "Line "), std::string::npos) << Steps[0];
}

INSTANTIATE_TEST_SUITE_P(Files, StreamedAnswers, ::testing::ValuesIn(Cases()),
                         [](const auto& Info) { return "Case" + std::to_string(Info.index); });

// More matches than are kept while reading: the rows come from a second reading, in order, and
// only once the file has proved valid.
class StreamedSearchRows : public ::testing::Test {
protected:
    void SetUp() override {
        Path_ = (std::filesystem::temp_directory_path() /
                 ("vok_streamed_rows_" + std::to_string(::getpid()) + ".txt"))
                    .string();
    }
    void TearDown() override { std::filesystem::remove(Path_); }
    void Write(const std::string& Bytes) { std::ofstream(Path_, std::ios::binary) << Bytes; }
    std::string Path_;
};

TEST_F(StreamedSearchRows, ShowsMoreRowsThanAreKeptByASecondReading) {
    std::string Bytes;
    for (std::size_t I = 0; I < MaxDetailRows + 2345; ++I) {
        const std::string Number = std::to_string(I);
        Bytes += Rec(std::to_string(I % 3), "2024-03-01", "S", Number);
        Bytes += '\n';
    }
    Write(Bytes);
    const TDateRange All{NoLowerBound, NoUpperBound};
    for (const std::size_t Limit : {std::size_t{0}, MaxDetailRows + 1, MaxDetailRows + 5000}) {
        const TFilter F{"", "", Limit};
        const TSearchAnswer Loaded = LoadedSearches(Path_, All, {F}).front();
        ASSERT_GT(Loaded.Rows.size(), MaxDetailRows);
        EXPECT_EQ(StreamedSearch(Path_, All, F), Loaded) << Limit;
    }
}

TEST_F(StreamedSearchRows, ShowsNothingWhenALaterLineIsBad) {
    std::string Bytes;
    for (std::size_t I = 0; I < 3 * Piece / 60; ++I)
        Bytes += Rec("5") + "\n";
    Write(Bytes + "bad\n");
    for (const std::size_t Limit : {std::size_t{0}, std::size_t{10}}) {
        bool Shown = false;
        TDetailResult Found;
        std::string ErrMsg;
        EXPECT_FALSE(SearchErrorsFile(Path_, {NoLowerBound, NoUpperBound}, "5", "", Limit, Found,
                                      ErrMsg,
                                      [&Shown](std::span<const TErrorRec>) { Shown = true; }));
        EXPECT_FALSE(Shown);
        EXPECT_EQ(ErrMsg.substr(ErrMsg.find("Line ")),
                  "Line " + std::to_string(3 * Piece / 60 + 1) + ": bad");
    }
}

// A record the pattern is too complex for ends the search with that record named, the first such
// one in file order even when a later piece holds another; nothing is shown. A bad line anywhere
// still fails the file as the loader does.
TEST_F(StreamedSearchRows, PatternTooComplexNamesTheFirstSuchRecord) {
    const std::string Complex = std::string(60, 'a') + "b";
    std::string Bytes;
    std::size_t First = 0;
    for (std::size_t I = 0; Bytes.size() < 3 * Piece; ++I) {
        const bool Hard = I == 7001 || Bytes.size() > 2 * Piece + 100;
        if (Hard && First == 0)
            First = I;
        Bytes += Rec("5", "2024-03-01", "S", Hard ? Complex : "aaaa") + "\n";
    }
    const std::string Pattern = "(a+)+$";
    for (const bool BadAtEnd : {false, true}) {
        Write(Bytes + (BadAtEnd ? "bad\n" : ""));
        TErrorList Errors;
        std::string LoadMsg;
        const bool Loaded = LoadErrorsFile(Path_, Errors, LoadMsg);
        ASSERT_EQ(Loaded, !BadAtEnd);
        bool Shown = false;
        TDetailResult Found;
        std::string ErrMsg;
        const bool Read = SearchErrorsFile(Path_, {NoLowerBound, NoUpperBound}, "",
                                           MatcherOf({"", Pattern, 10}), 10, Found, ErrMsg,
                                           [&Shown](std::span<const TErrorRec>) { Shown = true; });
        EXPECT_FALSE(Shown);
        ASSERT_EQ(Read, Loaded) << ErrMsg;
        if (!Loaded) {
            EXPECT_EQ(ErrMsg, LoadMsg);
            continue;
        }
        ASSERT_TRUE(Found.TooComplexAt);
        EXPECT_EQ(*Found.TooComplexAt, First);
        EXPECT_EQ(ErrMsg, PatternTooComplexText(Pattern, Errors, First));
    }
}

// A log being written: its last line may still lack its end, and is then not read yet, as the
// loader in its live mode leaves it out.
using StreamedLiveLog = StreamedSearchRows;

TEST_F(StreamedLiveLog, SummaryLeavesOutTheUnfinishedLastLine) {
    const std::string Whole = Rec("5") + "\n" + Rec("7", "2024-03-02") + "\r\n";
    for (const std::string& Unfinished : {std::string("C\t2024-03-0"), Rec("9", "2024-03-03")}) {
        Write(Whole + Unfinished);
        TErrorList Errors;
        std::string LoadMsg;
        ASSERT_TRUE(LoadErrorsFile(Path_, Errors, LoadMsg, {}, nullptr, TLoadMode::Live));
        TSummaryList Expected;
        std::int64_t Total = 0;
        std::string FirstDate;
        std::string LastDate;
        BuildSummary(Errors, NoLowerBound, NoUpperBound, Expected, Total, FirstDate, LastDate);

        TFileSummary Summary;
        std::string ErrMsg;
        ASSERT_TRUE(SummariseErrorsFile(Path_, NoLowerBound, NoUpperBound, Summary, ErrMsg, nullptr,
                                        TLoadMode::Live))
            << ErrMsg;
        EXPECT_EQ(RowsOf(Summary.Summary), RowsOf(Expected)) << Unfinished;
        EXPECT_EQ(Summary.Total, 2) << Unfinished;
        EXPECT_EQ(Summary.LastDate, "2024-03-02") << Unfinished;
    }
}

TEST(StreamedOpen, NamesAFileThatCannotBeOpened) {
    const std::string Missing = "/nonexistent/vok/ERRORS.txt";
    TFileSummary Summary;
    std::string ErrMsg;
    EXPECT_FALSE(SummariseErrorsFile(Missing, 0, 1, Summary, ErrMsg));
    EXPECT_EQ(ErrMsg, "Unable to open file: " + Missing);
    TDetailResult Found;
    EXPECT_FALSE(SearchErrorsFile(Missing, {0, 1}, "", "", 0, Found, ErrMsg, {}));
    EXPECT_EQ(ErrMsg, "Unable to open file: " + Missing);
}

} // namespace
} // namespace vok
