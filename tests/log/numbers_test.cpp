// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/numbers.h"

#include <gtest/gtest.h>

#include <string>

namespace vok {
namespace {

struct NumberCase {
    std::string Text;
    std::int32_t Expected;
};

class StrToIntOrInvalidTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(StrToIntOrInvalidTest, ReadsOrRefuses) {
    EXPECT_EQ(StrToIntOrInvalid(GetParam().Text), GetParam().Expected)
        << "text: '" << GetParam().Text << "'";
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(
    Cases, StrToIntOrInvalidTest,
    ::testing::Values(
        // decimal, signs and leading blanks
        NumberCase{" 42", 42}, NumberCase{"+7", 7}, NumberCase{"-15", -15}, NumberCase{"007", 7},
        NumberCase{"\t 3", 3}, NumberCase{"0", 0}, NumberCase{"-0", 0},
        // radix prefixes
        NumberCase{"$1F", 31}, NumberCase{"x1F", 31}, NumberCase{"X1f", 31}, NumberCase{"0x1F", 31},
        NumberCase{"0X3E9", 1001}, NumberCase{"%101", 5}, NumberCase{"&17", 15},
        NumberCase{"-$10", -16}, NumberCase{"+0x10", 16},
        // refused forms
        NumberCase{"42 ", InvalidNumber}, NumberCase{"4 2", InvalidNumber},
        NumberCase{"- 5", InvalidNumber}, NumberCase{"1e3", InvalidNumber},
        NumberCase{"&8", InvalidNumber}, NumberCase{"%2", InvalidNumber},
        NumberCase{"0x", InvalidNumber}, NumberCase{"$", InvalidNumber},
        NumberCase{"", InvalidNumber}, NumberCase{"   ", InvalidNumber},
        NumberCase{"-", InvalidNumber}, NumberCase{"+-1", InvalidNumber},
        NumberCase{"1.0", InvalidNumber}, NumberCase{"0xG", InvalidNumber},
        NumberCase{"\xC2\xB2", InvalidNumber}, NumberCase{"\n5", InvalidNumber},
        // -99999 itself cannot be told from bad text
        NumberCase{"-99999", InvalidNumber},
        // NUL ends the text
        NumberCase{"12\0abc"s, 12}, NumberCase{"\0"s + "12", InvalidNumber},
        NumberCase{"0x1f\0zz"s, 31},
        // the 32-bit range: a value outside it is refused, never cut to 32 bits
        NumberCase{"2147483647", 2147483647}, NumberCase{"-2147483648", -2147483647 - 1},
        NumberCase{"2147483648", InvalidNumber}, NumberCase{"-2147483649", InvalidNumber},
        NumberCase{"$7FFFFFFF", 2147483647}, NumberCase{"$80000000", InvalidNumber},
        NumberCase{"$FFFFFFFF", InvalidNumber}, NumberCase{"4294967297", InvalidNumber},
        NumberCase{"9223372036854775808", InvalidNumber},
        NumberCase{"99999999999999999999999", InvalidNumber},
        // leading zeros never count against the range
        NumberCase{std::string(200, '0') + "5", 5}));

TEST(StrToIntOrInvalid, RefusesTextLongerThan255Bytes) {
    const std::string Padded255 = std::string(254, ' ') + "7";
    const std::string Padded256 = std::string(255, ' ') + "7";
    EXPECT_EQ(StrToIntOrInvalid(Padded255), 7);
    EXPECT_EQ(StrToIntOrInvalid(Padded256), InvalidNumber);
    // The length counts before the NUL cuts the text.
    EXPECT_EQ(StrToIntOrInvalid("7" + std::string(255, '\0')), InvalidNumber);
}

} // namespace
} // namespace vok
