// SPDX-License-Identifier: GPL-3.0-or-later
#include "key_counts.h"

#include "kept_list.h"

#include <algorithm>

namespace vok::detail {

// Keeps counts in pages of 64 consecutive keys, numbered in the order they first occur, with a
// hash map from page key to page number. The last page used is remembered, so a run of nearby keys
// skips the map.
void TKeyCounts::Clear() {
    Counts_.clear();
    PageKeys_.clear();
    PageOf_.clear();
    HasLast_ = false;
}

void TKeyCounts::FindPage(std::int64_t PageKey) {
    // The new page's number is taken before its key is appended, so page 2 has its counts from
    // index 128.
    const auto [It, Added] =
        PageOf_.try_emplace(PageKey, static_cast<std::uint32_t>(PageKeys_.size()));
    if (Added) {
        AppendKept(PageKeys_, PageKey);
        ReserveKept(Counts_, Counts_.size() + PageSize);
        Counts_.resize(Counts_.size() + PageSize, 0);
    }
    HasLast_ = true;
    LastPageKey_ = PageKey;
    LastPage_ = std::size_t{It->second} << PageBits;
}

void TKeyCounts::Add(const TKeyCounts& Other) {
    for (std::size_t Page = 0; Page < Other.PageKeys_.size(); ++Page) {
        // FindPage may grow Counts_, so To is taken only afterwards, from the LastPage_ it sets.
        FindPage(Other.PageKeys_[Page]);
        const std::int64_t* const From = Other.Counts_.data() + (Page << PageBits);
        std::int64_t* const To = Counts_.data() + LastPage_;
        for (std::size_t K = 0; K < PageSize; ++K)
            To[K] += From[K];
    }
}

std::vector<std::uint32_t> TKeyCounts::SortedPages() const {
    std::vector<std::uint32_t> Pages(PageKeys_.size());
    for (std::uint32_t Page = 0; Page < Pages.size(); ++Page)
        Pages[Page] = Page;
    std::sort(Pages.begin(), Pages.end(),
              [&](std::uint32_t A, std::uint32_t B) { return PageKeys_[A] < PageKeys_[B]; });
    return Pages;
}

} // namespace vok::detail
