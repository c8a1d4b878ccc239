// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The test every pass over a period makes of each record's day.

#include "query/period.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace vok {

// A day lies in [FromDay, ToDay] exactly when its distance above FromDay, taken without sign, is
// no larger than the width of the range: one compare a record, and a loop the compiler can
// vectorise.
struct TDayWindow {
    std::uint32_t From = 0;
    std::uint32_t Width = 0;

    explicit TDayWindow(const TDateRange& Range) noexcept
        : From(static_cast<std::uint32_t>(Range.FromDay)),
          Width(static_cast<std::uint32_t>(Range.ToDay) -
                static_cast<std::uint32_t>(Range.FromDay)) {}

    bool Contains(std::int32_t Day) const noexcept {
        return static_cast<std::uint32_t>(Day) - From <= Width;
    }

    std::size_t CountIn(std::span<const std::int32_t> Days) const noexcept {
        std::size_t Count = 0;
        for (const std::int32_t Day : Days)
            Count += Contains(Day) ? 1 : 0;
        return Count;
    }
};

} // namespace vok
