// SPDX-License-Identifier: GPL-3.0-or-later
#include "list_append.h"

#include "line_splitter.h"
#include "list_builder.h"
#include "loader.h"

#include <cstring>
#include <new>
#include <string>
#include <string_view>

namespace vok {

namespace {

// Copies the text of one list's records into the spare room behind another list's bytes and parses
// it again there, so that the new records view the target's own block. Room is checked before
// anything is written, and the parsed part joins the list only once the parse has given as many
// records as were copied. A stopped parse or a lack of memory puts the byte count back.
struct TPartSink {
    const char* Bytes;
    TListPart& Part;
    bool Record(std::string_view Line, const TErrorRec& Rec) { return Part.Add(Bytes, Line, Rec); }
};

// The line of More's record at Index, without its line end: its description ends it.
std::string_view LineOf(const TErrorList& More, std::size_t Index) noexcept {
    const char* const Start = More.LineStartAt(Index);
    const std::string_view Description = More.DescriptionAt(Index);
    return {Start, static_cast<std::size_t>(Description.data() + Description.size() - Start)};
}

} // namespace

bool AppendErrorRecords(TErrorList& Errors, const TErrorList& More) {
    if (More.empty())
        return true;
    std::size_t Added = 0;
    // The 1 is for the LF written after each line: lines of 30 and 40 bytes add 72.
    for (std::size_t R = 0; R < More.size(); ++R)
        Added += LineOf(More, R).size() + 1;
    const std::size_t RecordsBefore = Errors.size();
    TErrorListBuilder Builder(Errors, TErrorListBuilder::TAppending{});
    const std::size_t Before = Builder.ByteCount();
    if (Before + Added > Builder.ByteCapacity())
        return false;
    Builder.SetByteCount(Before + Added);
    char* At = Builder.Bytes() + Before;
    for (std::size_t R = 0; R < More.size(); ++R) {
        const std::string_view Line = LineOf(More, R);
        std::memcpy(At, Line.data(), Line.size());
        At += Line.size();
        *At++ = '\n';
    }
    // The lines were records in More: they are again here, the same way.
    TListPart Part;
    // The sink gets the block's first byte, not the first new one, as places are counted from
    // there.
    TPartSink Sink{Builder.Bytes(), Part};
    detail::TLineSplitter Splitter;
    detail::TSplitOutcome Outcome;
    try {
        Splitter.Split(Builder.Bytes() + Before, Added, Sink, Outcome);
        // A blank line does not stop the splitter, so the records are counted too.
        if (Outcome.Stopped() || Outcome.Records != More.size()) {
            Builder.SetByteCount(Before);
            return false;
        }
        Builder.Append(Part);
    } catch (const std::bad_alloc&) {
        // Records go before the bytes they view.
        Builder.DropRecordsFrom(RecordsBefore);
        Builder.SetByteCount(Before);
        throw TNoMemoryError("Not enough memory to add " + std::to_string(More.size()) +
                             " records to the list.");
    }
    return true;
}

} // namespace vok
