// SPDX-License-Identifier: GPL-3.0-or-later
// Logs written by Windows tools: a UTF-8 byte-order mark, or UTF-16, read as the same text in
// UTF-8 would be; other encodings refused with a message that names them.

#include "log/follow.h"
#include "log/loader.h"
#include "tests/support/encoded_copies.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace vok {
namespace {

using namespace std::string_literals;
using test::TCopyEncoding;

// Writes the same log text to temporary files in several encodings, loads them, and compares the
// records, line counts and messages with those of plain UTF-8. Each file lives as long as its
// TempFile, which picks a name, takes whole contents or additions, and deletes the file at the
// end. The follow tests depend on order: load the file, take the position from the loaded list,
// append to the file, then run a follow step with that same list and position.
class TempFile {
public:
    TempFile() {
        // A random number and a clock reading keep names apart between test processes and between
        // files of one test. Nothing is created here, so a test must call Write before it loads.
        Path_ =
            std::filesystem::temp_directory_path() /
            ("vok_encoded_" + std::to_string(std::random_device{}()) + "_" +
             std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + ".log");
    }
    ~TempFile() {
        // The overload with an error code doesn't throw when the file can't be removed, which
        // matters in a destructor.
        std::error_code Ignored;
        std::filesystem::remove(Path_, Ignored);
    }
    std::string Name() const { return Path_.string(); }
    void Write(const std::string& Bytes) const {
        // Binary mode keeps Windows from turning each 0x0A byte into two, which would break UTF-16
        // text. The temporary stream closes at the end of the statement, so the bytes are in the
        // file before the next call reads it.
        std::ofstream(Path_, std::ios::binary | std::ios::trunc) << Bytes;
    }
    void Append(const std::string& Bytes) const {
        std::ofstream(Path_, std::ios::binary | std::ios::app) << Bytes;
    }

private:
    std::filesystem::path Path_;
};

std::string Sample() {
    std::ifstream In(std::string(VOK_FIXTURES_DIR) + "/../../examples/ERRORS.log",
                     std::ios::binary);
    // A sample that can't be opened gives an empty string, not an error; the size check in the
    // test that uses it catches that.
    return std::string(std::istreambuf_iterator<char>(In), {});
}

// Beyond ASCII, as a Windows tool in another language writes it: two-, three- and four-byte
// characters.
const std::string WideLine = "421\t2026-09-30 23:59:59.999\t205\tTRUE\tFALSE\tAchse\xc3\xa9"
                             "\t\xc3\x9c"
                             "bertemperatur \xe6\xb8\xa9\xe5\xba\xa6 \xf0\x9f\x94\xa5\r\n";

// Turns each record into one line of text, with its day number and group, so that two lists
// compare with a single EXPECT_EQ and a mismatch prints readable rows.
std::vector<std::string> Describe(const TErrorList& Errors) {
    std::vector<std::string> Rows;
    for (std::size_t I = 0; I < Errors.size(); ++I) {
        const TErrorRec R = Errors[I];
        Rows.push_back(std::string(R.Column1) + "|" + std::string(R.DateText) + "|" +
                       std::string(R.TimeText) + "|" + std::string(R.CodeText) + "|" +
                       std::string(R.Source) + "|" + std::string(R.Description) + "|" +
                       std::to_string(R.DayNumber) + "|" + std::to_string(Errors.GroupAt(I)));
    }
    return Rows;
}

TEST(EncodedLogs, EveryEncodingLoadsTheSameRecordsAsUtf8) {
    const std::string Text = Sample() + WideLine;
    // Without this, a missing sample would leave WideLine alone and the comparison would still
    // pass with a single record.
    ASSERT_GT(Text.size(), WideLine.size() * 10);
    TempFile Plain;
    Plain.Write(Text);
    TErrorList Expected;
    std::string ErrMsg;
    ASSERT_TRUE(LoadErrorsFile(Plain.Name(), Expected, ErrMsg)) << ErrMsg;
    // The text ends with a complete line, so a live load has nothing to hold back and both modes
    // must give the same records.
    for (const TLoadMode Mode : {TLoadMode::Snapshot, TLoadMode::Live}) {
        for (const TCopyEncoding Encoding : test::CopyEncodings) {
            TempFile File;
            File.Write(test::EncodedCopy(Text, Encoding));
            TErrorList Errors;
            ASSERT_TRUE(LoadErrorsFile(File.Name(), Errors, ErrMsg, {}, nullptr, Mode))
                << test::NameOf(Encoding) << ": " << ErrMsg;
            EXPECT_EQ(Describe(Errors), Describe(Expected)) << test::NameOf(Encoding);
            EXPECT_EQ(Errors.Origin().Lines, Expected.Origin().Lines) << test::NameOf(Encoding);
        }
    }
}

// A live UTF-16 log is read up to its last complete line in characters: a writer may be in the
// middle of the next line, or of the character after the line end.
TEST(EncodedLogs, ALiveUtf16LogIsReadToItsLastCompleteLine) {
    const std::string Line = "1\t2026-09-01 07:01:40.221\t1105\tTRUE\tFALSE\tMotion\tVelocity\r\n";
    for (const bool BigEndian : {false, true}) {
        // EncodedCopy supplies the byte-order mark the loader needs; Utf16Bytes adds none, so its
        // result can follow text already in the file.
        const std::string Whole = test::EncodedCopy(
            Line + Line, BigEndian ? TCopyEncoding::Utf16Be : TCopyEncoding::Utf16Le);
        const std::string Started = test::Utf16Bytes("2\t2026-09", BigEndian);
        // Nothing, half a character, or all 18 bytes of the nine characters of an unfinished line:
        // each must leave exactly the two complete lines.
        for (const std::size_t Extra : {std::size_t{0}, std::size_t{1}, Started.size()}) {
            TempFile File;
            File.Write(Whole + Started.substr(0, Extra));
            TErrorList Errors;
            std::string ErrMsg;
            ASSERT_TRUE(LoadErrorsFile(File.Name(), Errors, ErrMsg, {}, nullptr, TLoadMode::Live))
                << ErrMsg;
            EXPECT_EQ(Errors.size(), 2u) << BigEndian << " " << Extra;
            EXPECT_EQ(Errors.Origin().Lines, 2u) << BigEndian << " " << Extra;
        }
    }
}

TEST(EncodedLogs, ABadLineIsNamedByItsLineNumberAndQuotedAsText) {
    const std::string Good = "1\t2026-09-01 07:01:40.221\t1105\tTRUE\tFALSE\tMotion\tVelocity\r\n";
    // The literal is split because a hex escape takes every hex digit after it: joined, "\x9c"
    // would swallow the "be" of "bertemperatur".
    const std::string Bad = "\xc3\x9c"
                            "bertemperatur";
    for (const TCopyEncoding Encoding : test::CopyEncodings) {
        TempFile File;
        File.Write(test::EncodedCopy(Good + Good + Bad + "\r\n" + Good, Encoding));
        TErrorList Errors;
        std::string ErrMsg;
        EXPECT_FALSE(LoadErrorsFile(File.Name(), Errors, ErrMsg)) << test::NameOf(Encoding);
        EXPECT_EQ(ErrMsg, "Improperly formatted ERRORS file, or file corrupted!\r\nLine 3: " + Bad)
            << test::NameOf(Encoding);
    }
}

TEST(EncodedLogs, OtherEncodingsAreRefusedByName) {
    const std::string Line = "1\t2026-09-01 07:01:40.221\t1105\tTRUE\tFALSE\tMotion\tVelocity\r\n";
    const std::string Utf16 = test::Utf16Bytes(Line, false);
    std::string Utf32;
    // Little-endian UTF-32 of an ASCII character is its byte and three NULs. The s suffix is
    // needed: it keeps the literal's length, where a plain literal would end at its first NUL.
    for (const char C : Line)
        Utf32 += std::string(1, C) + "\0\0\0"s;
    struct TCase {
        std::string Bytes;
        std::string Starts;
    };
    // The UTF-32 little-endian mark FF FE 00 00 begins with the UTF-16 one, FF FE, so the longer
    // mark has to be recognised first or the file would pass for UTF-16. The big-endian case is a
    // mark with no text after it.
    const TCase Cases[] = {
        {Utf16, "UTF-16 without a byte-order mark is not supported"},
        {test::Utf16Bytes(Line, true), "UTF-16 without a byte-order mark is not supported"},
        {"\xFF\xFE\0\0"s + Utf32, "UTF-32 (little-endian byte-order mark) is not supported"},
        {"\0\0\xFE\xFF"s, "UTF-32 (big-endian byte-order mark) is not supported"},
        {Utf32, "UTF-32 without a byte-order mark is not supported"},
    };
    for (const TCase& Case : Cases) {
        TempFile File;
        File.Write(Case.Bytes);
        for (const TLoadMode Mode : {TLoadMode::Snapshot, TLoadMode::Live}) {
            TErrorList Errors;
            std::string ErrMsg;
            EXPECT_FALSE(LoadErrorsFile(File.Name(), Errors, ErrMsg, {}, nullptr, Mode));
            // rfind from position 0 matches only at the start, so this tests the message's
            // beginning and leaves the rest free.
            EXPECT_EQ(ErrMsg.rfind(Case.Starts, 0), 0u) << ErrMsg;
            EXPECT_NE(ErrMsg.find(File.Name()), std::string::npos) << ErrMsg;
            EXPECT_TRUE(Errors.empty());
        }
    }
}

const std::string L1 = "1\t2026-09-01 07:01:40.221\t1105\tTRUE\tFALSE\tMotion\tVelocity\r\n";
const std::string L2 = "2\t2026-09-01 07:26:52.947\t2003\tTRUE\tTRUE\tEtherCAT\tSlave\r\n";

// Following goes on in the file's bytes, the mark included, for a list loaded either way, for one
// whose only line is unfinished, and for a follower that starts at the file's first byte.
TEST(EncodedLogs, AMarkedUtf8LogIsFollowed) {
    for (const TLoadMode Mode : {TLoadMode::Snapshot, TLoadMode::Live}) {
        // The second text lacks only the two bytes of L2's line end, so the follower later meets
        // the end of a line that the load saw unfinished.
        for (const std::string& Initial : {L1, L1 + L2.substr(0, L2.size() - 2)}) {
            TempFile File;
            File.Write("\xEF\xBB\xBF" + Initial);
            TErrorList Errors;
            std::string ErrMsg;
            ASSERT_TRUE(LoadErrorsFile(File.Name(), Errors, ErrMsg, {}, nullptr, Mode)) << ErrMsg;
            // Taken before the append, so that the position marks the end of what was loaded.
            TFollowPosition Position = FollowPositionOf(Errors);
            // Initial excludes the mark, so its size is an offset into the text alone. The first
            // case appends L2 and L1, the second "\r\n" and L1; both files end up as the mark, L1,
            // L2, L1.
            File.Append((L1 + L2).substr(Initial.size()) + L1);
            const TFollowStep Step = AppendErrorsFile(File.Name(), Errors, Position);
            ASSERT_EQ(Step.Status, TFollowStatus::Appended) << Step.Message;
            TErrorList Plain;
            ASSERT_TRUE(LoadErrorsBytes(L1 + L2 + L1, "F", Plain, ErrMsg)) << ErrMsg;
            // A line read twice, or lost at the join between load and follow, would show here as a
            // differing row.
            EXPECT_EQ(Describe(Errors), Describe(Plain));
            EXPECT_EQ(Position.Lines, 3u);
        }
    }
    TempFile File;
    File.Write("\xEF\xBB\xBF" + L1 + L2);
    // No load comes first here, so the follow step itself has to get past the mark to find both
    // records.
    std::optional<TFollowPosition> Position = FollowFromStart(File.Name());
    ASSERT_TRUE(Position);
    TErrorList New;
    const TFollowStep Step = AppendErrorsFile(File.Name(), New, *Position);
    EXPECT_EQ(Step.Status, TFollowStatus::Appended) << Step.Message;
    EXPECT_EQ(Step.NewRecords, 2u);
}

TEST(EncodedLogs, FollowingAUtf16LogStopsWithAMessage) {
    for (const TCopyEncoding Encoding : {TCopyEncoding::Utf16Le, TCopyEncoding::Utf16Be}) {
        TempFile File;
        File.Write(test::EncodedCopy(L1, Encoding));
        TErrorList Errors;
        std::string ErrMsg;
        ASSERT_TRUE(LoadErrorsFile(File.Name(), Errors, ErrMsg, {}, nullptr, TLoadMode::Live))
            << ErrMsg;
        TFollowPosition Position = FollowPositionOf(Errors);
        // The added line carries no mark of its own, as when a writer goes on with an open log.
        File.Append(test::Utf16Bytes(L2, Encoding == TCopyEncoding::Utf16Be));
        const TFollowStep Step = AppendErrorsFile(File.Name(), Errors, Position);
        EXPECT_EQ(Step.Status, TFollowStatus::Unsupported);
        EXPECT_EQ(Step.Message.rfind("Following a UTF-16 file is not supported", 0), 0u)
            << Step.Message;
        // The refused step must leave the loaded record in place and add none.
        EXPECT_EQ(Errors.size(), 1u);
    }
}

} // namespace
} // namespace vok
