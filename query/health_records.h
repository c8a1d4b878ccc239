// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The records behind the health figures, for a person to read: those of a flood, those of a
// chattering code's bursts.

#include "health.h"

#include "log/error_list.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vok {

// Seconds from the start of day number 0, From included, To not.
struct THealthSpan {
    std::int64_t From = 0;
    std::int64_t To = 0;
};

// The flood's windows, from the first one's start to the last one's end.
THealthSpan FloodSpan(const THealthFlood& Flood) noexcept;
// Each kept burst of Code, from its first record to its last, both included.
std::vector<THealthSpan> BurstSpans(const THealthCode& Code);

// The timed records inside any of Spans (in time order, not overlapping), only those of the
// code CodeText when given, in file order, at most Limit of them. Stop, when set
// (log/pass_stop.h), ends the pass within one chunk of the list by throwing TPassCancelled.
std::vector<std::size_t> RecordsWithin(const TErrorList& Errors, std::span<const THealthSpan> Spans,
                                       const std::optional<std::string>& CodeText,
                                       std::size_t Limit, const std::atomic<bool>* Stop = nullptr);

// What the window's status line says of them: "Flood from ... to ...: 14 records",
// "Err# 17 in 3 bursts (...): 9 records".
std::string FloodRecordsText(const THealthFlood& Flood, std::size_t Shown);
std::string BurstRecordsText(const THealthCode& Code, std::size_t Shown);

} // namespace vok
