// SPDX-License-Identifier: GPL-3.0-or-later
// How the loader's message quotes a bad line: as it is when it is ordinary, in short (at most
// 200 bytes, control bytes escaped, its length told) when it is long or holds control bytes, so
// that a gigabyte of NULs never reaches a terminal or a message box.
#include "log/file_stream.h"
#include "log/line_splitter.h"
#include "log/loader.h"

#include <gtest/gtest.h>

#include <string>

namespace vok {
namespace {

const std::string Record = "C\t2024-03-01 08:00:00\t7\tTRUE\tFALSE\tS\td\n";
const std::string Prefix = "Improperly formatted ERRORS file, or file corrupted!\r\nLine 2: ";

std::string LoadMessage(const std::string& Bytes) {
    TErrorList Errors;
    std::string ErrMsg;
    EXPECT_FALSE(LoadErrorsBytes(Bytes, "F", Errors, ErrMsg));
    return ErrMsg;
}

TEST(BadLineMessage, QuotesOrdinaryLinesWholeAndOthersInShort) {
    const std::string A199(199, 'a');
    struct TCase {
        const char* Name;
        std::string Line;
        std::string Quoted;
    };
    const TCase Cases[] = {
        {"ordinary, with tabs", "WMX\t2024-03-01\tx", "WMX\t2024-03-01\tx"},
        {"200 bytes", std::string(200, 'b'), std::string(200, 'b')},
        {"201 bytes", std::string(201, 'b'), std::string(200, 'b') + "... (201 bytes)"},
        {"control bytes", std::string("a\0b\x1b[2J\x7f", 8), "a\\x00b\\x1b[2J\\x7f (8 bytes)"},
        {"a control byte at the cut", A199 + '\x01' + "zzz", A199 + "\\x01... (203 bytes)"},
        {"a character cut in two", A199 + "\xc3\xa9" + "zz", A199 + "... (203 bytes)"},
        {"a character ending at the cut", A199.substr(1) + "\xc3\xa9" + "zz",
         A199.substr(1) + "\xc3\xa9... (202 bytes)"},
        {"4 MiB of NULs after an x", "x" + std::string(std::size_t{4} << 20, '\0'),
         [] {
             std::string Nuls = "x";
             for (int I = 0; I < 199; ++I)
                 Nuls += "\\x00";
             return Nuls + "... (4194305 bytes)";
         }()},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(LoadMessage(Record + Case.Line + "\n" + Record), Prefix + Case.Quoted);
    }
}

// The splitter keeps no more of a bad line than the message quotes, whatever its length.
TEST(BadLineMessage, TheSplitterKeepsOnlyTheQuotedPartOfABadLine) {
    const std::string Line(std::size_t{3} << 20, 'x');
    const std::string Bytes = Record + Line + "\n";
    detail::TLineSplitter Splitter;
    detail::TSplitOutcome Outcome;
    struct TSink {
        bool Record(std::string_view, const TErrorRec&) { return true; }
    } Sink;
    Splitter.Split(Bytes.data(), Bytes.size(), Sink, Outcome);
    ASSERT_TRUE(Outcome.Failed);
    EXPECT_EQ(Outcome.FailedLine, 2u);
    EXPECT_EQ(Outcome.FailedText, std::string(200, 'x'));
    EXPECT_EQ(Outcome.FailedSize, Line.size());
}

} // namespace
} // namespace vok
