#include "streamed_summary.h"

#include "code_groups.h"
#include "file_reader.h"
#include "file_stream.h"
#include "file_text.h"
#include "ranking.h"

#include <string_view>
#include <vector>

namespace vok {

namespace {

// What the records of one part of the file come to; views into the part's bytes.
struct TSummaryPart {
    std::int32_t FromDay = 0;
    std::int32_t ToDay = 0;
    detail::TCodeGroupIndex Index; // the part's groups of the period, by first occurrence
    std::vector<std::int64_t> Count;
    std::vector<std::int32_t> Code;
    std::vector<std::string_view> LastSource;
    std::vector<std::string_view> LastDescription;
    std::int64_t Total = 0;
    std::string_view FirstDate;
    std::string_view LastDate;

    void Clear() {
        Index.Reset();
        Count.clear();
        Code.clear();
        LastSource.clear();
        LastDescription.clear();
        Total = 0;
    }

    bool Record(std::string_view, const TErrorRec& Rec) {
        if (Rec.DayNumber < FromDay || Rec.DayNumber > ToDay)
            return true;
        if (Total++ == 0)
            FirstDate = Rec.DateText;
        LastDate = Rec.DateText;
        bool Added = false;
        const std::uint32_t G = Index.FindOrAddRecordCode(Rec.CodeText, Added);
        if (Added) {
            Count.push_back(0);
            Code.push_back(Rec.Code);
            LastSource.emplace_back();
            LastDescription.emplace_back();
        }
        ++Count[G];
        LastSource[G] = Rec.Source;
        LastDescription[G] = Rec.Description;
        return true;
    }
};

// The whole period so far: the parts joined in file order, texts copied.
struct TSummaryTally {
    detail::TCodeGroupIndex Index; // texts view Texts
    std::deque<std::string> Texts; // the first code text of each group, in group order
    std::vector<std::int64_t> Count;
    std::vector<std::int32_t> Code;
    std::vector<std::string> Source;
    std::vector<std::string> Description;
    std::int64_t Total = 0;
    std::string FirstDate;
    std::string LastDate;

    void Join(const TSummaryPart& Part) {
        for (std::uint32_t P = 0; P < Part.Index.size(); ++P) {
            bool Added = false;
            const std::uint32_t G = Index.FindOrAdd(Part.Index.Text(P), Added);
            if (Added) {
                Index.SetText(G, Texts.emplace_back(Part.Index.Text(P)));
                Count.push_back(0);
                Code.push_back(Part.Code[P]);
                Source.emplace_back();
                Description.emplace_back();
            }
            Count[G] += Part.Count[P];
            Source[G].assign(Part.LastSource[P]);
            Description[G].assign(Part.LastDescription[P]);
        }
        if (Part.Total > 0) {
            if (Total == 0)
                FirstDate.assign(Part.FirstDate);
            LastDate.assign(Part.LastDate);
            Total += Part.Total;
        }
    }
};

} // namespace

bool SummariseErrorsFile(const std::string& FileName, std::int32_t FromDay, std::int32_t ToDay,
                         TFileSummary& Result, std::string& ErrMsg, const std::atomic<bool>* Stop,
                         TLoadMode Mode, TOpenRefusal* Refusal) {
    Result = TFileSummary{};
    ErrMsg.clear();
    const std::unique_ptr<detail::TInputFile> File = detail::TInputFile::Open(
        FileName, Mode == TLoadMode::Live ? detail::TOpenMode::Live : detail::TOpenMode::Snapshot,
        Refusal);
    if (!File) {
        ErrMsg = "Unable to open file: " + FileName;
        return false;
    }
    const std::unique_ptr<detail::TFileText> Text =
        detail::TFileText::Of(*File, FileName, Mode == TLoadMode::Live, ErrMsg);
    if (!Text)
        return false;
    TSummaryTally Tally;
    const auto Begin = [&](TSummaryPart& Part) {
        Part.FromDay = FromDay;
        Part.ToDay = ToDay;
        Part.Clear();
    };
    const auto Commit = [&](TSummaryPart& Part) {
        Tally.Join(Part);
        return true;
    };
    if (detail::StreamErrors<TSummaryPart>(*Text, FileName, ErrMsg, Begin, Commit, Stop) !=
        detail::TStreamEnd::Read)
        return false;

    // The rows, ranked as BuildSummary ranks them: the groups stand in the order they first
    // occur in the period, which is the tally's own order.
    std::vector<std::int32_t> Counts(Tally.Count.size());
    for (std::size_t G = 0; G < Counts.size(); ++G)
        Counts[G] = static_cast<std::int32_t>(Tally.Count[G]);
    const std::vector<std::size_t> Ranked = RankByCount(Counts);
    auto Texts = std::make_shared<std::deque<std::string>>(std::move(Tally.Texts));
    Result.Summary.reserve(Ranked.size());
    for (const std::size_t G : Ranked) {
        const std::string& Source = Texts->emplace_back(std::move(Tally.Source[G]));
        const std::string& Description = Texts->emplace_back(std::move(Tally.Description[G]));
        Result.Summary.push_back({(*Texts)[G], Tally.Code[G], Source, Description, Counts[G]});
    }
    Result.Total = static_cast<std::int32_t>(Tally.Total);
    Result.FirstDate = std::move(Tally.FirstDate);
    Result.LastDate = std::move(Tally.LastDate);
    Result.Texts = std::move(Texts);
    return true;
}

} // namespace vok
