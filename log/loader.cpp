#include "loader.h"

#include "block_reader.h"
#include "file_reader.h"
#include "line_splitter.h"

#include <cstring>
#include <limits>
#include <new>
#include <tuple>
#include <utility>

namespace vok {

namespace {

constexpr std::uint64_t ProgressStep = std::uint64_t{8} << 20;

std::string NoMemoryText(const std::string& FileName, std::uint64_t Size) {
    return "Not enough memory to load file \"" + FileName + "\" (" + std::to_string(Size) +
           " bytes).";
}

TByteBlock AllocateBlock(std::uint64_t Size, const std::string& FileName) {
    if (Size > std::numeric_limits<std::size_t>::max() / 2)
        throw TTooLargeError("File \"" + FileName + "\" is too large to load (" +
                             std::to_string(Size) + " bytes).");
    return TByteBlock(static_cast<std::size_t>(Size));
}

// The end of a load, shared by the file and in-memory paths.
bool Conclude(detail::TLineSplitter& Lines, const std::string& FileName, TErrorList& Errors,
              std::string& ErrMsg) {
    if (!Lines.Failure().empty()) {
        Errors.clear();
        ErrMsg = Lines.Failure();
        return false;
    }
    if (Lines.RecordCount() == 0) {
        Errors.clear();
        ErrMsg = "No error records found in file: " + FileName;
        return false;
    }
    Lines.Finish();
    return true;
}

bool StopAsked(const std::atomic<bool>* Stop) noexcept {
    return Stop && Stop->load(std::memory_order_relaxed);
}

} // namespace

namespace detail {

bool LoadErrorsFromSource(TByteSource& Source, const std::string& FileName, TErrorList& Errors,
                          std::string& ErrMsg, const TLoadProgress& Progress,
                          const std::atomic<bool>* Stop) {
    ErrMsg.clear();
    Errors.clear();
    // The file is read as it was when opened: bytes that a writer appends meanwhile are not.
    const std::uint64_t FileSize = Source.Size();
    try {
        detail::TLineSplitter Lines(Errors, AllocateBlock(FileSize, FileName),
                                    static_cast<std::size_t>(FileSize), FileName);
        std::size_t Read = 0;
        bool AtEnd = false;
        {
            detail::TBlockReader Reader(Source, Lines.Bytes(), static_cast<std::size_t>(FileSize),
                                        Stop);
            std::uint64_t NextReport = ProgressStep;
            while (!Lines.Stopped()) {
                std::tie(Read, AtEnd) = Reader.WaitBeyond(Read);
                if (StopAsked(Stop))
                    throw TLoadCancelled();
                if (AtEnd)
                    Reader.RethrowError();
                Lines.SetByteCount(Read);
                Lines.Feed(Read, AtEnd);
                if (Progress && Read >= NextReport) {
                    Progress(Read, FileSize, Lines.RecordCount());
                    NextReport = Read + ProgressStep;
                }
            }
        }
        if (Progress)
            Progress(Read, FileSize, Lines.RecordCount());
        return Conclude(Lines, FileName, Errors, ErrMsg);
    } catch (const std::bad_alloc&) {
        // The file's bytes or its records: either way the file does not fit.
        Errors.clear();
        throw TNoMemoryError(NoMemoryText(FileName, FileSize));
    } catch (...) {
        Errors.clear();
        throw;
    }
}

} // namespace detail

bool LoadErrorsFile(const std::string& FileName, TErrorList& Errors, std::string& ErrMsg,
                    const TLoadProgress& Progress, const std::atomic<bool>* Stop) {
    ErrMsg.clear();
    Errors.clear();
    const std::unique_ptr<detail::TInputFile> File = detail::TInputFile::Open(FileName);
    if (!File) {
        ErrMsg = "Unable to open file: " + FileName;
        return false;
    }
    return detail::LoadErrorsFromSource(*File, FileName, Errors, ErrMsg, Progress, Stop);
}

bool LoadErrorsBytes(std::string_view Bytes, const std::string& FileName, TErrorList& Errors,
                     std::string& ErrMsg) {
    ErrMsg.clear();
    Errors.clear();
    try {
        TByteBlock Block(Bytes.size());
        if (!Bytes.empty())
            std::memcpy(Block.data(), Bytes.data(), Bytes.size());
        detail::TLineSplitter Lines(Errors, std::move(Block), Bytes.size(), FileName);
        Lines.SetByteCount(Bytes.size());
        Lines.Feed(Bytes.size(), true);
        return Conclude(Lines, FileName, Errors, ErrMsg);
    } catch (const std::bad_alloc&) {
        Errors.clear();
        throw TNoMemoryError(NoMemoryText(FileName, Bytes.size()));
    } catch (...) {
        Errors.clear();
        throw;
    }
}

} // namespace vok
