// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a streamed summary keeps while the file passes: per part of the file, views into the
// part's bytes; over the whole period, the parts joined in file order with their texts kept.

#include "code_groups.h"
#include "error_record.h"
#include "line_buffer.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vok::detail {

// What the records of one part of the file come to; views into the part's bytes.
struct TSummaryPart {
    std::int32_t FromDay = 0;
    std::int32_t ToDay = 0;
    TCodeGroupIndex Index; // the part's groups of the period, by first occurrence
    std::vector<std::int64_t> Count;
    std::vector<std::int32_t> Code;
    std::vector<std::string_view> LastSource;
    std::vector<std::string_view> LastDescription;
    std::int64_t Total = 0;
    std::string_view FirstDate;
    std::string_view LastDate;

    void Clear();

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

// A text the tally keeps: a copy of its own, or, when it lies in a line too long to copy, a view
// into that line, which it then shares in holding.
class TKeptText {
public:
    std::string_view View() const noexcept { return Line_ ? InLine_ : std::string_view(Own_); }

    void Copy(std::string_view Text) {
        Line_.reset();
        Own_.assign(Text);
    }
    void Share(std::shared_ptr<const TLineBuffer> Line, std::string_view InLine) noexcept {
        Line_ = std::move(Line);
        InLine_ = InLine;
        std::string().swap(Own_);
    }

private:
    std::string Own_;
    std::shared_ptr<const TLineBuffer> Line_; // set when the text lies in it
    std::string_view InLine_;
};

// The whole period so far: the parts joined in file order.
struct TSummaryTally {
    TCodeGroupIndex Index;         // texts view Texts
    std::deque<std::string> Texts; // the first code text of each group, in group order
    std::vector<std::int64_t> Count;
    std::vector<std::int32_t> Code;
    std::vector<TKeptText> Source;
    std::vector<TKeptText> Description;
    std::int64_t Total = 0;
    std::string FirstDate;
    std::string LastDate;

    // Straddle: the line of Part that straddled the pieces before it, which Part's views may lie
    // in. A long one is taken over, not copied, by the texts that lie in it (the line is held
    // once, and let go when no kept text lies in it any more); Straddle is then empty.
    void Join(const TSummaryPart& Part, TLineBuffer& Straddle);
};

} // namespace vok::detail
