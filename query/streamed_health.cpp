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

// One part's records of the period, counted in parallel: its codes by first occurrence, and
// what its records come to, for the tally to join when the part's turn comes.
struct TStreamedPart {
    std::int32_t FromDay = 0;
    std::int32_t ToDay = 0;
    detail::TCodeGroupIndex Index; // the part's codes, by first occurrence; views its bytes
    std::vector<std::int32_t> Code;
    THealthPart Tally;

    void Clear(const THealthOptions& Options) {
        Index.Reset();
        Code.clear();
        Tally.Reset(Options);
    }

    bool Record(std::string_view, const TErrorRec& Rec) {
        if (Rec.DayNumber < FromDay || Rec.DayNumber > ToDay)
            return true;
        bool Added = false;
        const std::uint32_t G = Index.FindOrAddRecordCode(Rec.CodeText, Added);
        if (Added) {
            Code.push_back(Rec.Code);
            Tally.AddCode();
        }
        Tally.Add(G, Rec.DayNumber, SecondOfDay(Rec.TimeText));
        return true;
    }

    void Parsed() { Tally.Close(); }
};

// The codes of the period so far, numbered as the tally numbers them.
struct THealthCodes {
    detail::TCodeGroupIndex Index; // texts view Texts
    std::deque<std::string> Texts;
    std::vector<std::uint32_t> OfPart; // the tally's code of each of a part's codes

    void Join(const TStreamedPart& Part, THealthTally& Tally) {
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
        Tally.Join(Part.Tally, OfPart);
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
    const auto Begin = [&](TStreamedPart& Part) {
        Part.FromDay = Period.Range.FromDay;
        Part.ToDay = Period.Range.ToDay;
        Part.Clear(Options);
    };
    const auto Commit = [&](TStreamedPart& Part) {
        Codes.Join(Part, Tally);
        return true;
    };
    if (detail::StreamErrors<TStreamedPart>(Text, FileName, ErrMsg, Begin, Commit, Stop) !=
        detail::TStreamEnd::Read)
        return false;
    Result = Tally.Finish(Period);
    return true;
}

} // namespace vok
