#include "loader.h"

#include "file_reader.h"
#include "line_format.h"
#include "line_scanner.h"
#include "list_builder.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <exception>
#include <limits>
#include <new>
#include <thread>
#include <tuple>
#include <utility>

namespace vok {

namespace {

constexpr std::size_t ReadBufferSize = 262144;
constexpr std::uint64_t ProgressStep = std::uint64_t{8} << 20;

// The shortest record line: six tabs, a 9-byte date, a 1-byte code and "TRUE" twice, and at
// least one line-end byte unless it is the last line.
constexpr std::size_t ShortestRecordLine = 24;

std::size_t MaxRecordsIn(std::size_t FileSize) {
    return FileSize / (ShortestRecordLine + 1) + 1;
}

const char* const BadLineText = "Improperly formatted ERRORS file, or file corrupted!\r\nLine ";

// Splits the bytes read so far into lines and parses each as soon as its end is known. Line ends
// and the Ctrl-Z are found with memchr over whole stretches of bytes, remembering how far each
// search got, so every byte is searched once however long its line; a complete line is then
// scanned once for its six column tabs.
class TLoadJob {
public:
    TLoadJob(TErrorList& Errors, TByteBlock Bytes, std::size_t FileSize)
        : Builder_(Errors, std::move(Bytes), MaxRecordsIn(FileSize)) {
        Builder_.SetByteCount(0);
    }

    char* Bytes() noexcept { return Builder_.Bytes(); }
    void SetByteCount(std::size_t Count) { Builder_.SetByteCount(Count); }
    bool Stopped() const noexcept { return Stopped_; }
    const std::string& Failure() const noexcept { return Failure_; }
    std::size_t RecordCount() const noexcept { return Records_; }

    // Bytes [0, Available) are in the block; AtEnd when no more will come.
    void Feed(std::size_t Available, bool AtEnd) {
        const char* const Data = Builder_.Bytes();
        // A Ctrl-Z ends the file where it stands.
        if (EndOfFile_ == NotFound && CtrlZSearchedTo_ < Available) {
            if (const void* Z =
                    std::memchr(Data + CtrlZSearchedTo_, '\x1a', Available - CtrlZSearchedTo_))
                EndOfFile_ = static_cast<std::size_t>(static_cast<const char*>(Z) - Data);
            CtrlZSearchedTo_ = Available;
        }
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
                LineStart_ = Data[Cr + 1] == '\n' ? Cr + 2 : Cr + 1;
            } else if (Final) {
                EndLine(Cr);
                LineStart_ = Cr + 1;
            } else {
                return; // whether a line feed follows is not known yet
            }
        }
    }

    void Finish() { Builder_.Finish(); }

private:
    static constexpr std::size_t NotFound = static_cast<std::size_t>(-1);

    // The first C at or after the line start, below End; NotFound when there is none yet.
    std::size_t NextOf(char C, std::size_t& Next, std::size_t& SearchedTo, std::size_t End) {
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

    void EndLine(std::size_t End) {
        ++LineNumber_;
        const char* const Data = Builder_.Bytes();
        const std::string_view Line(Data + LineStart_, End - LineStart_);
        const bool Blank = std::all_of(Line.begin(), Line.end(),
                                       [](char C) { return static_cast<unsigned char>(C) <= 32; });
        if (Blank)
            return;
        TErrorRec Rec;
        const auto ReadDay = [this](std::string_view DateText) { return Days_.Read(DateText); };
        if (!detail::FindColumnTabs(Line, Tabs_) ||
            !detail::ParseColumns(Line, Tabs_, Rec, ReadDay)) {
            Fail(Line);
            return;
        }
        if (!Builder_.Add(LineStart_, Rec))
            throw TReadError("Line " + std::to_string(LineNumber_) +
                             " has a column of 4 GiB or more, which cannot be loaded.");
        ++Records_;
    }

    void Fail(std::string_view Line) {
        const std::string Number = std::to_string(LineNumber_);
        Failure_.reserve(std::strlen(BadLineText) + Number.size() + 2 + Line.size());
        Failure_.append(BadLineText).append(Number).append(": ").append(Line);
        Stopped_ = true;
    }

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

    TErrorListBuilder Builder_;
    TDayCache Days_;
    std::size_t LineStart_ = 0;
    std::size_t NextLf_ = NotFound;
    std::size_t LfSearchedTo_ = 0;
    std::size_t NextCr_ = NotFound;
    std::size_t CrSearchedTo_ = 0;
    std::size_t EndOfFile_ = NotFound; // where a Ctrl-Z stands
    std::size_t CtrlZSearchedTo_ = 0;
    std::array<std::size_t, detail::ColumnTabs> Tabs_{};
    // Wider than the 32 bits a line number needs in practice: a file of billions of blank lines
    // must not wrap it.
    std::uint64_t LineNumber_ = 0;
    std::size_t Records_ = 0;
    bool Stopped_ = false;
    std::string Failure_;
};

TByteBlock AllocateBlock(std::uint64_t Size, const std::string& FileName) {
    if (Size > std::numeric_limits<std::size_t>::max() / 2)
        throw TReadError("The file is too large to load: " + FileName);
    try {
        return TByteBlock(static_cast<std::size_t>(Size));
    } catch (const std::bad_alloc&) {
        throw TReadError("Not enough memory to load " + std::to_string(Size) +
                         " bytes of file: " + FileName);
    }
}

// The end of a load, shared by the file and in-memory paths.
bool Conclude(TLoadJob& Job, const std::string& FileName, TErrorList& Errors, std::string& ErrMsg) {
    if (!Job.Failure().empty()) {
        Errors.clear();
        ErrMsg = Job.Failure();
        return false;
    }
    if (Job.RecordCount() == 0) {
        Errors.clear();
        ErrMsg = "No error records found in file: " + FileName;
        return false;
    }
    Job.Finish();
    return true;
}

// Reads the file into the block on a thread of its own while the caller's thread parses what
// has arrived: the copy out of the page cache and the first touch of the block's pages (which
// the system must clear) then overlap with the parsing instead of adding to it.
class TBlockReader {
public:
    TBlockReader(detail::TByteSource& File, char* Block, std::size_t Size)
        : File_(File), Block_(Block), Size_(Size), Thread_([this] { Run(); }) {}
    TBlockReader(const TBlockReader&) = delete;
    TBlockReader& operator=(const TBlockReader&) = delete;
    ~TBlockReader() {
        Stop_.store(true, std::memory_order_relaxed);
        Thread_.join();
    }

