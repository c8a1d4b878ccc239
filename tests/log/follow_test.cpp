// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/follow.h"
#include "log/loader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace vok {
namespace {

std::string Rec(const std::string& Code, const std::string& Description = "desc",
                const std::string& Date = "2024-03-01") {
    return "C\t" + Date + " 08:00:00\t" + Code + "\tTRUE\tFALSE\tAxis1\t" + Description;
}

class TempLog {
public:
    TempLog() {
        // Unique across the test processes that ctest runs side by side.
        Path_ = std::filesystem::temp_directory_path() /
                ("vok_follow_" + std::to_string(std::random_device{}()) + "_" +
                 std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "_" +
                 std::to_string(Counter_++) + ".log");
        std::filesystem::remove(Path_);
    }
    ~TempLog() {
        std::error_code Ignored;
        std::filesystem::remove(Path_, Ignored);
        std::filesystem::remove(Path_.string() + ".new", Ignored);
        std::filesystem::remove(Old(), Ignored);
    }
    // Where a rotation puts the file.
    std::string Old() const { return Path_.string() + ".1"; }
    void AppendToOld(const std::string& Bytes) const {
        std::ofstream(Old(), std::ios::binary | std::ios::app) << Bytes;
    }
    std::string Name() const { return Path_.string(); }
    void Write(const std::string& Bytes) const {
        std::ofstream(Path_, std::ios::binary | std::ios::trunc) << Bytes;
    }
    void Append(const std::string& Bytes) const {
        std::ofstream(Path_, std::ios::binary | std::ios::app) << Bytes;
    }

private:
    static inline int Counter_ = 0;
    std::filesystem::path Path_;
};

// Everything a record shows, so that two lists can be compared record by record.
std::vector<std::string> Describe(const TErrorList& Errors) {
    std::vector<std::string> Rows;
    for (std::size_t I = 0; I < Errors.size(); ++I) {
        const TErrorRec R = Errors[I];
        Rows.push_back(std::string(R.Column1) + "|" + std::string(R.DateText) + "|" +
                       std::string(R.TimeText) + "|" + std::string(R.CodeText) + "|" +
                       std::to_string(R.Code) + "|" + std::string(R.Source) + "|" +
                       std::string(R.Description) + "|" + std::to_string(R.DayNumber) + "|g" +
                       std::to_string(Errors.GroupAt(I)) + "|" +
                       std::string(Errors.Group(Errors.GroupAt(I)).FirstCodeText));
    }
    return Rows;
}

TErrorList Load(const std::string& Name, TLoadMode Mode) {
    TErrorList Errors;
    std::string ErrMsg;
    EXPECT_TRUE(LoadErrorsFile(Name, Errors, ErrMsg, {}, nullptr, Mode)) << ErrMsg;
    return Errors;
}

// Follows until nothing more is waiting; the statuses seen.
std::vector<TFollowStatus> FollowAll(const std::string& Name, TErrorList& Errors,
                                     TFollowPosition& Position, std::size_t StepBytes) {
    std::vector<TFollowStatus> Seen;
    for (int Guard = 0; Guard < 1000; ++Guard) {
        const TFollowStep Step = AppendErrorsFile(Name, Errors, Position, StepBytes);
        Seen.push_back(Step.Status);
        if (!Step.More)
            break;
    }
    return Seen;
}

struct AppendCase {
    const char* Name;
    std::string Initial;
    std::vector<std::string> Appends;
};

class FollowAppends
    : public ::testing::TestWithParam<std::tuple<AppendCase, TLoadMode, std::size_t>> {};

// After each append the followed list holds what a load of the file up to its last complete line
// holds; at the end, what a fresh load of the final file holds.
TEST_P(FollowAppends, MatchesAFreshLoadOfTheFinalFile) {
    const auto& [C, Mode, StepBytes] = GetParam();
    TempLog Log;
    Log.Write(C.Initial);
    TErrorList Followed = Load(Log.Name(), Mode);
    TFollowPosition Position = FollowPositionOf(Followed);
    for (const std::string& Bytes : C.Appends) {
        Log.Append(Bytes);
        for (const TFollowStatus Status : FollowAll(Log.Name(), Followed, Position, StepBytes))
            // Once a Ctrl-Z was read, every step says that it ended the file.
            EXPECT_TRUE(Status == TFollowStatus::Appended || Status == TFollowStatus::Unchanged ||
                        (Status == TFollowStatus::Ended && Position.Ended))
                << C.Name << " " << static_cast<int>(Status);
        // A snapshot's unfinished last line stays in the list until its end is written.
        if (Position.Unfinished > 0)
            continue;
        const TErrorList Live = Load(Log.Name(), TLoadMode::Live);
        EXPECT_EQ(Describe(Followed), Describe(Live)) << C.Name << " after " << Bytes;
        EXPECT_EQ(Position.Lines, Live.Origin().Lines) << C.Name;
    }
    const TErrorList Fresh = Load(Log.Name(), TLoadMode::Snapshot);
    EXPECT_EQ(Describe(Followed), Describe(Fresh)) << C.Name;
    EXPECT_EQ(Followed.GroupCount(), Fresh.GroupCount()) << C.Name;
}

const std::string L1 = Rec("100", "first") + "\r\n";
const std::string L2 = Rec("0x1f", "second") + "\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, FollowAppends,
    ::testing::Combine(
        ::testing::Values(
            AppendCase{"whole lines", L1, {L2, Rec("200", "third") + "\n", L1 + L2}},
            AppendCase{"a line cut in the middle, then completed",
                       L1,
                       {"C\t2024-03-02 09:00", ":00\t300\tTRUE\tTRUE\tIO\tcut", " here\r\n", L2}},
            AppendCase{"CR LF split across two appends", L1, {Rec("7") + "\r", "\n" + L2, "\r\n"}},
            AppendCase{"lone CRs and blank lines", L1, {Rec("8") + "\r\r", "  \t\r\n\n", L2}},
            AppendCase{"an unfinished last line at the load",
                       L1 + "C\t2024-03-01 08:00:00\t55\tTRUE\tFALSE\tAxis1\tpart",
                       {"ial", " and done\n", L2}},
            AppendCase{"an unfinished code group at the load",
                       L1 + Rec("0xAB", "new group"),
                       {"\r\n" + Rec("0xab", "same group") + "\r\n"}},
            AppendCase{"new groups, and one written in another case",
                       L1 + L2,
                       {Rec("0X1F", "old group") + "\r\n" + Rec("999") + "\r\n"}},
            AppendCase{"a Ctrl-Z ends the file", L1, {L2 + "\x1a", L1 + L2}},
            AppendCase{"a Ctrl-Z in an unfinished line", L1, {Rec("9") + "\x1a" + "junk\n"}},
            AppendCase{"a long line over several steps",
                       L1,
                       {Rec("77", std::string(300, 'x')) + "\r\n" + L2}}),
        ::testing::Values(TLoadMode::Snapshot, TLoadMode::Live),
        ::testing::Values(std::size_t{7}, FollowStepBytes)));

