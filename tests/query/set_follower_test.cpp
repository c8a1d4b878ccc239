// SPDX-License-Identifier: GPL-3.0-or-later
// Following a log set in real folders while its logs grow, rotate, appear and break: every
// record handed over once, with its file and machine, and the set's summary as a fresh reading
// of what the logs held gives it.

#include "query/log_set.h"
#include "query/set_follower.h"
#include "query/set_records.h"
#include "query/set_summary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vok {
namespace {

namespace fs = std::filesystem;

std::string Numbered(int Number, const std::string& Code = "5") {
    return "1\t2026-09-01 10:00:" + std::string(Number % 60 < 10 ? "0" : "") +
           std::to_string(Number % 60) + "\t" + Code + "\tTRUE\tFALSE\tS\trecord " +
           std::to_string(Number) + "\r\n";
}

class SetFollowerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Root_ = fs::temp_directory_path() /
                ("vok-set-follower-" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(Root_);
        fs::create_directories(Root_);
    }
    void TearDown() override {
        Follower_.reset();
        fs::remove_all(Root_);
    }

    fs::path At(const std::string& Relative) const { return Root_ / Relative; }
    // Appends Count numbered records to the file (made with its folders when new).
    void Append(const std::string& Relative, int Count) {
        fs::create_directories(At(Relative).parent_path());
        std::ofstream Out(At(Relative), std::ios::binary | std::ios::app);
        for (int I = 0; I < Count; ++I)
            Out << Numbered(++Written_);
    }
    void AppendBytes(const std::string& Relative, const std::string& Bytes) {
        std::ofstream(At(Relative), std::ios::binary | std::ios::app) << Bytes;
    }

