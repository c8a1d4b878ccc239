// SPDX-License-Identifier: GPL-3.0-or-later
#include "health_figures.h"

#include "decimal.h"

#include <charconv>

namespace vok {

namespace {

// Turns the finished figures of a period into rows of text: a name, a label, the value, two
// benchmarks and a status. The small helpers each build one kind of row, so that formatting and
// judging stay in one place, and HealthFigures calls them in the order the rows are to appear.
// Separate functions put a flood's codes and the flood and chattering rules into words. Nothing is
// kept between calls; everything is read from the THealth, flood or options passed in.
THealthStatus StatusOf(double Value, double Acceptable, double Manageable) noexcept {
    if (Value <= Acceptable)
        return THealthStatus::Within;
    // Both limits are inclusive: against 6 and 12, a value of 6 is Within, 12 is still
    // AboveAcceptable and 12.5 is AboveManageable. A NaN fails both comparisons and so ends as
    // AboveManageable.
    return Value <= Manageable ? THealthStatus::AboveAcceptable : THealthStatus::AboveManageable;
}

THealthFigure Count(std::string Name, std::string Label, std::int64_t Value) {
    return {std::move(Name), std::move(Label), DecimalText(Value), {}, {}, THealthStatus::None};
}

// For a figure with two decimals but no benchmark: both benchmark texts stay empty and the status
// is None, which HealthStatusName gives as an empty text.
THealthFigure Rate(std::string Name, std::string Label, double Value) {
    return {std::move(Name), std::move(Label), TwoDecimals(Value), {}, {}, THealthStatus::None};
}

THealthFigure Benchmarked(std::string Name, std::string Label, double Value, double Acceptable,
                          double Manageable) {
    // The status is judged on the unrounded value, so 6.004 against 6 prints as 6.00 beside 6.00
    // and is still above acceptable.
    return {std::move(Name),         std::move(Label),
            TwoDecimals(Value),      TwoDecimals(Acceptable),
            TwoDecimals(Manageable), StatusOf(Value, Acceptable, Manageable)};
}

// A count beside a benchmark that is a count too.
THealthFigure CountAgainst(std::string Name, std::string Label, std::int64_t Value,
                           std::int64_t Acceptable, std::int64_t Manageable) {
    return {std::move(Name),
            std::move(Label),
            DecimalText(Value),
            DecimalText(Acceptable),
            DecimalText(Manageable),
            StatusOf(static_cast<double>(Value), static_cast<double>(Acceptable),
                     static_cast<double>(Manageable))};
}

} // namespace

// ISA-18.2 gives about 150 records a day per operator as acceptable and 300 as the most
// manageable: the 10-minute benchmarks over a day, rounded.
constexpr double AcceptablePerDay = 150;
// Over the 144 ten-minute periods of a day, 1 record each gives 144 and 2 each give 288, hence 150
// and 300.
constexpr double ManageablePerDay = 300;
// At most about 1 % of the period in flood.
constexpr double AcceptableFloodPercent = 1;
// The top ten codes at most about 1 % to 5 % of the load.
constexpr double AcceptableTopTenPercent = 1;
constexpr double ManageableTopTenPercent = 5;

const char* HealthStatusName(THealthStatus Status) noexcept {
    switch (Status) {
    case THealthStatus::Within:
        return "within";
    case THealthStatus::AboveAcceptable:
        return "above acceptable";
    case THealthStatus::AboveManageable:
        return "above manageable";
    case THealthStatus::None:
        break;
    }
    // Reached for None and for a value outside the enumeration, so the result is never a null
    // pointer.
    return "";
}

std::string TwoDecimals(double Value) {
    char Text[64];
    const auto [End, Error] =
        std::to_chars(Text, Text + sizeof Text, Value, std::chars_format::fixed, 2);
    // Fails when the text does not fit: with the point and two decimals, 64 characters leave room
    // for 61 before the point, sign included.
    if (Error != std::errc{})
        return "0.00";
    // to_chars writes no terminating zero, so the string is built from the range up to End.
    std::string Result(Text, End);
    // A small negative value such as -0.001 rounds to zero but keeps its sign.
    if (Result == "-0.00")
        Result = "0.00";
    return Result;
}

std::vector<THealthFigure> HealthFigures(const THealth& H) {
    const THealthOptions& O = H.Options;
    // The 6, 12, 1 and 2 in the labels are plain text and must be changed together with the limits
    // behind the counts. Time in flood has one limit passed twice, so it goes from Within straight
    // to AboveManageable; chattering codes do the same at 0, where a single one is enough. The
    // last four rows repeat the options, so that the figures can be read with the rules they were
    // counted by.
    return {
        Count("records", "Records", H.Total),
        Count("days", "Days", H.Days),
        Count("untimed_records", "Records without a time of day", H.Untimed),
        Count("out_of_order_records", "Records out of time order", H.OutOfOrder),
        Count("late_records", "Records too late for their flood's codes", H.Late),
        Benchmarked("per_day_average", "Records per day (average)", H.PerDay(), AcceptablePerDay,
                    ManageablePerDay),
        Count("per_day_highest", "Records in the busiest day", H.HighestDay),
        Benchmarked("per_hour_average", "Records per hour (average)", H.PerHour(),
                    AcceptablePerHour, ManageablePerHour),
        Count("per_hour_highest", "Records in the busiest hour", H.HighestHour),
        Rate("hours_above_acceptable_percent", "Hours with more than 6 records (%)",
             THealth::Percent(H.HoursAboveAcceptable, H.Hours())),
        Rate("hours_above_manageable_percent", "Hours with more than 12 records (%)",
             THealth::Percent(H.HoursAboveManageable, H.Hours())),
        Benchmarked("per_10_minutes_average", "Records per 10 minutes (average)", H.PerTenMinutes(),
                    AcceptablePerTenMinutes, ManageablePerTenMinutes),
        Count("per_10_minutes_highest", "Records in the busiest 10 minutes", H.HighestTenMinutes),
        Rate("10_minutes_above_acceptable_percent", "10 minutes with more than 1 record (%)",
             THealth::Percent(H.TenMinutesAboveAcceptable, H.TenMinutePeriods())),
        Rate("10_minutes_above_manageable_percent", "10 minutes with more than 2 records (%)",
             THealth::Percent(H.TenMinutesAboveManageable, H.TenMinutePeriods())),
        Count("floods", "Floods", static_cast<std::int64_t>(H.Floods.size())),
        Benchmarked("flood_time_percent", "Time in flood (%)", H.FloodPercent(),
                    AcceptableFloodPercent, AcceptableFloodPercent),
        Benchmarked("top_ten_percent", "Top ten codes' share of the records (%)", H.TopTenPercent(),
                    AcceptableTopTenPercent, ManageableTopTenPercent),
        Count("codes", "Codes", static_cast<std::int64_t>(H.Codes.size())),
        CountAgainst("chattering_codes", "Chattering codes", H.ChatteringCodes, 0, 0),
        Count("flood_more_than_records", "Flood: more than this many records", O.FloodRecords),
        Count("flood_window_minutes", "Flood: in a window of minutes", O.FloodMinutes),
        Count("chatter_records", "Chattering: at least this many records", O.ChatterRecords),
        Count("chatter_seconds", "Chattering: within seconds", O.ChatterSeconds),
    };
}

// Gives for instance "A1 (12), B2 (7)", in the order of TopCodes; a flood without codes gives an
// empty text.
std::string FloodCodesText(const THealthFlood& Flood) {
    std::string Text;
    for (const auto& [Code, Count] : Flood.TopCodes) {
        if (!Text.empty())
            Text += ", ";
        Text += Code;
        Text += " (";
        AppendDecimal(Text, Count);
        Text += ')';
    }
    return Text;
}

std::string FloodRuleText(const THealthOptions& Options) {
    // Strictly more, as the flood rule counts: the defaults read "more than 10 records in 10
    // minutes", so 10 records are not yet a flood.
    return "more than " + DecimalText(Options.FloodRecords) +
           (Options.FloodRecords == 1 ? " record in " : " records in ") +
           DecimalText(Options.FloodMinutes) + " minutes";
}

std::string ChatterRuleText(const THealthOptions& Options) {
    // Here the limit itself is enough, unlike in the flood rule: with the default of 3, three
    // records already make a burst.
    return DecimalText(Options.ChatterRecords) + " or more records of one code within " +
           DecimalText(Options.ChatterSeconds) + " seconds";
}

} // namespace vok
