/*
 * Turns the bytes of an ERRORS file into records while they are still arriving. Feed is told how
 * many bytes of the builder's buffer are filled, looks for the next line end from LineStart_ on,
 * and hands each line to EndLine, which parses it and adds a record to the builder. The search
 * positions are kept between calls, so Available counts from the start of the buffer and must not
 * shrink. The end of the file or the first bad line sets Stopped_, after which Feed splits nothing
 * more.
 */
#include "line_splitter.h"

#include "day_number.h"
#include "line_scanner.h"
#include "loader.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace vok::detail {

namespace {

// The shortest record line: six tabs, a 9-byte date, a 1-byte code and "TRUE" twice, and at
// least one line-end byte unless it is the last line.
constexpr std::size_t ShortestRecordLine = 24;

// An upper bound: 25 bytes a line, plus one for a last line without a line end. 49 bytes can hold
// two records (25 + 24), and 49 / 25 + 1 gives 2.
std::size_t MaxRecordsIn(std::size_t FileSize) {
    return FileSize / (ShortestRecordLine + 1) + 1;
}

const char* const BadLineText = "Improperly formatted ERRORS file, or file corrupted!\r\nLine ";

} // namespace

TLineSplitter::TLineSplitter(TErrorList& Errors, TByteBlock Bytes, std::size_t FileSize,
                             const std::string& FileName)
    : Builder_(Errors, std::move(Bytes), MaxRecordsIn(FileSize)), FileName_(FileName) {
    Builder_.SetByteCount(0);
}

void TLineSplitter::Feed(std::size_t Available, bool AtEnd) {
    const char* const Data = Builder_.Bytes();
    // A Ctrl-Z ends the file where it stands.
    if (EndOfFile_ == NotFound && CtrlZSearchedTo_ < Available) {
        if (const void* Z =
                std::memchr(Data + CtrlZSearchedTo_, '\x1a', Available - CtrlZSearchedTo_))
            EndOfFile_ = static_cast<std::size_t>(static_cast<const char*>(Z) - Data);
        CtrlZSearchedTo_ = Available;
    }
    // NotFound has to compare above every real offset, here and in the Lf < Cr test below.
    const std::size_t End = std::min(Available, EndOfFile_);
    const bool Final = AtEnd || EndOfFile_ <= Available;

    while (!Stopped_) {
        const std::size_t Lf = NextOf('\n', NextLf_, LfSearchedTo_, End);
        const std::size_t Cr = NextOf('\r', NextCr_, CrSearchedTo_, End);
        if (Lf == NotFound && Cr == NotFound) {
            if (!Final)
                return;
            if (LineStart_ < End)
                EndLine(End); // the last line, with no line end
            Stopped_ = true;
            return;
        }
        if (Lf < Cr) {
            EndLine(Lf);
            LineStart_ = Lf + 1;
        } else if (Cr + 1 < End) {
            EndLine(Cr);
            // In "a\r\nb" the CR is at 1 and the next line starts at 3; without the LF it would
            // start at 2.
            LineStart_ = Data[Cr + 1] == '\n' ? Cr + 2 : Cr + 1;
        } else if (Final) {
            EndLine(Cr);
            LineStart_ = Cr + 1;
        } else {
            // The CR is the last byte so far. EndLine has not run, so the line is not counted
            // twice when the next Feed takes it up again.
            return; // whether a line feed follows is not known yet
        }
    }
}

// The first C at or after the line start, below End; NotFound when there is none yet.
std::size_t TLineSplitter::NextOf(char C, std::size_t& Next, std::size_t& SearchedTo,
                                  std::size_t End) {
    // A hit that is not yet passed is reused. Without this, a file with few CRs would be searched
    // far ahead again for every line.
    if (Next != NotFound && Next >= LineStart_)
        return Next;
    const std::size_t From = std::max(LineStart_, SearchedTo);
    if (From < End) {
        const char* const Data = Builder_.Bytes();
        if (const void* Hit = std::memchr(Data + From, C, End - From)) {
            Next = static_cast<std::size_t>(static_cast<const char*>(Hit) - Data);
            SearchedTo = Next;
            return Next;
        }
    }
    SearchedTo = std::max(SearchedTo, End);
    Next = NotFound;
    return NotFound;
}

void TLineSplitter::EndLine(std::size_t End) {
    // Counted before the blank test, so that the numbers in messages match the lines of the file.
    ++LineNumber_;
    const char* const Data = Builder_.Bytes();
    const std::string_view Line(Data + LineStart_, End - LineStart_);
    const bool Blank = std::all_of(Line.begin(), Line.end(),
                                   [](char C) { return static_cast<unsigned char>(C) <= 32; });
    if (Blank)
        return;
    TErrorRec Rec;
    const auto ReadDay = [this](std::string_view DateText) { return Days_.Read(DateText); };
    // The order matters: ParseColumns reads all six offsets, which Tabs_ holds only once
    // FindColumnTabs has returned true.
    if (!FindColumnTabs(Line, Tabs_) || !ParseColumns(Line, Tabs_, Rec, ReadDay)) {
        Fail(Line);
        return;
    }
    if (!Builder_.Add(LineStart_, Rec))
        throw TTooLargeError("Line " + std::to_string(LineNumber_) + " of file \"" + FileName_ +
                             "\" has a column of 4 GiB or more, which cannot be loaded.");
    ++Records_;
}

void TLineSplitter::Fail(std::string_view Line) {
    const std::string Number = std::to_string(LineNumber_);
    // The 2 is for the ": " between number and line.
    Failure_.reserve(std::strlen(BadLineText) + Number.size() + 2 + Line.size());
    Failure_.append(BadLineText).append(Number).append(": ").append(Line);
    Stopped_ = true;
}

std::int32_t TLineSplitter::TDayCache::Read(std::string_view DateText) noexcept {
    if (DateText.size() != 10)
        return DateTextToDayNumber(DateText);
    std::uint64_t Head;
    std::uint16_t Tail;
    std::memcpy(&Head, DateText.data(), 8);
    std::memcpy(&Tail, DateText.data() + 8, 2);
    // Ten bytes are compared as two integers. An invalid date is remembered like a valid one, and
    // Valid_ keeps the first date from matching fields not yet filled.
    if (!Valid_ || Head != Head_ || Tail != Tail_) {
        Day_ = DateTextToDayNumber(DateText);
        Head_ = Head;
        Tail_ = Tail;
        Valid_ = true;
    }
    return Day_;
}

} // namespace vok::detail