    TLogSetOptions Options() const {
        TLogSetOptions Options;
        Options.Paths = {Root_.string()};
        return Options;
    }
    // Loads the set Live, as the window does to follow it, counting what the load read, then
    // follows it on from where that load stopped.
    void StartAfterALiveLoad() {
        TLogSet Set;
        ASSERT_FALSE(BuildLogSet(Options(), Set));
        TSetReadOptions Reading;
        Reading.Live = true;
        TLoadedSet Loaded;
        const std::optional<std::string> Failure = LoadLogSet(Set, Reading, Loaded);
        ASSERT_FALSE(Failure) << *Failure;
        ASSERT_EQ(Loaded.Ends.size(), Set.Files.size());
        std::vector<TSetFileStart> Starts(Set.Files.size());
        for (std::size_t F = 0; F < Set.Files.size(); ++F)
            Starts[F].Position = std::move(Loaded.Ends[F]);
        for (std::size_t R = 0; R < Loaded.Errors.size(); ++R) {
            ++Starts[Loaded.FileOf[R]].Records;
            const std::string_view Text = Loaded.Errors[R].Description;
            ++Counted_[std::stoi(std::string(Text.substr(Text.find(' ') + 1)))];
        }
        Follower_.emplace(Options(), Set, std::move(Starts),
                          [this](const TSetFollowNotice& Notice) { Notices_.push_back(Notice); });
    }
    void Start() {
        TLogSet Set;
        const std::optional<std::string> Failure = BuildLogSet(Options(), Set);
        ASSERT_FALSE(Failure) << *Failure;
        Follower_.emplace(Options(), Set,
                          [this](const TSetFollowNotice& Notice) { Notices_.push_back(Notice); });
    }
    // One look: every record handed over, by its number, with the file and machine it came
    // from; a file read again from its start takes back what it handed over before.
    TSetFollowNews Look() {
        return Follower_->Look(
            [this](const TFollowedFile& File, bool Fresh, const TErrorList& Records) {
                if (Fresh) {
                    Tally_.Clear(File.Id);
                    for (auto It = Taken_.begin(); It != Taken_.end();) {
                        if (It->second.Id == File.Id) {
                            --Counted_[It->first];
                            It = Taken_.erase(It);
                        } else {
                            ++It;
                        }
                    }
                }
                Tally_.Add(File.Id, Records);
                for (std::size_t I = 0; I < Records.size(); ++I) {
                    const std::string_view Text = Records[I].Description;
                    const int Number = std::stoi(std::string(Text.substr(Text.find(' ') + 1)));
                    ++Counted_[Number];
                    Taken_.emplace(Number, TTaken{File.Id, File.File.Path, File.File.Machine});
                }
            });
    }
    // Numbers of records written (and not cut away since) handed over other than once, and
    // numbers handed over that no file held.
    std::vector<std::string> Faults() const {
        std::vector<std::string> Found;
        for (int Number = 1; Number <= Written_; ++Number) {
            const auto It = Counted_.find(Number);
            const int Times = It == Counted_.end() ? 0 : It->second;
            if (Times != (CutAway_.count(Number) ? 0 : 1))
                Found.push_back(std::to_string(Number) + " x" + std::to_string(Times));
        }
        return Found;
    }
    std::vector<TSetFollowNotice::TKind> Kinds() const {
        std::vector<TSetFollowNotice::TKind> Kinds;
        for (const TSetFollowNotice& Notice : Notices_)
            Kinds.push_back(Notice.Kind);
        return Kinds;
    }
    // The followed summary against a fresh reading of the set as it stands.
    void ExpectSummaryOfAFreshReading() {
        TLogSet Set;
        ASSERT_FALSE(BuildLogSet(Options(), Set));
        TSetSummary Fresh;
        ASSERT_FALSE(SummariseLogSet(Set, -2'000'000'000, 2'000'000'000, {}, Fresh));
        std::vector<TFollowedFile> Files = Follower_->Files();
        std::vector<std::string> Machines;
        for (const TFollowedFile& File : Files)
            Machines.push_back(File.File.Machine);
        std::sort(Machines.begin(), Machines.end());
        Machines.erase(std::unique(Machines.begin(), Machines.end()), Machines.end());
        std::sort(Files.begin(), Files.end(), [](const TFollowedFile& A, const TFollowedFile& B) {
            return SetFileBefore(A.File, B.File);
        });
        std::vector<TSetTallyFile> InOrder;
        for (const TFollowedFile& File : Files)
            InOrder.push_back(
                {File.Id, static_cast<std::uint32_t>(
                              std::find(Machines.begin(), Machines.end(), File.File.Machine) -
                              Machines.begin())});
        const TSetSummary Followed = Tally_.Summary(InOrder);
        EXPECT_EQ(Followed.Total, Fresh.Total);
        ASSERT_EQ(Followed.Summary.size(), Fresh.Summary.size());
        for (std::size_t R = 0; R < Fresh.Summary.size(); ++R) {
            EXPECT_EQ(Followed.Summary[R].CodeText, Fresh.Summary[R].CodeText);
            EXPECT_EQ(Followed.Summary[R].Count, Fresh.Summary[R].Count);
            EXPECT_EQ(Followed.Summary[R].Description, Fresh.Summary[R].Description);
            EXPECT_EQ(Followed.Machines[R].size(), Fresh.Machines[R].size());
        }
    }

    struct TTaken {
        std::size_t Id = 0;
        std::string Path;
        std::string Machine;
    };
    fs::path Root_;
    int Written_ = 0;
    std::optional<TSetFollower> Follower_;
    std::vector<TSetFollowNotice> Notices_;
    std::map<int, int> Counted_;
    std::set<int> CutAway_; // records of a file cut short, in no file any more
    std::multimap<int, TTaken> Taken_;
    TSetSummaryTally Tally_{-2'000'000'000, 2'000'000'000};
};

// A rotation while the set is followed: the log renamed to LOG.1, records its writer put there
// after the rename, a new LOG, then more in both. The renamed file is read on under its new name,
// never again from its start; the new one from its start; each record once.
TEST_F(SetFollowerTest, ARotationWithinTheSetLosesAndRepeatsNoRecord) {
    Append("press1/ERRORS.log", 50);
    Append("press2/ERRORS.log", 20);
    Start();
    ASSERT_FALSE(Look().Ends);
    EXPECT_EQ(Follower_->Records(), 70u);

    Append("press1/ERRORS.log", 5); // appended before the rotation, read after it
    fs::rename(At("press1/ERRORS.log"), At("press1/ERRORS.log.1"));
    Append("press1/ERRORS.log.1", 3);
    Append("press1/ERRORS.log", 4);
    ASSERT_FALSE(Look().Ends);
    Append("press1/ERRORS.log.1", 2);
    Append("press1/ERRORS.log", 6);
    Append("press2/ERRORS.log", 1);
    const TSetFollowNews Last = Look();
    ASSERT_FALSE(Last.Ends);
    EXPECT_EQ(Last.NewRecords, 9u);

    EXPECT_EQ(Faults(), std::vector<std::string>{});
    EXPECT_EQ(Follower_->Records(), static_cast<std::size_t>(Written_));
    EXPECT_EQ(Kinds(),
              (std::vector{TSetFollowNotice::TKind::Renamed, TSetFollowNotice::TKind::Appeared}));
    // The records written to the renamed file after the rename are its file's, under its new name.
    const auto Late = Taken_.find(71 + 5);
    ASSERT_NE(Late, Taken_.end());
    EXPECT_EQ(fs::path(Late->second.Path), At("press1/ERRORS.log.1"));
    EXPECT_EQ(Late->second.Machine, "press1");
    ExpectSummaryOfAFreshReading();
}

