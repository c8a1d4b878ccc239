#pragma once
// Fills a TErrorList record by record while the loader parses the list's own bytes.

#include "error_list.h"

#include <cstdint>
#include <vector>

namespace vok {

class TErrorListBuilder {
public:
    // Target is emptied and takes Bytes; records added later must view into them. At most
    // MaxRecords records will be added: chunks are cut to that size.
    TErrorListBuilder(TErrorList& Target, TByteBlock Bytes, std::size_t MaxRecords);

    char* Bytes() noexcept { return Target_.Bytes_.data(); }
    std::size_t ByteCount() const noexcept { return Target_.Bytes_.size(); }
    void SetByteCount(std::size_t Count) { Target_.Bytes_.resize(Count); }

    // Rec was parsed from the line that starts at LineStart in Bytes(). Returns false when one of
    // its columns is too long to be stored (4 GiB or more).
    bool Add(std::size_t LineStart, const TErrorRec& Rec);

    // Gives back the spare room of the group list. Nothing else is trimmed: the byte block is
    // exactly the file's size, and the last chunk of each column, cut to the most records the
    // file could hold, keeps its unused tail (at most one chunk a column), which only a copy
    // could give back.
    void Finish();

private:
    std::uint32_t GroupOf(std::string_view CodeText, std::int32_t Code);
    void GrowGroupTable();

    std::uint32_t FindOrAddGroup(std::string_view CodeText, std::int32_t Code);

    // Exact code texts of up to 8 bytes seen lately, by their bytes: most records take their
    // group from here without hashing or folding their code text.
    struct TRecentCode {
        std::uint64_t Bytes = 0;
        std::uint32_t Length = 0; // 0: empty slot (a code text is never empty)
        std::uint32_t Group = 0;
    };
    static constexpr std::size_t RecentBits = 10;

    // The group index, open addressing.
    struct TGroupSlot {
        std::uint64_t Key = 0;        // the upper-cased bytes of a short code text, else its hash
        std::uint32_t Length = 0;     // of the code text
        std::uint32_t GroupPlus1 = 0; // 0 when the slot is free
    };
    static std::size_t SlotOf(std::uint64_t Key, std::uint32_t Length) noexcept {
        return static_cast<std::size_t>(((Key ^ Length) * 0x9E3779B97F4A7C15ull) >> 20);
    }

    TErrorList& Target_;
    std::size_t MaxRecords_;
    std::vector<TGroupSlot> Slots_;
    std::vector<TRecentCode> Recent_;
};

} // namespace vok
