// SPDX-License-Identifier: GPL-3.0-or-later
#include "streamed_health.h"

#include "log/code_groups.h"
#include "log/file_reader.h"
#include "log/file_stream.h"
#include "log/file_text.h"

#include <deque>
#include <string_view>
#include <vector>

namespace vok {

namespace {

// One part's records of the period, parsed in parallel: the code and time of each in file order,
// and each code's times on their own, for the tally to take when the part's turn comes.
struct THealthPart {
    std::int32_t FromDay = 0;
    std::int32_t ToDay = 0;
    detail::TCodeGroupIndex Index; // the part's codes, by first occurrence; views its bytes
    std::vector<std::int32_t> Code;
    struct TTimed {
        std::uint32_t Group;
        std::int32_t Day;
        std::int32_t Second;
    };
    std::vector<TTimed> Records;
    std::vector<std::vector<std::int64_t>> TimesOf; // by the part's code; kept from part to part

    void Clear() {
        for (std::size_t G = 0; G < Index.size() && G < TimesOf.size(); ++G)
            TimesOf[G].clear();
        Index.Reset();
        Code.clear();
        Records.clear();
    }

    bool Record(std::string_view, const TErrorRec& Rec) {
        if (Rec.DayNumber < FromDay || Rec.DayNumber > ToDay)
            return true;
        bool Added = false;
        const std::uint32_t G = Index.FindOrAddRecordCode(Rec.CodeText, Added);
        if (Added) {
            Code.push_back(Rec.Code);
            if (TimesOf.size() < Code.size())
                TimesOf.emplace_back();
        }
        const std::int32_t Second = SecondOfDay(Rec.TimeText);
        Records.push_back({G, Rec.DayNumber, Second});
        if (Second >= 0)
            TimesOf[G].push_back(std::int64_t{Rec.DayNumber} * SecondsPerDay + Second);
        return true;
    }
};

// The codes of the period so far, numbered as the tally numbers them.
struct THealthCodes {
    detail::TCodeGroupIndex Index; // texts view Texts
    std::deque<std::string> Texts;
    std::vector<std::uint32_t> OfPart; // the tally's code of each of a part's codes

    void Join(const THealthPart& Part, THealthTally& Tally) {
        OfPart.resize(Part.Index.size());
        for (std::uint32_t P = 0; P < Part.Index.size(); ++P) {
            bool Added = false;
            const std::uint32_t G = Index.FindOrAdd(Part.Index.Text(P), Added);
            if (Added) {
                Index.SetText(G, Texts.emplace_back(Part.Index.Text(P)));
                Tally.AddCode(Part.Index.Text(P), Part.Code[P]);
            }
            OfPart[P] = G;
        }
        for (const THealthPart::TTimed& R : Part.Records)
            Tally.Count(OfPart[R.Group], R.Day, R.Second);
        for (std::uint32_t P = 0; P < Part.Index.size(); ++P)
            Tally.Follow(OfPart[P], Part.TimesOf[P]);
    }
};

} // namespace

bool HealthOfErrorsFile(const std::string& FileName, const TTrendPeriod& Period,
                        const THealthOptions& Options, THealth& Result, std::string& ErrMsg,
                        const std::atomic<bool>* Stop, TLoadMode Mode) {
    Result = THealth{};
    ErrMsg.clear();
    const detail::TOpenedText Opened = detail::OpenText(FileName, Mode == TLoadMode::Live, ErrMsg);
    if (!Opened.Text)
        return false;
    detail::TFileText& Text = *Opened.Text;
    THealthTally Tally(Options);
    THealthCodes Codes;
    const auto Begin = [&](THealthPart& Part) {
        Part.FromDay = Period.Range.FromDay;
        Part.ToDay = Period.Range.ToDay;
        Part.Clear();
    };
    const auto Commit = [&](THealthPart& Part) {
        Codes.Join(Part, Tally);
        return true;
    };
    if (detail::StreamErrors<THealthPart>(Text, FileName, ErrMsg, Begin, Commit, Stop) !=
        detail::TStreamEnd::Read)
        return false;
    Result = Tally.Finish(Period);
    return true;
}

} // namespace vok
