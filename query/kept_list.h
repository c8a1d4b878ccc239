// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Lists that a part of the records keeps from part to part, and that each part fills anew: grown
// by a quarter at a time rather than doubled, their room settles near the largest part's need
// and not up to twice it, which counts once for every part in flight.

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace vok::detail {

// Room for Size elements.
template <typename T> void ReserveKept(std::vector<T>& List, std::size_t Size) {
    if (List.capacity() < Size)
        List.reserve(std::max(Size, List.size() + List.size() / 4 + 1024));
}

template <typename T, typename... TArgs> T& AppendKept(std::vector<T>& List, TArgs&&... Args) {
    ReserveKept(List, List.size() + 1);
    return List.emplace_back(std::forward<TArgs>(Args)...);
}

} // namespace vok::detail