TEST(Follow, BadLineStopsWithTheLoadersMessageAndKeepsTheList) {
    TempLog Log;
    // The unfinished line's record is in the list; it must still be there after the failure.
    Log.Write(L1 + "\r\n" + L2 + Rec("5", "unfinished"));
    TErrorList Followed = Load(Log.Name(), TLoadMode::Snapshot);
    const std::vector<std::string> Before = Describe(Followed);
    TFollowPosition Position = FollowPositionOf(Followed);
    Log.Append(" now done\r\n" + L1 + "not a record\r\n" + L2);
    const TFollowStep Step = AppendErrorsFile(Log.Name(), Followed, Position);
    EXPECT_EQ(Step.Status, TFollowStatus::BadLine);
    EXPECT_EQ(Step.Message,
              "Improperly formatted ERRORS file, or file corrupted!\r\nLine 6: not a record");
    EXPECT_EQ(Describe(Followed), Before);
    // Nothing moved: the same line fails again.
    EXPECT_EQ(AppendErrorsFile(Log.Name(), Followed, Position).Message, Step.Message);
}

TEST(Follow, TellsAReplacedTruncatedOrVanishedFile) {
    struct Change {
        const char* Name;
        void (*Apply)(const TempLog&);
        TFollowStatus Expected;
    };
    const Change Changes[] = {
        {"truncated", [](const TempLog& L) { L.Write(L1); }, TFollowStatus::Replaced},
        {"rewritten and grown", [](const TempLog& L) { L.Write(L2 + L1 + L1); },
         TFollowStatus::Replaced},
        {"replaced by rename",
         [](const TempLog& L) {
             std::ofstream(L.Name() + ".new", std::ios::binary) << L1 << L2 << L2;
             std::filesystem::rename(L.Name() + ".new", L.Name());
         },
         TFollowStatus::Replaced},
        {"removed", [](const TempLog& L) { std::filesystem::remove(L.Name()); },
         TFollowStatus::Vanished},
        {"untouched", [](const TempLog&) {}, TFollowStatus::Unchanged},
    };
    // Opened: a look before the change, which keeps the file open from then on.
    for (const bool Opened : {false, true})
        for (const Change& C : Changes) {
#ifdef _WIN32
            // Windows refuses to rename a file over one that another handle holds open (as this
            // follower's does), and a file deleted while open keeps its name until the last
            // handle closes: there a writer cannot replace or remove the log under a follower.
            if (Opened && (std::string_view(C.Name) == "replaced by rename" ||
                           std::string_view(C.Name) == "removed"))
                continue;
#endif
            TempLog Log;
            Log.Write(L1 + L2);
            TErrorList Followed = Load(Log.Name(), TLoadMode::Snapshot);
            TFollowPosition Position = FollowPositionOf(Followed);
            if (Opened) {
                EXPECT_EQ(AppendErrorsFile(Log.Name(), Followed, Position).Status,
                          TFollowStatus::Unchanged);
            }
            C.Apply(Log);
            const TFollowStep Step = AppendErrorsFile(Log.Name(), Followed, Position);
            EXPECT_EQ(Step.Status, C.Expected) << C.Name << " opened " << Opened;
            EXPECT_EQ(Followed.size(), 2u) << C.Name;
            if (C.Expected == TFollowStatus::Vanished) {
                EXPECT_EQ(Step.Message, "Unable to open file: " + Log.Name());
            }
        }
}

