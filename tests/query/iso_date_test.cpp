// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/iso_date.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace vok {
namespace {

struct TIsoCase {
    std::string Text;
    std::optional<TCalendarDate> Date; // nullopt: refused
};

void PrintTo(const TIsoCase& Case, std::ostream* Out) {
    *Out << '"' << Case.Text << '"';
}

class TryParseIsoDateTest : public ::testing::TestWithParam<TIsoCase> {};

TEST_P(TryParseIsoDateTest, ReadsRealDatesOnly) {
    const TIsoCase& Case = GetParam();
    const TCalendarDate Untouched{1234, 5, 6};
    TCalendarDate Date = Untouched;
    EXPECT_EQ(TryParseIsoDate(Case.Text, Date), Case.Date.has_value());
    // A refused text leaves the output as it was.
    EXPECT_EQ(Date, Case.Date.value_or(Untouched));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TryParseIsoDateTest,
    ::testing::Values(
        TIsoCase{"2024-03-01", TCalendarDate{2024, 3, 1}},
        TIsoCase{"2024-02-29", TCalendarDate{2024, 2, 29}},
        TIsoCase{"2000-02-29", TCalendarDate{2000, 2, 29}},
        TIsoCase{"2023-02-29", std::nullopt}, // not a leap year
        TIsoCase{"1900-02-29", std::nullopt}, // nor is a century not divisible by 400
        TIsoCase{"2024-04-31", std::nullopt}, // the model's day texts allow it; a date does not
        TIsoCase{"2024-12-31", TCalendarDate{2024, 12, 31}}, TIsoCase{"2024-13-01", std::nullopt},
        TIsoCase{"2024-00-10", std::nullopt}, TIsoCase{"2024-01-00", std::nullopt},
        TIsoCase{"0001-01-01", TCalendarDate{1, 1, 1}},
        TIsoCase{"9999-12-31", TCalendarDate{9999, 12, 31}}, TIsoCase{"0000-01-01", std::nullopt},
        TIsoCase{"-001-01-01", std::nullopt},
        TIsoCase{"2024/03/01", TCalendarDate{2024, 3, 1}},    // bytes 5 and 8 are not examined
        TIsoCase{"2024-03-01xyz", TCalendarDate{2024, 3, 1}}, // nor anything after byte 10
        TIsoCase{"2024-03-5", TCalendarDate{2024, 3, 5}},     // a field cut short by the end
        TIsoCase{"2024-1-15", std::nullopt},                  // month "1-" does not read
        TIsoCase{"2024-03", std::nullopt},                    // no day: 0
        TIsoCase{"$7E8-03-01", TCalendarDate{2024, 3, 1}},    // fields read as the model reads
        TIsoCase{" 2024-03-01", std::nullopt}, TIsoCase{"", std::nullopt},
        TIsoCase{"today", std::nullopt}));

} // namespace
} // namespace vok