// Following a set loaded Live goes on from where the load stopped in each file: what the load
// read is never handed over again, a line half written when it was loaded is read once whole,
// and a rotation after the load is followed as ever.
TEST_F(SetFollowerTest, FollowingALoadedSetGoesOnWhereTheLoadStopped) {
    Append("press1/ERRORS.log", 50);
    Append("press2/ERRORS.log", 20);
    const std::string Half = Numbered(++Written_);
    AppendBytes("press2/ERRORS.log", Half.substr(0, 20));
    StartAfterALiveLoad();
    ASSERT_FALSE(Look().Ends);
    EXPECT_EQ(Follower_->Records(), 70u);

    AppendBytes("press2/ERRORS.log", Half.substr(20));
    Append("press1/ERRORS.log", 5);
    TSetFollowNews News = Look();
    ASSERT_FALSE(News.Ends);
    EXPECT_EQ(News.NewRecords, 6u);

    fs::rename(At("press1/ERRORS.log"), At("press1/ERRORS.log.1"));
    Append("press1/ERRORS.log.1", 2);
    Append("press1/ERRORS.log", 3);
    News = Look();
    ASSERT_FALSE(News.Ends);
    EXPECT_EQ(News.NewRecords, 5u);
    EXPECT_EQ(Faults(), std::vector<std::string>{});
    EXPECT_EQ(Follower_->Records(), static_cast<std::size_t>(Written_));
    EXPECT_EQ(Kinds(),
              (std::vector{TSetFollowNotice::TKind::Renamed, TSetFollowNotice::TKind::Appeared}));
    // The files loaded keep their place in the set as their Ids.
    const std::vector<TFollowedFile> Files = Follower_->Files();
    const auto Renamed = std::find_if(Files.begin(), Files.end(), [&](const TFollowedFile& F) {
        return fs::path(F.File.Path) == At("press1/ERRORS.log.1");
    });
    ASSERT_NE(Renamed, Files.end());
    EXPECT_EQ(Renamed->Id, 0u);
}

// A log that comes while the set is being loaded, before following starts, is a new file: read
// whole at the first look. A copy the set read once stays out.
TEST_F(SetFollowerTest, ALogThatCameDuringTheLoadIsReadAndACopyStaysOut) {
    Append("press1/ERRORS.log", 30);
    fs::copy_file(At("press1/ERRORS.log"), At("press1/copy.log"));
    TLogSet Set;
    ASSERT_FALSE(BuildLogSet(Options(), Set));
    ASSERT_EQ(Set.ReadOnce.size(), 1u);
    Append("press2/ERRORS.log", 10);
    Follower_.emplace(Options(), Set,
                      [this](const TSetFollowNotice& Notice) { Notices_.push_back(Notice); });
    const TSetFollowNews News = Look();
    ASSERT_FALSE(News.Ends);
    EXPECT_EQ(News.NewRecords, 40u);
    EXPECT_EQ(Faults(), std::vector<std::string>{});
    ExpectSummaryOfAFreshReading();
}

