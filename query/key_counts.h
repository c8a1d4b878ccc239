// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Counts by a signed key (a day, a window of the day), kept in pages of consecutive keys. Records
// written in time order fill a page at a time, so that a count costs an index and not a hash, a
// page of 64 counts weighs what a few hash nodes do, and two tallies add page to page. The keys
// come back in order without a sort of their own: only the pages are sorted.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace vok::detail {

class TKeyCounts {
public:
    // Forgets every count; keeps the memory.
    void Clear();

    // The count of Key, zero when new; valid until the next new page.
    std::int64_t& At(std::int64_t Key) {
        const std::int64_t PageKey = Key >> PageBits;
        if (!HasLast_ || PageKey != LastPageKey_)
            FindPage(PageKey);
        return Counts_[LastPage_ + static_cast<std::size_t>(Key & PageMask)];
    }

    // Adds every count of Other to this one's.
    void Add(const TKeyCounts& Other);

    // Visit(Key, Count) for each key with a count above zero, the keys in increasing order.
    template <typename TVisit> void ForEach(TVisit&& Visit) const {
        for (const std::uint32_t Page : SortedPages()) {
            const std::int64_t First = PageKeys_[Page] << PageBits;
            const std::size_t Base = std::size_t{Page} << PageBits;
            for (std::size_t K = 0; K < PageSize; ++K)
                if (Counts_[Base + K] > 0)
                    Visit(First + static_cast<std::int64_t>(K), Counts_[Base + K]);
        }
    }

private:
    static constexpr int PageBits = 6;
    static constexpr std::size_t PageSize = std::size_t{1} << PageBits;
    static constexpr std::int64_t PageMask = static_cast<std::int64_t>(PageSize) - 1;

    void FindPage(std::int64_t PageKey);
    std::vector<std::uint32_t> SortedPages() const;

    std::vector<std::int64_t> Counts_;   // page after page
    std::vector<std::int64_t> PageKeys_; // by page: its first key >> PageBits
    std::unordered_map<std::int64_t, std::uint32_t> PageOf_;
    bool HasLast_ = false;
    std::int64_t LastPageKey_ = 0;
    std::size_t LastPage_ = 0; // the first count of that page in Counts_
};

} // namespace vok::detail
