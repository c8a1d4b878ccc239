// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/text.h"

#include <gtest/gtest.h>

#include <string>

namespace vok {
namespace {

TEST(TrimBlanks, CutsEveryByteUpTo32AtBothEndsOnly) {
    struct TCase {
        std::string Text;
        std::string Trimmed;
    };
    const TCase Cases[] = {
        {" 17 ", "17"},
        {"\t\r\n 17\x01\x1f", "17"},
        {"two  words", "two  words"},
        {"  inner\tgap  ", "inner\tgap"},
        {std::string("\0x\0", 3), "x"},
        {"\x7f"
         "x\x7f",
         "\x7f"
         "x\x7f"},                                  // DEL is above 32
        {"\xc2\xa0x\xc2\xa0", "\xc2\xa0x\xc2\xa0"}, // so are UTF-8 bytes
        {" \t ", ""},
        {"", ""},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(TrimBlanks(Case.Text), Case.Trimmed) << Case.Text;
}

TEST(AsciiUpper, ChangesOnlyAsciiLetters) {
    EXPECT_EQ(AsciiUpper("abc xyz AZ 09 `{@["), "ABC XYZ AZ 09 `{@[");
    // é (c3 a9) and ÿ (c3 bf) keep their bytes: non-ASCII letters are matched case-sensitively.
    EXPECT_EQ(AsciiUpper("caf\xc3\xa9 \xc3\xbf"), "CAF\xc3\xa9 \xc3\xbf");
    EXPECT_EQ(AsciiUpper(""), "");
}

} // namespace
} // namespace vok