// Rotations that are not a rename within the set, or more than one: renamed out of its names
// (read to its end, its records kept), two renames at once (LOG.1 to LOG.2 while LOG becomes
// LOG.1), and a log cut short and written again (its earlier records taken back).
TEST_F(SetFollowerTest, EveryRotationCountsEachRecordOnce) {
    using TKind = TSetFollowNotice::TKind;
    struct TCase {
        const char* Name;
        std::vector<std::pair<std::string, std::string>> Renames; // in this order
        bool CutShort;
        std::vector<TKind> Told;
        std::size_t Records; // counted at the end
    };
    const std::vector<TCase> Cases = {
        {"out of the set",
         {{"m/ERRORS.log", "m/archive.bak"}},
         false,
         {TKind::File, TKind::Left},
         24},
        {"two at once",
         {{"m/ERRORS.log.1", "m/ERRORS.log.2"}, {"m/ERRORS.log", "m/ERRORS.log.1"}},
         false,
         {TKind::Renamed, TKind::Renamed, TKind::Appeared},
         24},
        {"cut short", {}, true, {TKind::File}, 14},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TearDown();
        SetUp();
        Counted_.clear();
        Taken_.clear();
        Notices_.clear();
        CutAway_.clear();
        Written_ = 0;
        Append("m/ERRORS.log.1", 10);
        Append("m/ERRORS.log", 10);
        Start();
        ASSERT_FALSE(Look().Ends);
        for (const auto& [From, To] : Case.Renames)
            fs::rename(At(From), At(To));
        if (Case.CutShort) {
            fs::resize_file(At("m/ERRORS.log"), 0);
            for (int Number = 11; Number <= 20; ++Number)
                CutAway_.insert(Number);
        }
        Append("m/ERRORS.log", 4);
        ASSERT_FALSE(Look().Ends);
        ASSERT_FALSE(Look().Ends);
        EXPECT_EQ(Faults(), std::vector<std::string>{});
        EXPECT_EQ(Kinds(), Case.Told);
        EXPECT_EQ(Follower_->Records(), Case.Records);
    }
}

// A machine's folder that appears while the set is followed: its logs are read from their start,
// each record with the machine of its folder, as a fresh reading of the set names it.
TEST_F(SetFollowerTest, ANewMachineFolderIsReadWithItsMachine) {
    Append("press1/ERRORS.log", 3);
    Start();
    ASSERT_FALSE(Look().Ends);
    Append("robot7/cell/ERRORS.log", 4);
    Append("robot7/cell/ERRORS.log.1", 2);
    AppendBytes("robot7/notes.doc", "not a log\r\n");
    const TSetFollowNews News = Look();
    ASSERT_FALSE(News.Ends) << News.Ends->Message;
    EXPECT_TRUE(News.Changed);
    EXPECT_EQ(News.NewRecords, 6u);
    EXPECT_EQ(Faults(), std::vector<std::string>{});
    for (int Number = 4; Number <= 9; ++Number)
        EXPECT_EQ(Taken_.find(Number)->second.Machine, "robot7/cell") << Number;
    EXPECT_EQ(Kinds(),
              (std::vector{TSetFollowNotice::TKind::Appeared, TSetFollowNotice::TKind::Appeared}));
    ExpectSummaryOfAFreshReading();
}

// A bad line in one file ends following with the loader's message after the file's name; the
// records before it were handed over, and nothing of the bad step.
TEST_F(SetFollowerTest, ABadLineEndsWithTheFileNamedBeforeTheLoadersMessage) {
    Append("a/ERRORS.log", 2);
    Append("b/ERRORS.log", 2);
    Start();
    ASSERT_FALSE(Look().Ends);
    Append("b/ERRORS.log", 1);
    AppendBytes("b/ERRORS.log", "not a record\r\n");
    AppendBytes("b/ERRORS.log", Numbered(99));
    const TSetFollowNews News = Look();
    ASSERT_TRUE(News.Ends);
    EXPECT_EQ(News.Ends->Kind, TFollowEnd::TKind::BadLine);
    const std::size_t Named = News.Ends->Message.find(": Improperly formatted ERRORS file");
    ASSERT_NE(Named, std::string::npos) << News.Ends->Message;
    EXPECT_TRUE(fs::equivalent(News.Ends->Message.substr(0, Named), At("b/ERRORS.log")))
        << News.Ends->Message;
    EXPECT_NE(News.Ends->Message.find("Line 4: not a record"), std::string::npos)
        << News.Ends->Message;
    EXPECT_EQ(Counted_.count(5), 0u);
    EXPECT_EQ(Counted_.count(99), 0u);
    EXPECT_EQ(Follower_->Records(), 4u);
}

} // namespace
} // namespace vok
