// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The health figures as texts, each beside its benchmark: what the command line prints, the
// report states and the window shows, in the same words.

#include "health.h"

#include <string>
#include <vector>

namespace vok {

// How a figure stands against its benchmark: within the acceptable, above it but within the
// manageable, or above that. None for a figure without a benchmark.
enum class THealthStatus { None, Within, AboveAcceptable, AboveManageable };

// "", "within", "above acceptable", "above manageable".
const char* HealthStatusName(THealthStatus Status) noexcept;

struct THealthFigure {
    std::string Name;       // for other programs: "per_hour_average"
    std::string Label;      // for people: "Records per hour (average)"
    std::string Value;      // decimal; rates and percentages with two decimals
    std::string Acceptable; // the benchmark, empty when the figure has none
    std::string Manageable;
    THealthStatus Status = THealthStatus::None;
};

// The figures in the order they are shown: the period, the rates, the floods, the bad actors,
// the chattering, and the thresholds used.
std::vector<THealthFigure> HealthFigures(const THealth& Health);

// Value with two decimals, rounded half away from zero, in any locale.
std::string TwoDecimals(double Value);

// "1001 (40), 205 (12)": a flood's most frequent codes with their counts.
std::string FloodCodesText(const THealthFlood& Flood);

// "more than 10 records in 10 minutes", "3 or more records of one code within 60 seconds".
std::string FloodRuleText(const THealthOptions& Options);
std::string ChatterRuleText(const THealthOptions& Options);

} // namespace vok
