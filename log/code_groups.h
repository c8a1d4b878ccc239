// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Numbering code texts by their key: texts equal but for ASCII letter case ("0x1f", "0X1F") are
// one group. The loaded list, the parallel parts of a load and the streamed summary all number
// their groups with this one index, so that they agree on what a group is.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace vok::detail {

class TCodeGroupIndex {
public:
    TCodeGroupIndex();

    // Forgets every group; keeps the memory.
    void Reset();

    // The group of CodeText, numbered from 0 in the order the keys were first given. A new key is
    // entered with CodeText as its text, so CodeText must outlive the index or be replaced with
    // SetText before it goes. Added tells whether the key was new.
    std::uint32_t FindOrAdd(std::string_view CodeText, bool& Added) {
        Added = false;
        if (CodeText.size() > 8 || CodeText.empty())
            return Lookup(CodeText, true, Added);
        std::uint64_t Bytes = 0;
        std::memcpy(&Bytes, CodeText.data(), CodeText.size());
        return FindOrAddShort(CodeText, Bytes, Added);
    }

    // FindOrAdd for the code column of a parsed record. The record's flag columns stand after
    // its code, so eight bytes from the code's start are always there to read at once.
    std::uint32_t FindOrAddRecordCode(std::string_view CodeText, bool& Added) {
        Added = false;
        if (CodeText.size() > 8 || CodeText.empty())
            return Lookup(CodeText, true, Added);
        std::uint64_t Bytes;
        std::memcpy(&Bytes, CodeText.data(), 8);
        Bytes &= ~std::uint64_t{0} >> (64 - 8 * CodeText.size());
        return FindOrAddShort(CodeText, Bytes, Added);
    }

    // The group of CodeText, without entering it; NotFound when its key is unknown.
    static constexpr std::uint32_t NotFound = 0xFFFFFFFFu;
    std::uint32_t Find(std::string_view CodeText) const noexcept;

    std::size_t size() const noexcept { return Texts_.size(); }
    // The text the group was entered with (its first code text).
    std::string_view Text(std::uint32_t Group) const noexcept { return Texts_[Group]; }
    // Points the group at an equal copy of its text (same bytes), one that lives long enough.
    void SetText(std::uint32_t Group, std::string_view Copy) noexcept { Texts_[Group] = Copy; }

private:
    std::uint32_t Lookup(std::string_view CodeText, bool Add, bool& Added);
    // Bytes: CodeText (1 to 8 bytes) as a little number, the bytes after it zero.
    std::uint32_t FindOrAddShort(std::string_view CodeText, std::uint64_t Bytes, bool& Added) {
        const auto Length = static_cast<std::uint32_t>(CodeText.size());
        TRecentCode& Recent =
            Recent_[((Bytes * 0x9E3779B97F4A7C15ull) >> (64 - RecentBits)) ^ Length];
        if (Recent.Length == Length && Recent.Bytes == Bytes)
            return Recent.Group;
        Recent = {Bytes, Length, Lookup(CodeText, true, Added)};
        return Recent.Group;
    }
    void Grow();

    // Exact code texts of up to 8 bytes seen lately, by their bytes: most records find their group
    // here without folding or hashing their code text.
    struct TRecentCode {
        std::uint64_t Bytes = 0;
        std::uint32_t Length = 0; // 0: empty slot (a code text is never empty)
        std::uint32_t Group = 0;
    };
    static constexpr std::size_t RecentBits = 10;

    // Open addressing over the folded keys.
    struct TSlot {
        std::uint64_t Key = 0;        // the upper-cased bytes of a short code text, else its hash
        std::uint32_t Length = 0;     // of the code text
        std::uint32_t GroupPlus1 = 0; // 0 when the slot is free
    };
    static std::size_t SlotOf(std::uint64_t Key, std::uint32_t Length) noexcept {
        return static_cast<std::size_t>(((Key ^ Length) * 0x9E3779B97F4A7C15ull) >> 20);
    }

    std::vector<TSlot> Slots_;
    std::vector<TRecentCode> Recent_;
    std::vector<std::string_view> Texts_;
};

} // namespace vok::detail
