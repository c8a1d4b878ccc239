// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/pattern_literals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vok {
namespace {

using TLiterals = std::vector<std::string>;

TEST(RequiredLiterals, KeepsOnlyWhatEveryMatchHolds) {
    struct TCase {
        std::string Pattern;
        TLiterals Literals;
    };
    const TCase Cases[] = {
        {"timeout", {"timeout"}},
        {"axis [0-9]+ .*error", {"axis ", "error", " "}},
        {"^Axis 3$", {"Axis 3"}},
        // A quantifier that allows none drops its byte; one that repeats ends the run after it.
        {"ab?c", {"a", "c"}},
        {"ab*cd", {"cd", "a"}},
        {"ab+cd", {"ab", "cd"}},
        {"ab{0,3}cd", {"cd", "a"}},
        {"ab{,3}cd", {"cd", "a"}},
        {"ab{2}cd", {"ab", "cd"}},
        {"ab{1,}?cd", {"ab", "cd"}},
        {"ab*+cd", {"cd", "a"}},
        // Groups, classes and escapes that stand for more than one byte end a run.
        {"over(load)?ed", {"over", "ed"}},
        {"slave (1|2)[0-9] lost", {"slave ", " lost"}},
        {"a\\d+b\\s", {"a", "b"}},
        {"x[]a]y", {"x", "y"}},
        {"x[^]a]y", {"x", "y"}},
        {"x[[:alpha:]]y", {"x", "y"}},
        {"x(?:a|b)y", {"x", "y"}},
        // Escaped punctuation is itself; non-ASCII bytes are themselves.
        {"3\\.5\\+ mm", {"3.5+ mm"}},
        {"caf\xc3\xa9 ok", {"caf\xc3\xa9 ok"}},
        // A brace that is not a quantifier is not taken for a literal either.
        {"a{b}c", {"b}c", "a"}},
        // Nothing required, or not understood here: no literal at all.
        {"timeout|overload", {}},
        {"(?i)abc", {}},
        {"(?x)a b c", {}},
        {"a(?=b)c", {}},
        {"(*ACCEPT)abc", {}},
        {"ab(c(*ACCEPT))de", {}},
        {"\\Qa|b\\E", {}},
        {"a\\x41b", {}},
        {"a\\p{L}b", {}},
        {"(a)\\1b", {}},
        {"ab[[:]x|y:]", {}},
        {".*", {}},
        {"", {}},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(RequiredLiterals(Case.Pattern), Case.Literals) << Case.Pattern;
}

} // namespace
} // namespace vok
