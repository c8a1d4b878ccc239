// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader.h"

#include "block_parse.h"
#include "file_reader.h"
#include "file_text.h"
#include "line_splitter.h"
#include "ordered_work.h"
#include "piece_reader.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <utility>
#include <vector>

namespace vok {

namespace detail {

std::size_t MaxRecordsIn(std::size_t Size) noexcept {
    // The shortest record line: six tabs, a 9-byte date, a 1-byte code and "TRUE" twice, and at
    // least one line-end byte unless it is the last line.
    constexpr std::size_t ShortestRecordLine = 24;
    return Size / (ShortestRecordLine + 1) + 1;
}

namespace {

// A part's bytes are about this many: large enough that a part costs nothing to hand out and
// join, small enough to share the work evenly and keep every core busy to the end.
constexpr std::size_t PartBytes = std::size_t{2} << 20;
constexpr std::uint64_t ProgressStep = std::uint64_t{8} << 20;

struct TPartItem {
    std::size_t Begin = 0;
    std::size_t End = 0;
};

struct TPartResult {
    TListPart Part;
    TSplitOutcome Outcome;
};

struct TPartSink {
    const char* Bytes;
    TListPart& Part;
    bool Record(std::string_view Line, const TErrorRec& Rec) { return Part.Add(Bytes, Line, Rec); }
};

bool StopAsked(const std::atomic<bool>* Stop) noexcept {
    return Stop && Stop->load(std::memory_order_relaxed);
}

} // namespace

bool ParseBlock(TErrorListBuilder& Builder, std::size_t FileSize, const TWaitForBytes& Wait,
                std::size_t Threads, const std::string& FileName, std::string& ErrMsg,
                const TLoadProgress& Progress, const std::atomic<bool>* Stop,
                const TBlockSpan& Span) {
    const char* const Data = Builder.Bytes();
    std::size_t Available = Span.From;
    bool AtEnd = false;
    std::size_t NextBegin = Span.From;
    std::atomic<std::size_t> ReadSoFar{0};
    std::atomic<std::size_t> Records{0};
    std::uint64_t LinesBefore = Span.LinesBefore;
    std::uint64_t RefusedLine = 0;
    bool CtrlZ = false;
    std::vector<TLineSplitter> Splitters(Threads);

    const auto Next = [&]() -> std::optional<TPartItem> {
        if (StopAsked(Stop))
            throw TLoadCancelled();
        if (NextBegin >= Available && AtEnd)
            return std::nullopt;
        for (;;) {
            const std::size_t Cut = std::min(NextBegin + PartBytes, Available);
            const std::size_t End = NextLineStart(Data, Cut, Available, AtEnd);
            if (End != NotFound && (End > NextBegin || AtEnd)) {
                if (End == NextBegin)
                    return std::nullopt;
                const TPartItem Item{NextBegin, End};
                NextBegin = End;
                return Item;
            }
            std::tie(Available, AtEnd) = Wait(Available);
            ReadSoFar = Available;
            if (StopAsked(Stop))
                throw TLoadCancelled();
        }
    };
    const auto Parse = [&](TPartItem& Item, TPartResult& Result, std::size_t Thread) {
        Result.Part.Clear();
        Result.Outcome = TSplitOutcome{};
        TPartSink Sink{Data, Result.Part};
        Splitters[Thread].Split(Data + Item.Begin, Item.End - Item.Begin, Sink, Result.Outcome);
    };
    const auto Commit = [&](TPartItem&, TPartResult& Result) {
        const TSplitOutcome& Outcome = Result.Outcome;
        if (Outcome.Failed) {
            ErrMsg = BadLineMessage(LinesBefore + Outcome.FailedLine, Outcome.FailedText,
                                    Outcome.FailedSize);
            return false;
        }
        if (Outcome.Refused) {
            RefusedLine = LinesBefore + Outcome.FailedLine;
            return false;
        }
        Builder.Append(Result.Part);
        Records = Builder.RecordCount();
        LinesBefore += Outcome.Lines;
        CtrlZ = Outcome.EndsFile;
        return !Outcome.EndsFile;
    };
    std::uint64_t NextReport = ProgressStep;
    const auto Between = [&] {
        const std::size_t Read = ReadSoFar;
        if (Progress && Read >= NextReport) {
            Progress(Read, FileSize, Records);
            NextReport = Read + ProgressStep;
        }
    };
    // A file of one part has no one to share it with.
    const std::size_t Used = FileSize - Span.From > PartBytes ? Threads : 1;
    RunInOrder<TPartItem, TPartResult>(Used, 2 * Used + 2, Next, Parse, Commit, Between);

    if (RefusedLine != 0)
        throw TTooLargeError("Line " + std::to_string(RefusedLine) + " of file \"" + FileName +
                             "\" has a column of 4 GiB or more, which cannot be loaded.");
    if (Progress)
        Progress(ReadSoFar, FileSize, Records);
    if (!ErrMsg.empty())
        return false;
    Builder.SetByteCount(Available);
    Builder.SetLines(LinesBefore, CtrlZ);
    if (Span.Appending)
        return true;
    if (Builder.RecordCount() == 0) {
        ErrMsg = NoRecordsMessage(FileName);
        return false;
    }
    Builder.Finish();
    return true;
}

} // namespace detail

namespace {

// Address space left after a loaded file's bytes for what a writer appends while it is followed.
constexpr std::size_t FollowRoom = std::size_t{1} << 30;

std::string NoMemoryText(const std::string& FileName, std::uint64_t Size) {
    return "Not enough memory to load file \"" + FileName + "\" (" + std::to_string(Size) +
           " bytes).";
}

TByteBlock AllocateBlock(std::uint64_t Size, const std::string& FileName) {
    if (Size > std::numeric_limits<std::size_t>::max() / 2)
        throw TTooLargeError("File \"" + FileName + "\" is too large to load (" +
                             std::to_string(Size) + " bytes).");
    // Address space (not memory) beyond the file, for what a writer appends while the list
    // follows the file: as much again as the file, and at least a gigabyte.
    const auto Bytes = static_cast<std::size_t>(Size);
    return TByteBlock::WithRoom(Bytes, Bytes + std::max(Bytes, FollowRoom));
}

bool LoadBytesOn(std::string_view Bytes, const std::string& FileName, TErrorList& Errors,
                 std::string& ErrMsg, std::size_t Threads, bool WithRoom = false) {
    ErrMsg.clear();
    Errors.clear();
    try {
        TByteBlock Block =
            WithRoom ? AllocateBlock(Bytes.size(), FileName) : TByteBlock(Bytes.size());
        if (!Bytes.empty())
            std::memcpy(Block.data(), Bytes.data(), Bytes.size());
        TErrorListBuilder Builder(Errors, std::move(Block), detail::MaxRecordsIn(Bytes.size()));
        Builder.SetByteCount(Bytes.size());
        const std::size_t Size = Bytes.size();
        const detail::TWaitForBytes All = [Size](std::size_t) { return std::pair{Size, true}; };
        if (detail::ParseBlock(Builder, Size, All, Threads, FileName, ErrMsg, {}, nullptr))
            return true;
        Errors.clear();
        return false;
    } catch (const std::bad_alloc&) {
        Errors.clear();
        throw TNoMemoryError(NoMemoryText(FileName, Bytes.size()));
    } catch (...) {
        Errors.clear();
        throw;
    }
}

} // namespace

namespace detail {

bool LoadErrorsFromSource(TByteSource& Source, const std::string& FileName, TErrorList& Errors,
                          std::string& ErrMsg, const TLoadProgress& Progress,
                          const std::atomic<bool>* Stop) {
    return LoadFromSourceOn(Source, FileName, Errors, ErrMsg, Progress, Stop, WorkThreads());
}

bool LoadFromSourceOn(TByteSource& Source, const std::string& FileName, TErrorList& Errors,
                      std::string& ErrMsg, const TLoadProgress& Progress,
                      const std::atomic<bool>* Stop, std::size_t Threads) {
    ErrMsg.clear();
    Errors.clear();
    // The file is read as it was when opened: bytes that a writer appends meanwhile are not.
    const std::uint64_t FileSize = Source.Size();
    try {
        TErrorListBuilder Builder(Errors, AllocateBlock(FileSize, FileName),
                                  MaxRecordsIn(static_cast<std::size_t>(FileSize)));
        // The block's size is its capacity from the start: the reader fills it behind the
        // parts' backs, and the parts only ever look at bytes it has reported.
        Builder.SetByteCount(static_cast<std::size_t>(FileSize));
        bool Loaded = false;
        {
            TPieceReader Reader(Source, TPieceReader::TIntoBlock{Builder.Bytes()}, Stop);
            // The pieces lie one after another from the block's first byte on.
            const TWaitForBytes Wait = [&Reader](std::size_t) {
                const bool AtEnd = !Reader.Next();
                return std::pair{static_cast<std::size_t>(Reader.BytesRead()), AtEnd};
            };
            Loaded = ParseBlock(Builder, static_cast<std::size_t>(FileSize), Wait, Threads,
                                FileName, ErrMsg, Progress, Stop);
        }
        if (!Loaded)
            Errors.clear();
        return Loaded;
    } catch (const std::bad_alloc&) {
        // The file's bytes or its records: either way the file does not fit.
        Errors.clear();
        throw TNoMemoryError(NoMemoryText(FileName, FileSize));
    } catch (...) {
        Errors.clear();
        throw;
    }
}

bool LoadErrorsFileOn(const std::string& FileName, TErrorList& Errors, std::string& ErrMsg,
                      std::size_t Threads) {
    ErrMsg.clear();
    Errors.clear();
    const std::unique_ptr<TInputFile> File = TInputFile::Open(FileName);
    if (!File) {
        ErrMsg = UnableToOpenMessage(FileName);
        return false;
    }
    return LoadFromSourceOn(*File, FileName, Errors, ErrMsg, {}, nullptr, Threads);
}

bool LoadErrorsBytesOn(std::string_view Bytes, const std::string& FileName, TErrorList& Errors,
                       std::string& ErrMsg, std::size_t Threads) {
    return LoadBytesOn(Bytes, FileName, Errors, ErrMsg, Threads);
}

} // namespace detail

bool LoadErrorsFile(const std::string& FileName, TErrorList& Errors, std::string& ErrMsg,
                    const TLoadProgress& Progress, const std::atomic<bool>* Stop, TLoadMode Mode,
                    TOpenRefusal* Refusal) {
    ErrMsg.clear();
    Errors.clear();
    detail::TOpenedText Opened =
        detail::OpenText(FileName, Mode == TLoadMode::Live, ErrMsg, Refusal);
    if (!Opened.Text)
        return false;
    detail::TFileText& Text = *Opened.Text;
    TLoadProgress TextProgress = Progress;
    if (Progress && detail::IsUtf16(Text.Encoding()))
        // The converted text's size is known only at its end: the window is told of the file's.
        TextProgress = [&](std::uint64_t, std::uint64_t, std::size_t Records) {
            Progress(Text.FileBytesRead(), Opened.File->FullSize(), Records);
        };
    if (!detail::LoadErrorsFromSource(Text, FileName, Errors, ErrMsg, TextProgress, Stop))
        return false;
    TListOrigin Origin = Errors.Origin();
    Origin.Identity = Opened.File->Identity();
    Origin.MarkBytes = Text.MarkBytes();
    if (Mode == TLoadMode::Live)
        Origin.File = std::move(Opened.File);
    Errors.SetOrigin(Origin);
    return true;
}

bool LoadErrorsBytes(std::string_view Bytes, const std::string& FileName, TErrorList& Errors,
                     std::string& ErrMsg) {
    return LoadBytesOn(Bytes, FileName, Errors, ErrMsg, detail::WorkThreads());
}

bool LoadErrorsBytesWithRoom(std::string_view Bytes, const std::string& FileName,
                             TErrorList& Errors, std::string& ErrMsg) {
    return LoadBytesOn(Bytes, FileName, Errors, ErrMsg, detail::WorkThreads(), true);
}

} // namespace vok
