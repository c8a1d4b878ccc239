// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Splits a span of whole lines into lines and parses each one. Every reader of an ERRORS file
// (the loader, the streamed summary and search) cuts its bytes into such spans and hands them to
// a TLineSplitter, so the rules below exist once:
// - a line ends at LF, CR LF or a lone CR; a Ctrl-Z ends the file where it stands (line_ends.h,
//   by which the readers cut the spans); each line is scanned once for its end and its column
//   tabs together;
// - the last line needs no line end, and a line end at the very end adds no empty line;
// - a line is blank when nothing is left once the bytes <= 32 are cut from both ends; blank lines
//   are counted but not parsed;
// - every other line must parse (line_format.h), else the first bad line stops everything.

#include "day_number.h"
#include "error_record.h"
#include "line_format.h"
#include "line_scanner.h"
#include "load_messages.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace vok::detail {

// Records come in runs of the same date: the last date text read, and its day number.
class TDayCache {
public:
    std::int32_t Read(std::string_view DateText) noexcept {
        if (DateText.size() != 10)
            return DateTextToDayNumber(DateText);
        std::uint64_t Head;
        std::uint16_t Tail;
        std::memcpy(&Head, DateText.data(), 8);
        std::memcpy(&Tail, DateText.data() + 8, 2);
        if (!Valid_ || Head != Head_ || Tail != Tail_) {
            Day_ = DateTextToDayNumber(DateText);
            Head_ = Head;
            Tail_ = Tail;
            Valid_ = true;
        }
        return Day_;
    }

private:
    std::uint64_t Head_ = 0;
    std::uint16_t Tail_ = 0;
    bool Valid_ = false;
    std::int32_t Day_ = 0;
};

// What the lines of one or more spans came to.
struct TSplitOutcome {
    std::uint64_t Lines = 0;      // lines read, blank ones included
    std::uint64_t Records = 0;    // lines parsed into records
    bool EndsFile = false;        // a Ctrl-Z stood in a span: nothing after it counts
    bool Failed = false;          // a bad line; nothing after it counts
    bool Refused = false;         // the sink refused a record (a column too long to store)
    std::uint64_t FailedLine = 0; // its number, counted from the first line of the first span
    std::string FailedText;       // the bad line's first QuotedLineBytes at most, as read
    std::uint64_t FailedSize = 0; // the bad line's whole length

    bool Stopped() const noexcept { return EndsFile || Failed || Refused; }
};

// Each parsing thread has a splitter of its own, and they stand side by side in a vector: a
// splitter fills a cache line (or a pair the hardware fetches together) on its own, else the
// threads' writes to their tab offsets would keep taking the line from each other.
class alignas(128) TLineSplitter {
public:
    // Data[0, Size) starts at a line start and ends just after a line end or at the end of the
    // file. Sink.Record(Line, Rec) is called for each record (its views into Data) and returns
    // false to refuse it. Outcome gathers over the spans it is given; nothing is split once it
    // has stopped.
    // A sink that also has Span(Data, Size) is told of each span before its records: the records'
    // views lie in it, so the sink may look at the bytes around them.
    template <typename TSink>
    void Split(const char* Data, std::size_t Size, TSink& Sink, TSplitOutcome& Outcome) {
        if (Outcome.Stopped())
            return;
        if constexpr (requires { Sink.Span(Data, Size); })
            Sink.Span(Data, Size);
        std::size_t Start = 0;
        while (Start < Size) {
            std::size_t TabCount = 0;
            const std::size_t LineEnd = ScanLine(Data, Start, Size, Tabs_, TabCount);
            // A Ctrl-Z ends the file where it stands: what comes before it on its line is the
            // last line, and nothing at all when it starts a line.
            const bool EndOfFile = LineEnd < Size && Data[LineEnd] == '\x1a';
            if (EndOfFile) {
                Outcome.EndsFile = true;
                if (LineEnd == Start)
                    return;
            }
            if (!Line(std::string_view(Data + Start, LineEnd - Start), TabCount, Sink, Outcome))
                return;
            if (LineEnd == Size || EndOfFile)
                break;
            Start = LineEnd + 1;
            if (Data[LineEnd] == '\r' && Start < Size)
                Start += LineStartAfterCr(Data + Start);
        }
    }

private:
    // Text is one line; Tabs_ holds the offsets of its first TabCount tabs.
    template <typename TSink>
    bool Line(std::string_view Text, std::size_t TabCount, TSink& Sink, TSplitOutcome& Outcome) {
        ++Outcome.Lines;
        // A record's line starts with a byte above 32 nearly always, which settles it at once.
        const bool Blank = (Text.empty() || static_cast<unsigned char>(Text.front()) <= 32) &&
                           std::all_of(Text.begin(), Text.end(),
                                       [](char C) { return static_cast<unsigned char>(C) <= 32; });
        if (Blank)
            return true;
        // ParseColumns sets every field, so the record is reused rather than cleared per line.
        TErrorRec& Rec = Rec_;
        const auto ReadDay = [this](std::string_view DateText) { return Days_.Read(DateText); };
        if (TabCount < ColumnTabs || !ParseColumns(Text, Tabs_, Rec, ReadDay)) {
            Outcome.Failed = true;
            Outcome.FailedLine = Outcome.Lines;
            Outcome.FailedText.assign(Text.substr(0, QuotedLineBytes));
            Outcome.FailedSize = Text.size();
            return false;
        }
        if (!Sink.Record(Text, Rec)) {
            Outcome.Refused = true;
            Outcome.FailedLine = Outcome.Lines;
            return false;
        }
        ++Outcome.Records;
        return true;
    }

    TDayCache Days_;
    std::array<std::size_t, ColumnTabs> Tabs_{};
    TErrorRec Rec_;
};

} // namespace vok::detail