// A follower that keeps nothing gets, step by step, only the records new since the last one.
TEST(Follow, AnEmptyListGetsOnlyTheNewRecords) {
    TempLog Log;
    Log.Write(L1 + L2);
    TFollowPosition Position = FollowPositionOf(Load(Log.Name(), TLoadMode::Live));
    Log.Append(Rec("31") + "\n" + Rec("32") + "\nC\t2024");
    TErrorList New;
    EXPECT_EQ(AppendErrorsFile(Log.Name(), New, Position).NewRecords, 2u);
    ASSERT_EQ(New.size(), 2u);
    EXPECT_EQ(New[1].CodeText, "32");
    Log.Append("-03-05 10:00:00\t33\tFALSE\tFALSE\tIO\tlast\n" + std::string("bad\n"));
    New.clear();
    const TFollowStep Step = AppendErrorsFile(Log.Name(), New, Position);
    EXPECT_EQ(Step.Status, TFollowStatus::BadLine);
    EXPECT_EQ(Step.Message, "Improperly formatted ERRORS file, or file corrupted!\r\nLine 6: bad");
    EXPECT_TRUE(New.empty());
}

// After a rotation the file under the name is read from its start.
TEST(Follow, FromTheStartOfTheFileNowUnderTheName) {
    TempLog Log;
    EXPECT_FALSE(FollowFromStart(Log.Name()));
    Log.Write(L1 + L2 + "C\t2024");
    std::optional<TFollowPosition> Position = FollowFromStart(Log.Name());
    ASSERT_TRUE(Position);
    TErrorList New;
    EXPECT_EQ(AppendErrorsFile(Log.Name(), New, *Position).NewRecords, 2u);
    EXPECT_EQ(Position->Lines, 2u);
}

// A writer that rotates its log renames it away, may still write to it, and then starts a new
// one under the name: the old one is read to its end (its last line whole even without a line
// end once the new one is there), then the new one is told of, whether or not it was already
// there at the look after the rename. Nothing is lost, nothing read twice.
TEST(Follow, AtARotationTheOldFileIsReadToItsEndFirst) {
    for (const bool NewFileAtOnce : {true, false}) {
        TempLog Log;
        Log.Write(L1);
        TErrorList Followed = Load(Log.Name(), TLoadMode::Live);
        TFollowPosition Position = FollowPositionOf(Followed);
        Log.Append(L2);
        EXPECT_EQ(FollowAll(Log.Name(), Followed, Position, FollowStepBytes).back(),
                  TFollowStatus::Appended);

        Log.Append(Rec("3") + "\n"); // since the last look
        std::filesystem::rename(Log.Name(), Log.Old());
        Log.AppendToOld(Rec("4") + "\n" + Rec("5", "no line end"));
        if (!NewFileAtOnce) {
            EXPECT_EQ(FollowAll(Log.Name(), Followed, Position, 7).back(), TFollowStatus::Vanished);
            // Gone from the name, but the writer has not moved on: its unfinished line waits.
            EXPECT_EQ(Followed.size(), 4u);
            Log.AppendToOld(", then more\n" + Rec("6"));
        }
        Log.Write(Rec("100", "first of the new log") + "\n");
        const std::vector<TFollowStatus> Seen = FollowAll(Log.Name(), Followed, Position, 7);
        EXPECT_EQ(Seen.back(), TFollowStatus::Replaced) << NewFileAtOnce;

        std::string Expected =
            L1 + L2 + Rec("3") + "\n" + Rec("4") + "\n" + Rec("5", "no line end");
        if (!NewFileAtOnce)
            Expected += ", then more\n" + Rec("6");
        TErrorList Whole;
        std::string ErrMsg;
        ASSERT_TRUE(LoadErrorsBytes(Expected, Log.Old(), Whole, ErrMsg)) << ErrMsg;
        EXPECT_EQ(Describe(Followed), Describe(Whole)) << NewFileAtOnce;
        EXPECT_EQ(Position.Lines, Whole.Origin().Lines) << NewFileAtOnce;
    }
}

