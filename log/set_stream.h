// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Several ERRORS files streamed as StreamErrors streams one, through one pipeline: the pieces of
// every file pass through one ring of buffers and are parsed on every core, so a folder of many
// small logs is read as fast as one large one, and each file is still read by the loader's rules
// (its own line numbers, its own bad line, its own "no record").

#include "file_stream.h"
#include "files_reader.h"

#include <algorithm>
#include <deque>

namespace vok::detail {

// How the reading of one file ended.
struct TFileOutcome {
    enum class TKind {
        Read,      // every line parsed, at least one record
        BadLine,   // ErrMsg holds the loader's message, with the line's number in the file
        NoRecords, // no record in the file
        Failed,    // not opened (ErrMsg) or not read (Error)
    };
    TKind Kind = TKind::Read;
    std::string ErrMsg;
    std::exception_ptr Error;
    // Of a file Read: its lines, blank ones included, and whether a Ctrl-Z ended them (what
    // following the file from where its reading stopped needs).
    std::uint64_t Lines = 0;
    bool CtrlZ = false;
};

// Streams files 0 .. Files-1 in order (Open opens each, on the reading thread) through parts of
// type TPart, as StreamErrors does for one file:
//   Begin(Part)          readies a part object for new lines;
//   Part.Record(Line, Rec)  takes one record, in parallel with other parts;
//   Part.Parsed()        when the part has it: after the part's last record, still in parallel;
//   Commit(Part, File)   takes the parts in order, one at a time: the parts of file 0, then of
//                        file 1, and so on; a file's parts after a bad line are not committed;
//   End(File, Outcome)   once a file's parts are committed: how its reading ended; false when
//                        no more is wanted.
// Throws TLoadCancelled when Stop is set.
template <typename TPart, typename TBegin, typename TCommit, typename TEnd>
void StreamErrorFiles(std::size_t Files, const TFilesReader::TOpen& Open, TBegin&& Begin,
                      TCommit&& Commit, TEnd&& End, const std::atomic<bool>* Stop = nullptr) {
    const std::size_t Threads = WorkThreads();
    const std::size_t Ahead = Threads + 2;
    // One reading thread copies out of the page cache as fast as the parsing goes; more read the
    // next files while one is parsed, so that opening a file and its last, short piece cost the
    // pipeline nothing, and several gzip files are inflated at once.
    const std::size_t Readers = std::max<std::size_t>(1, Threads / 4);
    TFilesReader Reader(Files, Open, PieceBytes, Ahead + 2, Stop, Readers);
    std::vector<TLineSplitter> Splitters(Threads);

    enum class TKind { Lines, Ended, Failed };
    struct TItem {
        TKind Kind = TKind::Lines;
        std::size_t File = 0;
        TStreamPart Part;
        std::string ErrMsg;
        std::exception_ptr Error;
    };
    struct TResult {
        TPart Part;
        TSplitOutcome Outcome;
    };

    // The hand-out's side: the line the last piece of the current file cut.
    std::deque<TItem> Pending;
    std::size_t TailFile = static_cast<std::size_t>(-1);
    TLineBuffer Tail;
    bool TailClosed = false; // a Ctrl-Z ended the current file
    bool ReaderDone = false;

    const auto Next = [&]() -> std::optional<TItem> {
        for (;;) {
            if (!Pending.empty()) {
                TItem Item = std::move(Pending.front());
                Pending.pop_front();
                return Item;
            }
            if (Stop && Stop->load(std::memory_order_relaxed))
                throw TLoadCancelled();
            if (ReaderDone)
                return std::nullopt;
            std::optional<TFilesReader::TPiece> Piece = Reader.Next();
            if (!Piece) {
                ReaderDone = true;
                continue;
            }
            if (Piece->Kind != TFilesReader::TPiece::TKind::Bytes) {
                const bool Ended = Piece->Kind == TFilesReader::TPiece::TKind::End;
                if (Ended && TailFile == Piece->File && !Tail.empty()) {
                    TItem Last;
                    Last.File = Piece->File;
                    Last.Part.Straddle = std::move(Tail);
                    Pending.push_back(std::move(Last));
                }
                Tail = TLineBuffer();
                TailFile = static_cast<std::size_t>(-1);
                TItem Closing;
                Closing.Kind = Ended ? TKind::Ended : TKind::Failed;
                Closing.File = Piece->File;
                Closing.ErrMsg = std::move(Piece->ErrMsg);
                Closing.Error = Piece->Error;
                Pending.push_back(std::move(Closing));
                continue;
            }
            if (Piece->File != TailFile) {
                TailFile = Piece->File;
                Tail = TLineBuffer(Piece->FileSize);
                TailClosed = false;
            }
            if (TailClosed) {
                Reader.Release(Piece->Buffer);
                continue;
            }
            const char* const Data = Piece->Data;
            const std::size_t Size = Piece->Size;
            TItem Item;
            Item.File = Piece->File;
            std::size_t BodyBegin = 0;
            if (!Tail.empty()) {
                const std::size_t Head = Tail.back() == '\r' ? LineStartAfterCr(Data)
                                                             : NextLineStart(Data, 0, Size, false);
                if (Head == NotFound) {
                    if (const void* Z = std::memchr(Data, '\x1a', Size)) {
                        Tail.Append(
                            Data, static_cast<std::size_t>(static_cast<const char*>(Z) - Data + 1));
                        TailClosed = true;
                        Reader.Abandon(Piece->File);
                    } else {
                        Tail.Append(Data, Size);
                    }
                    Reader.Release(Piece->Buffer);
                    continue;
                }
                Item.Part.Straddle = std::move(Tail);
                Item.Part.Straddle.Append(Data, Head);
                BodyBegin = Head;
                Tail = TLineBuffer(Piece->FileSize);
            }
            const std::size_t Cut = CompleteLinesEnd(Data, BodyBegin, Size, false);
            Tail.Append(Data + Cut, Size - Cut);
            Item.Part.Body = Data + BodyBegin;
            Item.Part.BodySize = Cut - BodyBegin;
            Item.Part.Buffer = Piece->Buffer;
            return Item;
        }
    };
    const auto Parse = [&](TItem& Item, TResult& Result, std::size_t Thread) {
        Result.Outcome = TSplitOutcome{};
        if (Item.Kind != TKind::Lines)
            return;
        Begin(Result.Part);
        TLineSplitter& Splitter = Splitters[Thread];
        if (!Item.Part.Straddle.empty())
            Splitter.Split(Item.Part.Straddle.data(), Item.Part.Straddle.size(), Result.Part,
                           Result.Outcome);
        if (Item.Part.BodySize > 0)
            Splitter.Split(Item.Part.Body, Item.Part.BodySize, Result.Part, Result.Outcome);
        if constexpr (requires { Result.Part.Parsed(); })
            Result.Part.Parsed();
    };

    // The commit's side: the file whose parts come now.
    std::size_t CommitFile = static_cast<std::size_t>(-1);
    std::uint64_t LinesBefore = 0;
    std::uint64_t Records = 0;
    bool Closed = false; // a bad line or a Ctrl-Z: the file's later parts are not taken
    bool CtrlZ = false;
    std::string BadLine;
    const auto Commit_ = [&](TItem& Item, TResult& Result) {
        if (Item.File != CommitFile) {
            CommitFile = Item.File;
            LinesBefore = Records = 0;
            Closed = CtrlZ = false;
            BadLine.clear();
        }
        bool More = true;
        switch (Item.Kind) {
        case TKind::Lines:
            if (!Closed) {
                const TSplitOutcome& Outcome = Result.Outcome;
                if (Outcome.Failed) {
                    BadLine = BadLineMessage(LinesBefore + Outcome.FailedLine, Outcome.FailedText,
                                             Outcome.FailedSize);
                    Closed = true;
                    Reader.Abandon(Item.File);
                } else {
                    Commit(Result.Part, Item.File);
                    Records += Outcome.Records;
                    LinesBefore += Outcome.Lines;
                    if (Outcome.Stopped()) {
                        Closed = true;
                        CtrlZ = Outcome.EndsFile;
                        Reader.Abandon(Item.File);
                    }
                }
            }
            break;
        case TKind::Ended:
        case TKind::Failed: {
            TFileOutcome Outcome;
            if (!BadLine.empty()) {
                Outcome.Kind = TFileOutcome::TKind::BadLine;
                Outcome.ErrMsg = std::move(BadLine);
            } else if (Item.Kind == TKind::Failed) {
                Outcome.Kind = TFileOutcome::TKind::Failed;
                Outcome.ErrMsg = std::move(Item.ErrMsg);
                Outcome.Error = Item.Error;
            } else if (Records == 0) {
                Outcome.Kind = TFileOutcome::TKind::NoRecords;
            }
            Outcome.Lines = LinesBefore;
            Outcome.CtrlZ = CtrlZ;
            More = End(Item.File, std::move(Outcome));
            CommitFile = static_cast<std::size_t>(-1);
            break;
        }
        }
        Item.Part.Straddle.Release();
        if (Item.Part.Buffer != TStreamPart::NoBuffer) {
            Reader.Release(Item.Part.Buffer);
            Item.Part.Buffer = TStreamPart::NoBuffer;
        }
        return More;
    };
    RunInOrder<TItem, TResult>(Threads, Ahead, Next, Parse, Commit_, [] {});
}

} // namespace vok::detail