    // Waits until more than Seen bytes are in the block or the reading is over. Returns the
    // number of bytes in the block and whether that is all there will be.
    std::pair<std::size_t, bool> WaitBeyond(std::size_t Seen) {
        std::uint64_t Now = State_.load(std::memory_order_acquire);
        while ((Now & DoneBit) == 0 && Now == Seen) {
            State_.wait(Now, std::memory_order_acquire);
            Now = State_.load(std::memory_order_acquire);
        }
        return {static_cast<std::size_t>(Now & ~DoneBit), (Now & DoneBit) != 0};
    }

    // After the reading is over: rethrows a read error.
    void RethrowError() const {
        if (Error_)
            std::rethrow_exception(Error_);
    }

private:
    static constexpr std::uint64_t DoneBit = std::uint64_t{1} << 63;

    void Run() noexcept {
        std::size_t Read = 0;
        try {
            while (Read < Size_ && !Stop_.load(std::memory_order_relaxed)) {
                const std::size_t Got =
                    File_.Read(Block_ + Read, std::min(ReadBufferSize, Size_ - Read));
                if (Got == 0)
                    break; // the file was cut short while it was read
                Read += Got;
                State_.store(Read, std::memory_order_release);
                State_.notify_one();
            }
        } catch (...) {
            Error_ = std::current_exception();
        }
        State_.store(Read | DoneBit, std::memory_order_release);
        State_.notify_one();
    }

    detail::TByteSource& File_;
    char* const Block_;
    const std::size_t Size_;
    std::atomic<std::uint64_t> State_{0}; // bytes read, and DoneBit once the reading is over
    std::atomic<bool> Stop_{false};
    std::exception_ptr Error_;
    std::thread Thread_; // last: starts once everything above is ready
};

} // namespace

namespace detail {

bool LoadErrorsFromSource(TByteSource& Source, const std::string& FileName, TErrorList& Errors,
                          std::string& ErrMsg, const TLoadProgress& Progress) {
    ErrMsg.clear();
    Errors.clear();
    // The file is read as it was when opened: bytes that a writer appends meanwhile are not.
    const std::uint64_t FileSize = Source.Size();
    try {
        TLoadJob Job(Errors, AllocateBlock(FileSize, FileName), static_cast<std::size_t>(FileSize));
        std::size_t Read = 0;
        bool AtEnd = false;
        {
            TBlockReader Reader(Source, Job.Bytes(), static_cast<std::size_t>(FileSize));
            std::uint64_t NextReport = ProgressStep;
            while (!Job.Stopped()) {
                std::tie(Read, AtEnd) = Reader.WaitBeyond(Read);
                if (AtEnd)
                    Reader.RethrowError();
                Job.SetByteCount(Read);
                Job.Feed(Read, AtEnd);
                if (Progress && Read >= NextReport) {
                    Progress(Read, FileSize);
                    NextReport = Read + ProgressStep;
                }
            }
        }
        if (Progress)
            Progress(Read, FileSize);
        return Conclude(Job, FileName, Errors, ErrMsg);
    } catch (...) {
        Errors.clear();
        throw;
    }
}

} // namespace detail

bool LoadErrorsFile(const std::string& FileName, TErrorList& Errors, std::string& ErrMsg,
                    const TLoadProgress& Progress) {
    ErrMsg.clear();
    Errors.clear();
    const std::unique_ptr<detail::TInputFile> File = detail::TInputFile::Open(FileName);
    if (!File) {
        ErrMsg = "Unable to open file: " + FileName;
        return false;
    }
    return detail::LoadErrorsFromSource(*File, FileName, Errors, ErrMsg, Progress);
}

bool LoadErrorsBytes(std::string_view Bytes, const std::string& FileName, TErrorList& Errors,
                     std::string& ErrMsg) {
    ErrMsg.clear();
    Errors.clear();
    try {
        TByteBlock Block(Bytes.size());
        if (!Bytes.empty())
            std::memcpy(Block.data(), Bytes.data(), Bytes.size());
        TLoadJob Job(Errors, std::move(Block), Bytes.size());
        Job.SetByteCount(Bytes.size());
        Job.Feed(Bytes.size(), true);
        return Conclude(Job, FileName, Errors, ErrMsg);
    } catch (...) {
        Errors.clear();
        throw;
    }
}

} // namespace vok
