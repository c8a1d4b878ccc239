// SPDX-License-Identifier: GPL-3.0-or-later
#include "summary_tally.h"

#include <functional>
#include <utility>

namespace vok::detail {

namespace {

// A part's long line, handed over to the first kept text that lies in it. Its views are only
// compared and rebased, never read, once it has moved.
class TLongLine {
public:
    explicit TLongLine(TLineBuffer& Line) noexcept
        : Line_(Line), Begin_(Line.data()), End_(Line.data() + Line.size()),
          Long_(Line.size() > TLineBuffer::LongLineBytes) {}

    bool Holds(std::string_view Text) const noexcept {
        const std::less_equal<const char*> NotAfter;
        return Long_ && !Text.empty() && NotAfter(Begin_, Text.data()) &&
               NotAfter(Text.data() + Text.size(), End_);
    }

    // The owner of the line, and where Text (which it holds) lies in it now.
    std::pair<std::shared_ptr<const TLineBuffer>, std::string_view> Take(std::string_view Text) {
        if (!Owner_)
            Owner_ = std::make_shared<const TLineBuffer>(std::move(Line_));
        return {Owner_, {Owner_->data() + (Text.data() - Begin_), Text.size()}};
    }

private:
    TLineBuffer& Line_;
    const char* const Begin_;
    const char* const End_;
    const bool Long_;
    std::shared_ptr<const TLineBuffer> Owner_;
};

void Keep(TKeptText& Kept, std::string_view Text, TLongLine& Line) {
    if (Line.Holds(Text)) {
        auto [Owner, InLine] = Line.Take(Text);
        Kept.Share(std::move(Owner), InLine);
    } else {
        Kept.Copy(Text);
    }
}

} // namespace

void TSummaryPart::Clear() {
    Index.Reset();
    Count.clear();
    Code.clear();
    LastSource.clear();
    LastDescription.clear();
    Total = 0;
}

void TSummaryTally::Join(const TSummaryPart& Part, TLineBuffer& Straddle) {
    // The dates first: they may view the straddle, which a kept text below may take over.
    if (Part.Total > 0) {
        if (Total == 0)
            FirstDate.assign(Part.FirstDate);
        LastDate.assign(Part.LastDate);
        Total += Part.Total;
    }
    TLongLine Line(Straddle);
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
        Keep(Source[G], Part.LastSource[P], Line);
        Keep(Description[G], Part.LastDescription[P], Line);
    }
}

} // namespace vok::detail
