// SPDX-License-Identifier: GPL-3.0-or-later
// The one rule of where lines end (log/line_ends.h), which the loader, the streamed reading, the
// follower and a live file's reader all cut their bytes by.
#include "log/file_reader.h"
#include "log/line_ends.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace vok::detail {
namespace {

constexpr std::size_t None = NotFound;

struct TEndsCase {
    const char* Name;
    std::string Bytes;
    std::size_t From;
    // NextLineStart(Bytes, From, size, Final) with Final false, then true.
    std::size_t Next;
    std::size_t NextFinal;
    // CompleteLinesEnd(Bytes, From, size, Final) with Final false, then true.
    std::size_t Complete;
    std::size_t CompleteFinal;
};

void PrintTo(const TEndsCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class LineEnds : public ::testing::TestWithParam<TEndsCase> {};

TEST_P(LineEnds, FirstAndLastLineEndAsTheRuleSays) {
    const TEndsCase& C = GetParam();
    const char* Data = C.Bytes.data();
    const std::size_t Size = C.Bytes.size();
    EXPECT_EQ(NextLineStart(Data, C.From, Size, false), C.Next);
    EXPECT_EQ(NextLineStart(Data, C.From, Size, true), C.NextFinal);
    EXPECT_EQ(CompleteLinesEnd(Data, C.From, Size, false), C.Complete);
    EXPECT_EQ(CompleteLinesEnd(Data, C.From, Size, true), C.CompleteFinal);
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(
    Cases, LineEnds,
    ::testing::Values(
        // name, bytes, from: next, next final; complete, complete final
        TEndsCase{"empty input", "", 0, None, 0, 0, 0},
        TEndsCase{"no line end", "abc", 0, None, 3, 0, 0}, TEndsCase{"LF", "ab\ncd", 0, 3, 3, 3, 3},
        TEndsCase{"lone CR", "ab\rcd", 0, 3, 3, 3, 3},
        TEndsCase{"CR LF is one line end", "ab\r\ncd", 0, 4, 4, 4, 4},
        TEndsCase{"LF at the end", "ab\n", 0, 3, 3, 3, 3},
        TEndsCase{"CR at the end of the buffer waits for the next byte", "ab\r", 0, None, 3, 0, 3},
        TEndsCase{"a CR at the end after a whole line", "ab\ncd\r", 0, 3, 3, 3, 6},
        TEndsCase{"CR before a CR at the end", "a\rb\r", 0, 2, 2, 2, 4},
        TEndsCase{"CR LF then a CR at the end", "a\r\nb\r", 0, 3, 3, 3, 5},
        TEndsCase{"blank lines", "\n\n", 0, 1, 1, 2, 2},
        TEndsCase{"blank CR LF lines", "a\r\n\r\nb", 0, 3, 3, 5, 5},
        TEndsCase{"Ctrl-Z ends its line",
                  "ab\x1a"
                  "cd",
                  0, 3, 3, 3, 3},
        TEndsCase{"Ctrl-Z alone", "\x1a", 0, 1, 1, 1, 1},
        TEndsCase{"Ctrl-Z before a line end",
                  "ab\x1a"
                  "cd\n",
                  0, 3, 3, 6, 6},
        TEndsCase{"Ctrl-Z decides the CR before it", "ab\r\x1a", 0, 3, 3, 4, 4},
        TEndsCase{"Ctrl-Z after a CR LF", "a\r\n\x1a", 0, 3, 3, 4, 4},
        TEndsCase{"from a later byte", "ab\ncd\nef", 4, 6, 6, 6, 6},
        TEndsCase{"from after the last line end", "ab\ncd\nef", 7, None, 8, 7, 7},
        TEndsCase{"from a CR LF's LF", "ab\r\ncd", 3, 4, 4, 4, 4},
        TEndsCase{"from the end", "ab\n", 3, None, 3, 3, 3},
        TEndsCase{"an LF beyond a search window",
                  std::string(70000, 'x') + "\n" + std::string(10, 'y'), 0, 70001, 70001, 70001,
                  70001},
        TEndsCase{"lone CRs across a search window", std::string(65535, 'x') + "\r" + "\n" + "z", 0,
                  65537, 65537, 65537, 65537},
        TEndsCase{"a CR at a search window's end", std::string(65535, 'x') + "\r" + "z", 0, 65536,
                  65536, 65536, 65536}));

TEST(LineEnds, AnLfAfterAnUndecidedCrBelongsToIt) {
    EXPECT_EQ(LineStartAfterCr("\nab"), 1u);
    EXPECT_EQ(LineStartAfterCr("\rab"), 0u);
    EXPECT_EQ(LineStartAfterCr("ab"), 0u);
}

// The rule over characters of two bytes: what a live UTF-16 log is read up to.
TEST(LineEnds, CharactersOfMoreThanOneByteFollowTheSameRule) {
    const std::u16string Text = u"ab\r\ncd\re";
    const auto Unit = [&Text](std::size_t I) { return Text[I]; };
    EXPECT_EQ(CompleteLinesEndOf(Unit, 0, Text.size(), false), 7u);
    EXPECT_EQ(CompleteLinesEndOf(Unit, 0, 7, false), 4u);
    EXPECT_EQ(CompleteLinesEndOf(Unit, 0, 7, true), 7u);
    EXPECT_EQ(CompleteLinesEndOf(Unit, 5, 7, false), 5u);
}

std::string TempPath() {
    return (std::filesystem::temp_directory_path() /
            ("vok_ends_" + std::to_string(std::random_device{}()) + "_" +
             std::to_string(std::chrono::steady_clock::now().time_since_epoch().count())))
        .string();
}

// A live file is read up to the end of its last complete line, found from its back in windows:
// a CR at the end of the file waits, one at the end of an earlier window does not.
TEST(LineEnds, ALiveFileIsReadToItsLastCompleteLine) {
    struct TFileCase {
        const char* Name;
        std::string Bytes;
        std::uint64_t Size;
    };
    const std::string Long(70000, 'x');
    const std::vector<TFileCase> Cases = {
        {"empty", "", 0},
        {"no line end", "abc", 0},
        {"LF", "ab\ncd", 3},
        {"CR at the end", "ab\ncd\r", 3},
        {"CR LF at the end", "ab\ncd\r\n", 7},
        {"Ctrl-Z after the last line end", "ab\ncd\x1a" + std::string("ef"), 6},
        {"a line longer than a window", "ab\n" + Long, 3},
        {"a CR ending a window before the last", "ab\r" + std::string(65536, 'x'), 3},
        {"a CR before a long last line", Long + "\r" + std::string(65536, 'y'), 70001},
        {"a NUL is a byte like any other", "a\0\n\0"s, 3},
    };
    for (const TFileCase& Case : Cases) {
        const std::string Path = TempPath();
        std::ofstream(Path, std::ios::binary) << Case.Bytes;
        {
            const std::unique_ptr<TInputFile> File = TInputFile::Open(Path, TOpenMode::Live);
            ASSERT_TRUE(File) << Case.Name;
            EXPECT_EQ(File->Size(), Case.Size) << Case.Name;
            EXPECT_EQ(File->FullSize(), Case.Bytes.size()) << Case.Name;
        }
        std::filesystem::remove(Path);
    }
}

TEST(LineEnds, ALiveUtf16FileIsReadToItsLastCompleteCharacterLine) {
    // Little-endian "ab\r\ncd\re" after a mark of two bytes, then half a character.
    const std::string Bytes = "\xff\xfe"
                              "a\0b\0\r\0\n\0c\0d\0\r\0e\0\r"s;
    const std::string Path = TempPath();
    std::ofstream(Path, std::ios::binary) << Bytes;
    {
        const std::unique_ptr<TInputFile> File = TInputFile::Open(Path, TOpenMode::Watch);
        ASSERT_TRUE(File);
        EXPECT_EQ(File->CompleteLinesEnd(2, 2, false), 2u + 2 * 7);
        EXPECT_EQ(File->CompleteLinesEnd(2, 2, true), 2u); // read big-endian: no line end
    }
    std::filesystem::remove(Path);
}

} // namespace
} // namespace vok::detail
