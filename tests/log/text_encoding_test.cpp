// SPDX-License-Identifier: GPL-3.0-or-later
// Telling a log's encoding from its first bytes, and converting UTF-16 piece by piece.

#include "log/text_encoding.h"
#include "log/utf16_decoder.h"
#include "tests/support/encoded_copies.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vok::detail {
namespace {

using namespace std::string_literals;

const std::string Line = "C\t2024-03-01 08:00:00\t205\tTRUE\tFALSE\tAxis1\tdesc\r\n";

TEST(DetectEncoding, TellsEachMarkAndMarklessWideText) {
    struct TCase {
        const char* Name;
        std::string First;
        TTextEncoding Expected;
    };
    const TCase Cases[] = {
        {"plain", Line + Line, TTextEncoding::Utf8},
        {"empty", "", TTextEncoding::Utf8},
        {"utf-8 mark", "\xEF\xBB\xBF" + Line, TTextEncoding::Utf8Marked},
        {"utf-16 le mark", "\xFF\xFE" + test::Utf16Bytes(Line, false), TTextEncoding::Utf16Le},
        {"utf-16 be mark", "\xFE\xFF" + test::Utf16Bytes(Line, true), TTextEncoding::Utf16Be},
        {"utf-32 le mark", "\xFF\xFE\0\0C\0\0\0"s, TTextEncoding::Utf32Le},
        {"utf-32 be mark", "\0\0\xFE\xFF\0\0\0C"s, TTextEncoding::Utf32Be},
        {"utf-16 le no mark", test::Utf16Bytes(Line + Line, false), TTextEncoding::Utf16Unmarked},
        {"utf-16 be no mark", test::Utf16Bytes(Line + Line, true), TTextEncoding::Utf16Unmarked},
        {"utf-16 le no mark, cut short", test::Utf16Bytes(Line, false).substr(0, 41),
         TTextEncoding::Utf16Unmarked},
        {"utf-16 no mark, a CJK description",
         test::Utf16Bytes("C\t2024-03-01 08:00:00\t205\tTRUE\tFALSE\tAxis1\t\xe6\xb8\xa9\r\n",
                          false),
         TTextEncoding::Utf16Unmarked},
        {"utf-32 le no mark",
         "C\0\0\0\t\0\0\0"
         "2\0\0\0"
         "0\0\0\0\n\0\0\0"s,
         TTextEncoding::Utf32Unmarked},
        {"utf-32 be no mark",
         "\0\0\0C\0\0\0\t\0\0\0"
         "2\0\0\0"
         "0\0\0\0\n"s,
         TTextEncoding::Utf32Unmarked},
        // A stray NUL in a UTF-8 line is a bad line like any other, for the loader to quote.
        {"utf-8 with a NUL", "C\t2024-03-01\0 08:00:00\t205\r\n"s, TTextEncoding::Utf8},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(DetectEncoding(Case.First), Case.Expected) << Case.Name;
}

// Every split of the bytes into two pieces gives the same text as the whole, in both byte
// orders: an odd byte or half a surrogate pair at a piece's end is carried to the next.
TEST(Utf16Decoder, ConvertsTheSameAcrossEveryPieceBoundary) {
    // ASCII long enough for the word-at-a-time path, then two-, three- and four-byte characters.
    const std::string Text = "Axis1 temperature high: "
                             "\xc3\xa9\xc3\x9c \xe6\xb8\xa9\xe5\xba\xa6 \xf0\x9f\x98\x80 end\r\n";
    for (const bool BigEndian : {false, true}) {
        const std::string Bytes = test::Utf16Bytes(Text, BigEndian);
        for (std::size_t Cut = 0; Cut <= Bytes.size(); ++Cut) {
            TUtf16Decoder Decoder(BigEndian);
            std::vector<char> Out(TUtf16Decoder::MaxOutput(Bytes.size()) * 2 + 12);
            std::size_t Made = Decoder.Decode(Bytes.data(), Cut, Out.data());
            Made += Decoder.Decode(Bytes.data() + Cut, Bytes.size() - Cut, Out.data() + Made);
            Made += Decoder.Finish(Out.data() + Made);
            EXPECT_EQ(std::string(Out.data(), Made), Text) << BigEndian << " cut at " << Cut;
        }
    }
}

TEST(Utf16Decoder, MakesUnpairedSurrogatesAndALastOddByteReplacementCharacters) {
    const std::string Replacement = "\xEF\xBF\xBD";
    struct TCase {
        const char* Name;
        std::string Bytes; // little-endian
        std::string Expected;
    };
    const TCase Cases[] = {
        {"lone high then ASCII",
         "\x3D\xD8"
         "A\0"s,
         Replacement + "A"},
        {"lone low",
         "A\0\x00\xDC"
         "B\0"s,
         "A" + Replacement + "B"},
        {"high at the end", "A\0\x3D\xD8"s, "A" + Replacement},
        {"two highs then a low", "\x3D\xD8\x3D\xD8\x00\xDE"s, Replacement + "\xf0\x9f\x98\x80"},
        {"odd last byte", "A\0B"s, "A" + Replacement},
    };
    for (const TCase& Case : Cases) {
        TUtf16Decoder Decoder(false);
        std::vector<char> Out(TUtf16Decoder::MaxOutput(Case.Bytes.size()) +
                              TUtf16Decoder::FinishBytes);
        std::size_t Made = Decoder.Decode(Case.Bytes.data(), Case.Bytes.size(), Out.data());
        Made += Decoder.Finish(Out.data() + Made);
        EXPECT_EQ(std::string(Out.data(), Made), Case.Expected) << Case.Name;
        EXPECT_LE(Made, Out.size()) << Case.Name;
    }
}

} // namespace
} // namespace vok::detail