// The same for a follower that keeps nothing, going on from the first byte of a file.
TEST(Follow, AFollowerFromTheStartReadsTheRenamedFileToItsEnd) {
    TempLog Log;
    Log.Write(L1);
    std::optional<TFollowPosition> Position = FollowFromStart(Log.Name());
    ASSERT_TRUE(Position);
    std::filesystem::rename(Log.Name(), Log.Old());
    Log.AppendToOld(L2);
    Log.Write(L1);
    std::size_t Records = 0;
    std::vector<TFollowStatus> Seen;
    for (int Guard = 0; Guard < 10; ++Guard) {
        TErrorList New;
        const TFollowStep Step = AppendErrorsFile(Log.Name(), New, *Position);
        Records += Step.NewRecords;
        Seen.push_back(Step.Status);
        if (!Step.More)
            break;
    }
    EXPECT_EQ(Records, 2u);
    EXPECT_EQ(Seen, (std::vector{TFollowStatus::Appended, TFollowStatus::Replaced}));
}

// Nothing after a Ctrl-Z counts: the step after the one that read it says so, and so does every
// later one, whatever is written.
TEST(Follow, ACtrlZEndsFollowingWithAMessage) {
    TempLog Log;
    Log.Write(L1);
    TErrorList Followed = Load(Log.Name(), TLoadMode::Live);
    TFollowPosition Position = FollowPositionOf(Followed);
    Log.Append(L2 + "\x1a" + L1);
    const TFollowStep Read = AppendErrorsFile(Log.Name(), Followed, Position);
    EXPECT_EQ(Read.Status, TFollowStatus::Appended);
    EXPECT_EQ(Read.NewRecords, 1u);
    EXPECT_TRUE(Read.More);
    Log.Append(L2);
    for (int Look = 0; Look < 2; ++Look) {
        const TFollowStep Step = AppendErrorsFile(Log.Name(), Followed, Position);
        EXPECT_EQ(Step.Status, TFollowStatus::Ended);
        EXPECT_EQ(Step.Message,
                  "A Ctrl-Z ended file: " + Log.Name() + "; nothing written after it is read");
    }
    EXPECT_EQ(Followed.size(), 2u);
}

// A log not created yet is waited for; a name that holds something unreadable is not.
TEST(Follow, NoFileUnderTellsAMissingLogFromAnUnreadableOne) {
    TempLog Log;
    EXPECT_TRUE(NoFileUnder(Log.Name()));
    EXPECT_TRUE(NoFileUnder(Log.Name() + "/below/a/file/not/there"));
    Log.Write("");
    EXPECT_FALSE(NoFileUnder(Log.Name()));
    EXPECT_FALSE(NoFileUnder(std::filesystem::temp_directory_path().string()));
}

#ifndef _WIN32
// A machine's controller holds its log open for writing: a snapshot load refuses it where the
// system can tell, a live load takes its complete lines.
TEST(Follow, LiveLoadTakesAFileHeldOpenForWritingUpToItsLastCompleteLine) {
    TempLog Log;
    Log.Write(L1 + L2 + "C\t2024-03-01");
    std::FILE* Writer = std::fopen(Log.Name().c_str(), "ab");
    ASSERT_NE(Writer, nullptr);
    TErrorList Errors;
    std::string ErrMsg;
    EXPECT_TRUE(LoadErrorsFile(Log.Name(), Errors, ErrMsg, {}, nullptr, TLoadMode::Live)) << ErrMsg;
    EXPECT_EQ(Errors.size(), 2u);
    EXPECT_EQ(Errors.Origin().Lines, 2u);
    std::fclose(Writer);
}
#endif

} // namespace
} // namespace vok
