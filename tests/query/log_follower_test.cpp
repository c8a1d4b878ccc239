// SPDX-License-Identifier: GPL-3.0-or-later
// The follower both front ends use: what it takes and tells as a log grows, is truncated,
// rotated (its new file coming at once or later), replaced by something that is not a log, or
// ended by a Ctrl-Z.
#include "query/log_follower.h"

#include "log/loader.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace vok {
namespace {

std::string Rec(const std::string& Code) {
    return "C\t2024-03-01 08:00:00\t" + Code + "\tTRUE\tFALSE\tAxis1\tdesc\r\n";
}

class TTempLog {
public:
    TTempLog() {
        // Unique across the test processes that ctest runs side by side.
        Path_ =
            std::filesystem::temp_directory_path() /
            ("vok_log_follower_" + std::to_string(std::random_device{}()) + "_" +
             std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + ".log");
    }
    ~TTempLog() {
        std::error_code Ignored;
        std::filesystem::remove(Path_, Ignored);
        std::filesystem::remove(Old(), Ignored);
    }
    TTempLog(const TTempLog&) = delete;
    TTempLog& operator=(const TTempLog&) = delete;

    std::string Name() const { return Path_.string(); }
    std::string Old() const { return Path_.string() + ".1"; }
    void Write(const std::string& Bytes) const {
        std::ofstream(Path_, std::ios::binary | std::ios::trunc) << Bytes;
    }
    void Append(const std::string& Bytes) const {
        std::ofstream(Path_, std::ios::binary | std::ios::app) << Bytes;
    }
    void AppendToOld(const std::string& Bytes) const {
        std::ofstream(Old(), std::ios::binary | std::ios::app) << Bytes;
    }
    void Truncate() const { std::filesystem::resize_file(Path_, 0); }
    void RotateAway() const { std::filesystem::rename(Path_, Old()); }

private:
    std::filesystem::path Path_;
};

using TAct = std::function<void(const TTempLog&)>;

struct TFollowCase {
    const char* Name;
    std::optional<std::string> Initial; // the log when following starts; none: not there yet
    std::vector<TAct> Acts;             // what happens to the file before each look
    std::vector<TFollowNotice> Told;    // every notice, in order
    std::vector<std::string> Taken;     // the codes of every record taken, in order
    std::optional<TFollowEnd::TKind> Ends;
    std::size_t RecordsAfter = 0; // of the file followed at the end
    bool AbsentAfter = false;
};

std::ostream& operator<<(std::ostream& Out, const TFollowCase& Case) {
    return Out << Case.Name;
}

class LogFollowerLooks : public ::testing::TestWithParam<TFollowCase> {};

TEST_P(LogFollowerLooks, TakesAndTellsWhatBecameOfTheFile) {
    const TFollowCase& Case = GetParam();
    TTempLog Log;
    std::vector<TFollowNotice> Told;
    const auto Tell = [&Told](TFollowNotice Notice) { Told.push_back(Notice); };
    std::optional<TLogFollower> Follower;
    if (Case.Initial) {
        // As the window and `vok search --regex --follow` go on: after a load of the file.
        Log.Write(*Case.Initial);
        TErrorList Loaded;
        std::string ErrMsg;
        ASSERT_TRUE(
            LoadErrorsFile(Log.Name(), Loaded, ErrMsg, {}, nullptr, TLoadMode::Live, nullptr))
            << ErrMsg;
        Follower.emplace(Log.Name(), FollowPositionOf(Loaded), Loaded.size(), Tell);
    } else {
        Follower.emplace(Log.Name(), Tell);
    }
    std::vector<std::string> Taken;
    const TLogFollower::TTake Take = [&Taken](const TErrorList& New) {
        for (std::size_t I = 0; I < New.size(); ++I)
            Taken.emplace_back(New[I].CodeText);
    };
    std::optional<TFollowEnd> Ends;
    for (const TAct& Act : Case.Acts) {
        Act(Log);
        TFollowNews News = Follower->Look(Take);
        if (News.Ends) {
            Ends = std::move(News.Ends);
            break;
        }
    }
    EXPECT_EQ(Told, Case.Told);
    EXPECT_EQ(Taken, Case.Taken);
    ASSERT_EQ(Ends.has_value(), Case.Ends.has_value()) << (Ends ? Ends->Message : "");
    if (Ends) {
        EXPECT_EQ(Ends->Kind, *Case.Ends);
        // The loader's message for a bad line, the follower's naming the file otherwise.
        const std::string Expected = *Case.Ends == TFollowEnd::TKind::BadLine
                                         ? "Improperly formatted ERRORS file"
                                         : Log.Name();
        EXPECT_NE(Ends->Message.find(Expected), std::string::npos) << Ends->Message;
    } else {
        EXPECT_EQ(Follower->Records(), Case.RecordsAfter);
        EXPECT_EQ(Follower->Absent(), Case.AbsentAfter);
    }
}

// A follower that goes on after a live load reads through the handle the load read through, under
// whatever name; one that starts from the name opens the file at its first look.
const TAct Nothing = [](const TTempLog&) {};
const TAct AppendA = [](const TTempLog& L) { L.Append(Rec("101") + Rec("102")); };

INSTANTIATE_TEST_SUITE_P(
    Cases, LogFollowerLooks,
    ::testing::Values(
        TFollowCase{"appended", Rec("1"), {AppendA, Nothing}, {}, {"101", "102"}, {}, 3, false},
        // Emptied where it stands (a copy-and-truncate rotation): waited for, then read anew.
        TFollowCase{"truncated",
                    Rec("1") + Rec("2"),
                    {[](const TTempLog& L) { L.Truncate(); }, Nothing,
                     [](const TTempLog& L) { L.Append(Rec("201")); }},
                    {TFollowNotice::Replaced},
                    {"201"},
                    {},
                    1,
                    false},
        // Renamed away and written to once more; the new file comes three looks later.
        TFollowCase{"rotated, the new file late",
                    Rec("1"),
                    {Nothing,
                     [](const TTempLog& L) {
                         L.RotateAway();
                         L.AppendToOld(Rec("301"));
                     },
                     Nothing, Nothing, [](const TTempLog& L) { L.Write(Rec("201") + Rec("202")); }},
                    {TFollowNotice::Gone, TFollowNotice::Back},
                    {"301", "201", "202"},
                    {},
                    2,
                    false},
        TFollowCase{"rotated, the new file not there yet",
                    Rec("1"),
                    {Nothing, [](const TTempLog& L) { L.RotateAway(); }, Nothing},
                    {TFollowNotice::Gone},
                    {},
                    {},
                    1,
                    true},
        TFollowCase{"rotated, the new file at once",
                    Rec("1"),
                    {Nothing,
                     [](const TTempLog& L) {
                         L.RotateAway();
                         L.Write(Rec("201"));
                     }},
                    {TFollowNotice::Replaced},
                    {"201"},
                    {},
                    1,
                    false},
        // Between the load and the first look: what the writer added before and after the
        // rename is read from the file loaded, then the new one.
        TFollowCase{"rotated before the first look",
                    Rec("1"),
                    {[](const TTempLog& L) {
                         L.Append(Rec("103"));
                         L.RotateAway();
                         L.AppendToOld(Rec("302"));
                         L.Write(Rec("201"));
                     },
                     Nothing},
                    {TFollowNotice::Replaced},
                    {"103", "302", "201"},
                    {},
                    1,
                    false},
        TFollowCase{"not there when following starts",
                    std::nullopt,
                    {Nothing, [](const TTempLog& L) { L.Write(Rec("201")); }},
                    {TFollowNotice::Missing, TFollowNotice::Appeared},
                    {"201"},
                    {},
                    1,
                    false},
        // A picture under the log's name: its first line is no record.
        TFollowCase{"replaced by a file that is not a log",
                    Rec("1"),
                    {Nothing,
                     [](const TTempLog& L) {
                         L.RotateAway();
                         L.Write(std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
                     }},
                    {TFollowNotice::Replaced},
                    {},
                    TFollowEnd::TKind::BadLine},
        TFollowCase{
            "a Ctrl-Z",
            Rec("1"),
            {[](const TTempLog& L) { L.Append(Rec("401") + "\x1a" + Rec("402")); }, Nothing},
            {},
            {"401"},
            TFollowEnd::TKind::CtrlZ}),
    [](const ::testing::TestParamInfo<TFollowCase>& Info) {
        std::string Name;
        for (const char C : std::string(Info.param.Name))
            Name += std::isalnum(static_cast<unsigned char>(C)) ? C : '_';
        return Name;
    });

// The window keeps the records in one list: they join it while the file followed is the one the
// list came from; after a truncation the file is read from its start, and the list is of the
// file before.
TEST(LogFollower, AKeptListGrowsUntilTheFileIsReadFromItsStart) {
    TTempLog Log;
    Log.Write(Rec("1"));
    TErrorList Kept;
    std::string ErrMsg;
    ASSERT_TRUE(LoadErrorsFile(Log.Name(), Kept, ErrMsg, {}, nullptr, TLoadMode::Live, nullptr))
        << ErrMsg;
    TLogFollower Follower(Log.Name(), FollowPositionOf(Kept), Kept.size());
    Log.Append(Rec("2") + Rec("3"));
    TFollowNews News = Follower.Step(Kept);
    EXPECT_EQ(News.NewRecords, 2u);
    EXPECT_EQ(Kept.size(), 3u);
    EXPECT_FALSE(Follower.Restarted());

    Log.Truncate();
    News = Follower.Step(Kept);
    EXPECT_TRUE(News.Changed);
    EXPECT_TRUE(Follower.Restarted());
    EXPECT_EQ(Follower.Records(), 0u);
    EXPECT_EQ(Kept.size(), 3u); // what was read stays
    Log.Append(Rec("4"));
    for (int Guard = 0; Guard < 4 && Follower.Records() == 0; ++Guard) {
        TErrorList New;
        News = Follower.Step(New);
        ASSERT_FALSE(News.Ends);
    }
    EXPECT_EQ(Follower.Records(), 1u);
    EXPECT_EQ(Kept.size(), 3u);
}

} // namespace
} // namespace vok
