// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's own texts, byte for byte as a person sees them.

namespace vok {

inline constexpr const char* ApplicationTitle = "VOK GUI"; // also every message box's caption
inline constexpr const char* WindowTitle = "VOK - Parse ERRORS Log v2.0";

inline constexpr const char* StartStatusText = "Select an ERRORS file and click Load.";
inline constexpr const char* SelectFileText = "Select an ERRORS file first.";
inline constexpr const char* LoadFailedText = "Load failed.";

// A pass the person cancelled: what the pages showed before stays.
inline constexpr const char* AnalysisCancelledText =
    "Analysis cancelled; the pages show what they showed before.";
inline constexpr const char* HealthCancelledText =
    "Health figures cancelled; the Health page is empty until the next Analyze.";
inline constexpr const char* SearchCancelledText =
    "Search cancelled; the Details page shows what it showed before.";
inline constexpr const char* TrendCancelledText =
    "Trend cancelled; the Trends page shows what it showed before.";

} // namespace vok
