// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading an ERRORS file once, in constant memory, with its lines parsed on every core: the
// command line's way to answer without loading the file. The file passes through a ring of a few
// buffers; each piece read is cut after its last line start, the line that straddles two pieces
// is put together on its own, and the parts so made are parsed in parallel and taken in file
// order. The lines are split and parsed by the loader's own TLineSplitter, so every rule and
// message is the loader's.

#include "block_parse.h"
#include "line_buffer.h"
#include "line_ends.h"
#include "line_splitter.h"
#include "loader.h"
#include "ordered_work.h"
#include "piece_reader.h"

#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace vok::detail {

// The buffers a file passes through: pieces of PieceBytes, a few more of them than parts in work.
// A line longer than a piece is held once more, whole, on its own.
inline constexpr std::size_t PieceBytes = std::size_t{1} << 20;

// One part: the line that straddled the pieces before it (whole lines, owned), then whole lines
// of one piece.
struct TStreamPart {
    TLineBuffer Straddle;
    const char* Body = nullptr;
    std::size_t BodySize = 0;
    std::size_t Buffer = NoBuffer;
    static constexpr std::size_t NoBuffer = static_cast<std::size_t>(-1);
};

// What a reading that went to its end counted: for following the file on from there.
struct TStreamCounts {
    std::uint64_t Lines = 0;   // lines read, blank ones included
    std::uint64_t Records = 0; // records among them
    bool CtrlZ = false;        // a Ctrl-Z ended the file
};

enum class TStreamEnd {
    Read,     // every line read and parsed; at least one record
    Failed,   // ErrMsg holds the loader's message
    Declined, // Commit wanted no more
};

// Streams Source (named FileName in messages) through parts of type TPart, which hold what one
// part's records come to:
//   Begin(Part)        readies a part object (reused from part to part) for new lines;
//   Part.Record(Line, Rec)  takes one record, in parallel with other parts; its views live until
//                      the part is committed;
//   Part.Parsed()      when the part has it: after the part's last record, still in parallel;
//   Commit(Part)       takes the parts in file order, one at a time; false when no more is wanted.
//   Commit(Part, Straddle)  the same, given also the line that straddled the pieces before the
//                      part (or an empty one), which it may take over to keep views into it.
// Throws TReadError for a read error, TLoadCancelled when Stop is set. Counts, when given, gets
// what a reading to the end (TStreamEnd::Read) counted.
template <typename TPart, typename TBegin, typename TCommit>
TStreamEnd StreamErrors(TByteSource& Source, const std::string& FileName, std::string& ErrMsg,
                        TBegin&& Begin, TCommit&& Commit, const std::atomic<bool>* Stop = nullptr,
                        TStreamCounts* Counts = nullptr) {
    ErrMsg.clear();
    const std::size_t Threads = WorkThreads();
    // A part in work per thread and two waiting: the reader fills every free buffer ahead of the
    // parsing, so each buffer more is memory taken, not speed gained.
    const std::size_t Ahead = Threads + 2;
    TPieceReader Reader(Source, PieceBytes, Ahead + 2, Stop);
    std::vector<TLineSplitter> Splitters(Threads);
    // The start of the line that the last piece cut; no line is longer than the file.
    TLineBuffer Tail(Source.Size());
    bool Finished = false;
    std::uint64_t LinesBefore = 0;
    std::uint64_t Records = 0;
    bool CtrlZ = false;
    bool Declined = false;

    struct TResult {
        TPart Part;
        TSplitOutcome Outcome;
    };
    const auto Next = [&]() -> std::optional<TStreamPart> {
        for (;;) {
            if (Stop && Stop->load(std::memory_order_relaxed))
                throw TLoadCancelled();
            std::optional<TPieceReader::TPiece> Piece;
            if (!Finished)
                Piece = Reader.Next();
            if (!Piece) {
                Finished = true;
                if (Tail.empty())
                    return std::nullopt;
                TStreamPart Last;
                Last.Straddle = std::move(Tail);
                return Last;
            }
            const char* const Data = Piece->Data;
            const std::size_t Size = Piece->Size;
            TStreamPart Part;
            std::size_t BodyBegin = 0;
            if (!Tail.empty()) {
                // Where the straddling line ends in this piece. A tail holds no line end but,
                // as its last byte, a CR that waited for the byte after it.
                const std::size_t Head = Tail.back() == '\r' ? LineStartAfterCr(Data)
                                                             : NextLineStart(Data, 0, Size, false);
                if (Head == NotFound) {
                    // A line longer than a piece: its buffer grows for it alone.
                    Tail.Append(Data, Size);
                    Reader.Release(Piece->Buffer);
                    continue;
                }
                Part.Straddle = std::move(Tail);
                Part.Straddle.Append(Data, Head);
                BodyBegin = Head;
            }
            const std::size_t Cut = CompleteLinesEnd(Data, BodyBegin, Size, false);
            // Tail is empty here: what it held went into this part's straddle.
            Tail.Append(Data + Cut, Size - Cut);
            Part.Body = Data + BodyBegin;
            Part.BodySize = Cut - BodyBegin;
            Part.Buffer = Piece->Buffer;
            return Part;
        }
    };
    const auto Parse = [&](TStreamPart& Item, TResult& Result, std::size_t Thread) {
        Result.Outcome = TSplitOutcome{};
        Begin(Result.Part);
        TLineSplitter& Splitter = Splitters[Thread];
        if (!Item.Straddle.empty())
            Splitter.Split(Item.Straddle.data(), Item.Straddle.size(), Result.Part, Result.Outcome);
        if (Item.BodySize > 0)
            Splitter.Split(Item.Body, Item.BodySize, Result.Part, Result.Outcome);
        if constexpr (requires { Result.Part.Parsed(); })
            Result.Part.Parsed();
    };
    const auto Commit_ = [&](TStreamPart& Item, TResult& Result) {
        const TSplitOutcome& Outcome = Result.Outcome;
        bool More = !Outcome.Stopped();
        if (Outcome.Failed) {
            ErrMsg = BadLineMessage(LinesBefore + Outcome.FailedLine, Outcome.FailedText,
                                    Outcome.FailedSize);
        } else {
            bool Wanted = false;
            if constexpr (std::is_invocable_v<TCommit&, TPart&, TLineBuffer&>)
                Wanted = Commit(Result.Part, Item.Straddle);
            else
                Wanted = Commit(Result.Part);
            if (!Wanted) {
                Declined = true;
                More = false;
            }
            Records += Outcome.Records;
            LinesBefore += Outcome.Lines;
            CtrlZ = CtrlZ || Outcome.EndsFile;
        }
        // A long line is let go at once rather than when its slot is next used.
        Item.Straddle.Release();
        if (Item.Buffer != TStreamPart::NoBuffer) {
            Reader.Release(Item.Buffer);
            Item.Buffer = TStreamPart::NoBuffer;
        }
        return More;
    };
    RunInOrder<TStreamPart, TResult>(Threads, Ahead, Next, Parse, Commit_, [] {});
    if (!ErrMsg.empty())
        return TStreamEnd::Failed;
    if (Declined)
        return TStreamEnd::Declined;
    if (Records == 0) {
        ErrMsg = NoRecordsMessage(FileName);
        return TStreamEnd::Failed;
    }
    if (Counts)
        *Counts = {LinesBefore, Records, CtrlZ};
    return TStreamEnd::Read;
}

} // namespace vok::detail
