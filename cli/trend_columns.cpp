// SPDX-License-Identifier: GPL-3.0-or-later
#include "trend_columns.h"

#include "command_support.h"

#include "query/calendar.h"
#include "query/decimal.h"

namespace vok::cli {

// Words the closing texts of a trend, for a single file and a set alike: the refusal when a period
// needs too many buckets, and the status line after the table.
std::string TooManyBucketsText(const TTrend& Trend) {
    std::string Text = "Too many buckets: the period spans ";
    // Both end days count, so days 10 to 12 span 12 - 10 + 1 = 3. The widening makes the
    // subtraction run in 64 bits.
    AppendDecimal(Text, std::int64_t{Trend.LastDay} - Trend.FirstDay + 1);
    Text += " days, more than ";
    AppendDecimal(Text, MaxBuckets);
    Text += " buckets by ";
    Text += BucketSizeName(Trend.Size);
    Text += "; choose a larger --by or a shorter period.";
    return Text;
}

std::string TrendStatusText(const TTrend& Trend) {
    if (Trend.BucketCount() == 0)
        return NoErrorsInRangeText;
    std::string Text = "Num of errors: ";
    AppendDecimal(Text, Trend.Total);
    Text += "   Buckets: ";
    AppendDecimal(Text, Trend.BucketCount());
    Text += " by ";
    Text += BucketSizeName(Trend.Size);
    Text += " from ";
    Text += DayText(Trend.FirstDay);
    Text += " to ";
    Text += DayText(Trend.LastDay);
    return Text;
}

} // namespace vok::cli
