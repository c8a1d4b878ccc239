// SPDX-License-Identifier: GPL-3.0-or-later
#include "follow.h"

#include "block_parse.h"
#include "file_reader.h"
#include "line_ends.h"
#include "line_splitter.h"
#include "list_builder.h"
#include "loader.h"
#include "ordered_work.h"
#include "text_encoding.h"

#include <algorithm>
#include <new>
#include <optional>

namespace vok {

namespace {

// The last FollowTailBytes bytes of Before followed by After.
std::string TailOf(const std::string& Before, std::string_view After) {
    if (After.size() >= FollowTailBytes)
        return std::string(After.substr(After.size() - FollowTailBytes));
    std::string Tail = Before;
    Tail.append(After);
    if (Tail.size() > FollowTailBytes)
        Tail.erase(0, Tail.size() - FollowTailBytes);
    return Tail;
}

struct TOneLineSink {
    const char* Bytes;
    TListPart& Part;
    bool Record(std::string_view Line, const TErrorRec& Rec) { return Part.Add(Bytes, Line, Rec); }
};

// Why File cannot be followed as its first bytes are written; empty when it can.
std::string UnfollowedEncoding(detail::TInputFile& File, const std::string& FileName) {
    char Probe[detail::EncodingProbeBytes];
    const std::size_t Seen = File.ReadAt(0, Probe, sizeof Probe);
    return detail::UnfollowedEncodingMessage(detail::DetectEncoding(std::string_view(Probe, Seen)),
                                             FileName);
}

// The bytes of a UTF-8 byte-order mark at Data, the first bytes of a file.
std::size_t Utf8MarkAt(const char* Data, std::size_t Size) noexcept {
    return detail::DetectEncoding(std::string_view(Data, std::min<std::size_t>(Size, 3))) ==
                   detail::TTextEncoding::Utf8Marked
               ? 3
               : 0;
}

bool SameBytesAt(detail::TInputFile& File, std::uint64_t Offset, const std::string& Expected) {
    std::string Found(Expected.size(), '\0');
    return File.ReadAt(Offset, Found.data(), Found.size()) == Found.size() && Found == Expected;
}

} // namespace

TFollowPosition FollowPositionOf(const TErrorList& Errors) {
    TFollowPosition Position;
    const TListOrigin& Origin = Errors.Origin();
    const std::string_view Bytes = Errors.Bytes();
    Position.Identity = Origin.Identity;
    Position.File = Origin.File;
    Position.Lines = Origin.Lines;
    Position.Ended = Origin.CtrlZ;
    if (Position.Ended) {
        Position.Offset = Origin.MarkBytes + Bytes.size();
        return Position;
    }
    // The list's lines are whole as loaded: a CR at the end of its bytes ended a line there (the
    // load took it so, at the end of a snapshot or as a live file's last line end), and an LF
    // written next belongs to it (AfterCr).
    const std::size_t End = detail::CompleteLinesEnd(Bytes.data(), 0, Bytes.size(), true);
    Position.Offset = Origin.MarkBytes + End;
    Position.AfterCr = End > 0 && Bytes[End - 1] == '\r';
    Position.Tail = TailOf({}, Bytes.substr(0, End));
    Position.Unfinished = Bytes.size() - End;
    if (Position.Unfinished > 0) {
        // The splitter counted the unfinished line as the file's last.
        Position.Lines -= Position.Lines > 0 ? 1 : 0;
        Position.UnfinishedRecord =
            !Errors.empty() && Errors.LineStartAt(Errors.size() - 1) >= Bytes.data() + End;
    }
    return Position;
}

TFollowPosition FollowPositionAfterReading(std::shared_ptr<detail::TInputFile> File,
                                           std::uint64_t Lines, bool CtrlZ) {
    TFollowPosition Position;
    Position.Identity = File->Identity();
    Position.Offset = File->Size();
    Position.Lines = Lines;
    Position.Ended = CtrlZ;
    if (!CtrlZ) {
        const auto Count =
            static_cast<std::size_t>(std::min<std::uint64_t>(Position.Offset, FollowTailBytes));
        Position.Tail.resize(Count);
        if (File->ReadAt(Position.Offset - Count, Position.Tail.data(), Count) != Count)
            throw TReadError("The file changed while it was read");
        Position.AfterCr = Count > 0 && Position.Tail.back() == '\r';
    }
    Position.File = std::move(File);
    return Position;
}

std::optional<TFollowPosition> FollowFromStart(const std::string& FileName) {
    std::unique_ptr<detail::TInputFile> File =
        detail::TInputFile::Open(FileName, detail::TOpenMode::Watch);
    if (!File)
        return std::nullopt;
    TFollowPosition Position;
    Position.Identity = File->Identity();
    Position.File = std::move(File);
    return Position;
}

bool NoFileUnder(const std::string& FileName) {
    return detail::TInputFile::Missing(FileName);
}

TFollowStep AppendErrorsFile(const std::string& FileName, TErrorList& Errors,
                             TFollowPosition& Position, std::size_t MaxBytes) {
    TFollowStep Step;
    if (Position.Ended) {
        Step.Status = TFollowStatus::Ended;
        Step.Message = "A Ctrl-Z ended file: " + FileName + "; nothing written after it is read";
        return Step;
    }
    const auto Gone = [&] {
        Step.Status = TFollowStatus::Vanished;
        Step.Message = UnableToOpenMessage(FileName);
        return Step;
    };
    // What stands under the name now tells whether the file followed is still the log; the file
    // followed itself is read through the handle the position keeps.
    std::unique_ptr<detail::TInputFile> Named =
        detail::TInputFile::Open(FileName, detail::TOpenMode::Watch);
    const bool NameHoldsAFile = Named != nullptr;
    const bool NameHoldsIt = NameHoldsAFile && Named->Identity() == Position.Identity;
    if (!Position.File) {
        if (!NameHoldsIt) {
            // Never opened, and no longer under the name: nothing more of it can be read.
            if (!NameHoldsAFile)
                return Gone();
            Step.Status = TFollowStatus::Replaced;
            return Step;
        }
        Position.File = std::move(Named);
    }
    detail::TInputFile& File = *Position.File;
    if (std::string Refusal = UnfollowedEncoding(File, FileName); !Refusal.empty()) {
        Step.Status = TFollowStatus::Unsupported;
        Step.Message = std::move(Refusal);
        return Step;
    }
    // Another file under the name: the writer has moved on to it, so what this one holds now is
    // all it will ever hold, its last line whole even without a line end. With no file under the
    // name the writer may still be between the rename and the new file, writing to this one.
    const bool Final = NameHoldsAFile && !NameHoldsIt;
    const bool Keeping = !Errors.empty();
    const std::uint64_t Unfinished = Keeping ? Position.Unfinished : 0;
    const std::uint64_t Size = File.SizeNow();
    if (Size < Position.Offset + Unfinished ||
        !SameBytesAt(File, Position.Offset - Position.Tail.size(), Position.Tail)) {
        Step.Status = TFollowStatus::Replaced;
        return Step;
    }
    if (Size == Position.Offset + Unfinished) {
        if (NameHoldsIt)
            return Step;
        if (!NameHoldsAFile)
            return Gone();
        Step.Status = TFollowStatus::Replaced;
        return Step;
    }

    const std::size_t RecordsBefore = Errors.size();
    const std::size_t BytesBefore = Errors.Bytes().size();
    const TListOrigin OriginBefore = Errors.Origin();
    std::optional<TErrorListBuilder> Builder;
    if (Keeping)
        Builder.emplace(Errors, TErrorListBuilder::TAppending{});
    // Where the file's byte at Position.Offset lies in the block.
    const std::size_t Base = Keeping ? BytesBefore - static_cast<std::size_t>(Unfinished) : 0;
    bool DroppedUnfinished = false;

    // Puts the list back as it was before this step.
    const auto Restore = [&] {
        if (!Keeping) {
            Errors.clear();
            return;
        }
        Builder->DropRecordsFrom(RecordsBefore - (DroppedUnfinished ? 1 : 0));
        if (DroppedUnfinished) {
            TListPart Part;
            TOneLineSink Sink{Builder->Bytes(), Part};
            detail::TLineSplitter Splitter;
            detail::TSplitOutcome Outcome;
            Splitter.Split(Builder->Bytes() + Base, static_cast<std::size_t>(Unfinished), Sink,
                           Outcome);
            Builder->Append(Part);
        }
        Builder->SetByteCount(BytesBefore);
        Builder->SetLines(OriginBefore.Lines, OriginBefore.CtrlZ);
    };

    try {
        const std::uint64_t Left = Size - Position.Offset - Unfinished;
        std::size_t Have = static_cast<std::size_t>(Unfinished); // bytes from Base on
        std::size_t Want = static_cast<std::size_t>(std::min<std::uint64_t>(Left, MaxBytes));
        std::size_t End = 0;
        // A list being followed takes the bytes straight into its block; a follower that keeps
        // nothing reads them into a block of their own, which its new list then takes.
        TByteBlock Fresh;
        for (;;) {
            const std::size_t Needed = Base + Have + Want;
            if (Keeping) {
                if (Needed > Builder->ByteCapacity()) {
                    Restore();
                    Step.Status = TFollowStatus::NoRoom;
                    return Step;
                }
                Builder->SetByteCount(Needed);
            } else {
                Fresh.resize(Needed);
            }
            char* const Block = Keeping ? Builder->Bytes() : Fresh.data();
            const std::size_t Got = File.ReadAt(Position.Offset + Have, Block + Base + Have, Want);
            // The new bytes, and the one before them: a CR there waited for the first of them.
            const std::size_t From = Base + Have - (Have > 0 ? 1 : 0);
            Have += Got;
            if (const std::size_t LineEnd =
                    detail::CompleteLinesEnd(Block, From, Base + Have, false);
                LineEnd > From) {
                End = LineEnd;
                break;
            }
            if (Got < Want || Have - Unfinished >= Left) {
                if (Final && Have > Unfinished) {
                    End = Base + Have;
                    break;
                }
                // Only the start of a line so far: it is read once its end is written.
                Restore();
                return NameHoldsAFile ? Step : Gone();
            }
            // One line longer than a step: read on until its end.
            Want = static_cast<std::size_t>(
                std::min<std::uint64_t>(Left - (Have - Unfinished), std::max(Want, MaxBytes)));
        }
        if (!Keeping)
            Builder.emplace(Errors, std::move(Fresh), detail::MaxRecordsIn(End));

        if (Position.UnfinishedRecord && Keeping) {
            Builder->DropRecordsFrom(RecordsBefore - 1);
            DroppedUnfinished = true;
        }
        const char* const Block = Builder->Bytes();
        // A file followed from its first byte may start with a UTF-8 byte-order mark.
        const std::size_t ParseFrom =
            Base +
            (Position.AfterCr && Unfinished == 0 ? detail::LineStartAfterCr(Block + Base) : 0) +
            (Position.Offset == 0 && Unfinished == 0 ? Utf8MarkAt(Block + Base, End - Base) : 0);
        std::string ErrMsg;
        const detail::TWaitForBytes All = [End](std::size_t) { return std::pair{End, true}; };
        Builder->SetByteCount(End);
        const detail::TBlockSpan Span{ParseFrom, Position.Lines, true};
        if (!detail::ParseBlock(*Builder, End, All, detail::WorkThreads(), FileName, ErrMsg, {},
                                nullptr, Span)) {
            Restore();
            Step.Status = TFollowStatus::BadLine;
            Step.Message = std::move(ErrMsg);
            return Step;
        }
        // After a Ctrl-Z, or once the name holds another file or none, the next step has news.
        const bool CtrlZ = Errors.Origin().CtrlZ;
        Step.More = CtrlZ || !NameHoldsIt || Have - Unfinished < Left;
        const std::string_view Read(Builder->Bytes() + Base, End - Base);
        Position.Tail = TailOf(Position.Tail, Read);
        Position.Offset += Read.size();
        Position.Lines = Errors.Origin().Lines;
        Position.AfterCr = Read.back() == '\r';
        Position.Ended = CtrlZ;
        Position.Unfinished = 0;
        Position.UnfinishedRecord = false;
        if (!Keeping) {
            TListOrigin Origin = Errors.Origin();
            Origin.Identity = Position.Identity;
            Errors.SetOrigin(Origin);
        }
        Step.Status = TFollowStatus::Appended;
        Step.NewRecords = Errors.size() > RecordsBefore ? Errors.size() - RecordsBefore : 0;
        return Step;
    } catch (const std::bad_alloc&) {
        Restore();
        throw TNoMemoryError("Not enough memory to follow file \"" + FileName + "\" (" +
                             std::to_string(Size) + " bytes).");
    } catch (...) {
        Restore();
        throw;
    }
}

} // namespace vok
