#pragma once
// Splits the bytes of a file, as they arrive in the list's block, into lines and parses each as
// soon as its end is known.

#include "line_format.h"
#include "list_builder.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vok::detail {

// Line ends and the Ctrl-Z are found with memchr over whole stretches of bytes, remembering how
// far each search got, so every byte is searched once however long its line; a complete line is
// then scanned once for its six column tabs.
class TLineSplitter {
public:
    // Errors is emptied and takes Bytes, which must hold room for the whole file (FileSize).
    // FileName only names the file in messages; it must outlive the splitter.
    TLineSplitter(TErrorList& Errors, TByteBlock Bytes, std::size_t FileSize,
                  const std::string& FileName);

    char* Bytes() noexcept { return Builder_.Bytes(); }
    void SetByteCount(std::size_t Count) { Builder_.SetByteCount(Count); }
    // True once the last line was parsed or a bad line stopped the splitting.
    bool Stopped() const noexcept { return Stopped_; }
    // The loader's message for the first bad line; empty while every line parsed.
    const std::string& Failure() const noexcept { return Failure_; }
    std::size_t RecordCount() const noexcept { return Records_; }

    // Bytes [0, Available) are in the block; AtEnd when no more will come. Throws TTooLargeError
    // for a line with a column too long to be stored.
    void Feed(std::size_t Available, bool AtEnd);

    // Ends the list once every line parsed; see TErrorListBuilder::Finish.
    void Finish() { Builder_.Finish(); }

private:
    static constexpr std::size_t NotFound = static_cast<std::size_t>(-1);

    std::size_t NextOf(char C, std::size_t& Next, std::size_t& SearchedTo, std::size_t End);
    void EndLine(std::size_t End);
    void Fail(std::string_view Line);

    // Records come in runs of the same date: the last date text read, and its day number.
    class TDayCache {
    public:
        std::int32_t Read(std::string_view DateText) noexcept;

    private:
        std::uint64_t Head_ = 0;
        std::uint16_t Tail_ = 0;
        bool Valid_ = false;
        std::int32_t Day_ = 0;
    };

    TErrorListBuilder Builder_;
    const std::string& FileName_;
    TDayCache Days_;
    std::size_t LineStart_ = 0;
    std::size_t NextLf_ = NotFound;
    std::size_t LfSearchedTo_ = 0;
    std::size_t NextCr_ = NotFound;
    std::size_t CrSearchedTo_ = 0;
    std::size_t EndOfFile_ = NotFound; // where a Ctrl-Z stands
    std::size_t CtrlZSearchedTo_ = 0;
    std::array<std::size_t, ColumnTabs> Tabs_{};
    // Wider than the 32 bits a line number needs in practice: a file of billions of blank lines
    // must not wrap it.
    std::uint64_t LineNumber_ = 0;
    std::size_t Records_ = 0;
    bool Stopped_ = false;
    std::string Failure_;
};

} // namespace vok::detail
