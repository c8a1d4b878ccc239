// SPDX-License-Identifier: GPL-3.0-or-later
#include "code_groups.h"

#include "ascii_fold.h"

#include <algorithm>
#include <cstring>

namespace vok::detail {

namespace {

// Numbers code texts by a case-folded key in an open-addressing table with linear probing. Lookup
// serves both searching and adding, and Texts_ holds the text of each group at the index that is
// its number. The slot count must stay a power of two, because probes are masked with the size
// minus one; Grow keeps it so by doubling.
constexpr std::size_t FirstSlots = 1024;

// A key of up to 8 bytes is its upper-cased bytes themselves, so equal keys settle equality
// without a look at the text; a longer one is a hash, checked against the group's text.
std::uint64_t KeyOf(std::string_view CodeText) noexcept {
    if (CodeText.size() > 8)
        return HashIgnoringAsciiCase(CodeText);
    std::uint64_t Key = 0;
    // The first byte goes lowest: "1f" becomes 0x4631, from '1' (0x31) and 'F' (0x46).
    for (std::size_t I = 0; I < CodeText.size(); ++I)
        Key |= std::uint64_t{AsciiUpperByte(static_cast<unsigned char>(CodeText[I]))} << (8 * I);
    return Key;
}

} // namespace

TCodeGroupIndex::TCodeGroupIndex() : Slots_(FirstSlots), Recent_(std::size_t{1} << RecentBits) {}

void TCodeGroupIndex::Reset() {
    if (Texts_.empty())
        return;
    std::fill(Slots_.begin(), Slots_.end(), TSlot{});
    // The recent codes hold group numbers, which would be stale after the reset.
    std::fill(Recent_.begin(), Recent_.end(), TRecentCode{});
    Texts_.clear();
}

std::uint32_t TCodeGroupIndex::Find(std::string_view CodeText) const noexcept {
    bool Added = false;
    // The cast is sound because Lookup returns before its first write when Add is false.
    return const_cast<TCodeGroupIndex*>(this)->Lookup(CodeText, false, Added);
}

std::uint32_t TCodeGroupIndex::Lookup(std::string_view CodeText, bool Add, bool& Added) {
    const std::uint64_t Key = KeyOf(CodeText);
    const bool Short = CodeText.size() <= 8;
    const auto Length = static_cast<std::uint32_t>(CodeText.size());
    const std::size_t Mask = Slots_.size() - 1;
    // The probe ends because growth keeps at least half the slots free.
    for (std::size_t I = SlotOf(Key, Length) & Mask;; I = (I + 1) & Mask) {
        TSlot& Slot = Slots_[I];
        if (Slot.GroupPlus1 == 0) {
            if (!Add)
                return NotFound;
            const auto Group = static_cast<std::uint32_t>(Texts_.size());
            Texts_.push_back(CodeText);
            Slot = {Key, Length, Group + 1};
            Added = true;
            // With 1024 slots the 513th group triggers the growth. Slot dangles afterwards, so the
            // local Group is returned.
            if (Texts_.size() * 2 > Slots_.size())
                Grow();
            return Group;
        }
        if (Slot.Key == Key && Slot.Length == Length &&
            (Short || EqualIgnoringAsciiCase(Texts_[Slot.GroupPlus1 - 1], CodeText)))
            return Slot.GroupPlus1 - 1;
    }
}

void TCodeGroupIndex::Grow() {
    std::vector<TSlot> Grown(Slots_.size() * 2);
    const std::size_t Mask = Grown.size() - 1;
    for (const TSlot& Slot : Slots_) {
        if (Slot.GroupPlus1 == 0)
            continue;
        // The entries are already known to differ, so a free slot is enough and no texts are
        // compared. Group numbers do not change.
        std::size_t I = SlotOf(Slot.Key, Slot.Length) & Mask;
        while (Grown[I].GroupPlus1 != 0)
            I = (I + 1) & Mask;
        Grown[I] = Slot;
    }
    Slots_ = std::move(Grown);
}

} // namespace vok::detail
