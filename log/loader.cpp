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

const char* const BadLineText = "Improperly formatted ERRORS file, or file corrupted!\r\nLine ";

// Splits the bytes read so far into lines and parses each as soon as its end is known. The scan
// keeps its place inside an unfinished line, so a line of any length is looked at only once.
class TLoadJob {
public:
    TLoadJob(TErrorList& Errors, TByteBlock Bytes) : Builder_(Errors, std::move(Bytes)) {
        Builder_.SetByteCount(0);
    }

    char* Bytes() noexcept { return Builder_.Bytes(); }
    void SetByteCount(std::size_t Count) { Builder_.SetByteCount(Count); }
    bool Stopped() const noexcept { return Stopped_; }
    std::size_t EndOfFile() const noexcept { return EndOfFile_; }
    const std::string& Failure() const noexcept { return Failure_; }
    std::size_t RecordCount() const noexcept { return Records_; }

    // Bytes [0, Available) are in the block; AtEnd when no more will come.
    void Feed(std::size_t Available, bool AtEnd) {
        const char* const Data = Builder_.Bytes();
        while (!Stopped_) {
            const char* Hit = detail::FindSpecialByte(Data + ScanPos_, Data + Available);
            const auto At = static_cast<std::size_t>(Hit - Data);
            if (At == Available) {
                ScanPos_ = Available;
                if (AtEnd) {
                    if (LineStart_ < Available)
                        EndLine(Available);
                    EndOfFile_ = Available;
                    Stopped_ = true;
                }
                return;
            }
            switch (*Hit) {
            case '\t':
                if (TabCount_ < detail::ColumnTabs)
                    Tabs_[TabCount_++] = At - LineStart_;
                ScanPos_ = At + 1;
                break;
            case '\n':
                EndLine(At);
                StartLine(At + 1);
                break;
            case '\r':
                if (At + 1 == Available && !AtEnd) {
                    ScanPos_ = At; // whether a line feed follows is not known yet
                    return;
                }
                EndLine(At);
                StartLine(At + 1 < Available && Data[At + 1] == '\n' ? At + 2 : At + 1);
                break;
            default: // Ctrl-Z: the file ends here, inside the line it stands in
                if (LineStart_ < At)
                    EndLine(At);
                EndOfFile_ = At;
                Stopped_ = true;
                return;
            }
        }
    }

    void Finish() { Builder_.Finish(); }

private:
    void StartLine(std::size_t Start) noexcept {
        LineStart_ = Start;
        ScanPos_ = Start;
        TabCount_ = 0;
    }

    void EndLine(std::size_t End) {
        ++LineNumber_;
        if (Stopped_)
            return;
        const char* const Data = Builder_.Bytes();
        const std::string_view Line(Data + LineStart_, End - LineStart_);
        const bool Blank = std::all_of(Line.begin(), Line.end(),
                                       [](char C) { return static_cast<unsigned char>(C) <= 32; });
        if (Blank)
            return;
        TErrorRec Rec;
        if (TabCount_ < detail::ColumnTabs || !detail::ParseColumns(Line, Tabs_, Rec)) {
            Fail(Line);
            return;
        }
        if (!Builder_.Add(LineStart_, Rec))
            throw TReadError("Line " + std::to_string(LineNumber_) +
                             " has a column of 4 GiB or more, which cannot be loaded.");
        ++Records_;
    }

    void Fail(std::string_view Line) {
        Failure_.reserve(std::strlen(BadLineText) + 24 + Line.size());
        Failure_ = BadLineText;
        Failure_ += std::to_string(LineNumber_);
        Failure_ += ": ";
        Failure_.append(Line);
        Stopped_ = true;
    }

    TErrorListBuilder Builder_;
    std::size_t LineStart_ = 0;
    std::size_t ScanPos_ = 0;
    std::size_t TabCount_ = 0;
    std::array<std::size_t, detail::ColumnTabs> Tabs_{};
    // Wider than the 32 bits a line number needs in practice: a file of billions of blank lines
    // must not wrap it.
    std::uint64_t LineNumber_ = 0;
    std::size_t Records_ = 0;
    std::size_t EndOfFile_ = 0;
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
        TLoadJob Job(Errors, AllocateBlock(FileSize, FileName));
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
        TLoadJob Job(Errors, std::move(Block));
        Job.SetByteCount(Bytes.size());
        Job.Feed(Bytes.size(), true);
        return Conclude(Job, FileName, Errors, ErrMsg);
    } catch (...) {
        Errors.clear();
        throw;
    }
}

} // namespace vok
