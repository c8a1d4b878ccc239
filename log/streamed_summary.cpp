// SPDX-License-Identifier: GPL-3.0-or-later
#include "streamed_summary.h"

#include "file_reader.h"
#include "file_stream.h"
#include "file_text.h"
#include "ranking.h"
#include "summary_tally.h"

#include <deque>
#include <string>
#include <vector>

namespace vok {

namespace {

// The part under a type of this file's own: the reading instantiated for it stays local, and the
// compiler then inlines a line's parsing into the loop over the lines (some 5% of the time).
struct TPart : detail::TSummaryPart {};

// What the rows view: the tally's texts, and the long lines some of them lie in.
struct TRowTexts {
    std::deque<std::string> Codes;
    std::vector<detail::TKeptText> Sources;
    std::vector<detail::TKeptText> Descriptions;
};

} // namespace

bool SummariseErrorsFile(const std::string& FileName, std::int32_t FromDay, std::int32_t ToDay,
                         TFileSummary& Result, std::string& ErrMsg, const std::atomic<bool>* Stop,
                         TLoadMode Mode, TOpenRefusal* Refusal) {
    Result = TFileSummary{};
    ErrMsg.clear();
    const detail::TOpenedText Opened =
        detail::OpenText(FileName, Mode == TLoadMode::Live, ErrMsg, Refusal);
    if (!Opened.Text)
        return false;
    detail::TFileText& Text = *Opened.Text;
    detail::TSummaryTally Tally;
    const auto Begin = [&](TPart& Part) {
        Part.FromDay = FromDay;
        Part.ToDay = ToDay;
        Part.Clear();
    };
    const auto Commit = [&](TPart& Part, detail::TLineBuffer& Straddle) {
        Tally.Join(Part, Straddle);
        return true;
    };
    if (detail::StreamErrors<TPart>(Text, FileName, ErrMsg, Begin, Commit, Stop) !=
        detail::TStreamEnd::Read)
        return false;

    Result = detail::SummaryOfTally(Tally);
    return true;
}

namespace detail {

TFileSummary SummaryOfTally(TSummaryTally& Tally) {
    // The rows, ranked as BuildSummary ranks them: the groups stand in the order they first
    // occur in the period, which is the tally's own order.
    const std::vector<std::size_t> Ranked = RankByCount(Tally.Count);
    auto Texts = std::make_shared<TRowTexts>(
        TRowTexts{std::move(Tally.Texts), std::move(Tally.Source), std::move(Tally.Description)});
    TFileSummary Result;
    Result.Summary.reserve(Ranked.size());
    for (const std::size_t G : Ranked)
        Result.Summary.push_back({Texts->Codes[G], Tally.Code[G], Texts->Sources[G].View(),
                                  Texts->Descriptions[G].View(), Tally.Count[G]});
    Result.Total = Tally.Total;
    Result.FirstDate = std::move(Tally.FirstDate);
    Result.LastDate = std::move(Tally.LastDate);
    Result.Texts = std::move(Texts);
    return Result;
}

} // namespace detail

} // namespace vok
