// SPDX-License-Identifier: GPL-3.0-or-later
// The machines behind each code of a loaded set: how many records each wrote in the period, its
// first and last day, ranked by count and then by name; code texts equal but for letter case are
// one code, as in the summary.

#include "query/calendar.h"
#include "query/set_records.h"

#include "log/error_record.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vok {
namespace {

namespace fs = std::filesystem;

// Three machines, A rotated once. The code 0x1f is written three ways; 12 is seen once each by
// B and C (a tie, broken by name).
struct TFixtureRecord {
    const char* File;
    const char* Day;
    const char* Code;
};
constexpr TFixtureRecord Fixture[] = {
    {"A/ERRORS.log.1", "2024-03-01", "0x1f"}, {"B/ERRORS.log", "2024-03-01", "7"},
    {"A/ERRORS.log.1", "2024-03-02", "7"},    {"C/ERRORS.log", "2024-03-02", "0x1f"},
    {"B/ERRORS.log", "2024-03-03", "0x1f"},   {"B/ERRORS.log", "2024-03-04", "7"},
    {"A/ERRORS.log", "2024-03-05", "0X1F"},   {"C/ERRORS.log", "2024-03-06", "12"},
    {"B/ERRORS.log", "2024-03-07", "12"},     {"C/ERRORS.log", "2024-03-08", "0x1F"},
    {"A/ERRORS.log", "2024-03-09", "0x1F"},   {"B/ERRORS.log", "2024-03-10", "7"},
};

class SetMachinesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Root_ = fs::temp_directory_path() /
                ("vok-set-machines-" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(Root_);
        for (const TFixtureRecord& Record : Fixture) {
            const fs::path Path = Root_ / Record.File;
            fs::create_directories(Path.parent_path());
            // The source names the record's day, to tell which record a row's texts come from.
            std::ofstream(Path, std::ios::binary | std::ios::app)
                << "1\t" << Record.Day << " 10:00:00.000\t" << Record.Code << "\tTRUE\tFALSE\tS"
                << Record.Day << "\td\r\n";
        }
        TLogSetOptions Options;
        Options.Paths = {Root_.string()};
        ASSERT_FALSE(BuildLogSet(Options, Set_));
        ASSERT_EQ(Set_.Machines, (std::vector<std::string>{"A", "B", "C"}));
        ASSERT_FALSE(LoadLogSet(Set_, {}, Loaded_));
    }
    void TearDown() override { fs::remove_all(Root_); }

    // The machines of Code in From..To as "machine count first last source", ranked.
    std::vector<std::string> Rows(const char* Code, const char* From, const char* To) const {
        const TDateRange Range{DateTextToDayNumber(From), DateTextToDayNumber(To)};
        const std::vector<std::vector<TMachineCount>> Machines =
            MachineCountsOfGroups(Loaded_.Errors, Loaded_.FileOf, Set_, Range);
        EXPECT_EQ(Machines.size(), Loaded_.Errors.GroupCount());
        const std::optional<std::uint32_t> Group = Loaded_.Errors.FindGroup(Code);
        EXPECT_TRUE(Group) << Code;
        std::vector<std::string> Texts;
        if (!Group)
            return Texts;
        for (const TMachineCount& M : Machines[*Group])
            Texts.push_back(Set_.Machines[M.Machine] + " " + std::to_string(M.Count) + " " +
                            DayText(M.FirstDay) + " " + DayText(M.LastDay) + " " +
                            std::string(M.Source));
        return Texts;
    }

    fs::path Root_;
    TLogSet Set_;
    TLoadedSet Loaded_;
};

TEST_F(SetMachinesTest, CountsEachMachinesRecordsOfTheCodeInThePeriod) {
    struct TCase {
        const char* Code;
        const char* From;
        const char* To;
        std::vector<std::string> Expected;
    };
    const std::vector<TCase> Cases = {
        // Every record: the three spellings of 0x1f are one code.
        {"0x1f",
         "2024-03-01",
         "2024-03-10",
         {"A 3 2024-03-01 2024-03-09 S2024-03-09", "C 2 2024-03-02 2024-03-08 S2024-03-08",
          "B 1 2024-03-03 2024-03-03 S2024-03-03"}},
        {"7",
         "2024-03-01",
         "2024-03-10",
         {"B 3 2024-03-01 2024-03-10 S2024-03-10", "A 1 2024-03-02 2024-03-02 S2024-03-02"}},
        // Of equal counts, by name.
        {"12",
         "2024-03-01",
         "2024-03-10",
         {"B 1 2024-03-07 2024-03-07 S2024-03-07", "C 1 2024-03-06 2024-03-06 S2024-03-06"}},
        // Both bounds hold records, and both are in the period.
        {"0X1F",
         "2024-03-02",
         "2024-03-08",
         {"C 2 2024-03-02 2024-03-08 S2024-03-08", "A 1 2024-03-05 2024-03-05 S2024-03-05",
          "B 1 2024-03-03 2024-03-03 S2024-03-03"}},
        {"7",
         "2024-03-02",
         "2024-03-09",
         {"A 1 2024-03-02 2024-03-02 S2024-03-02", "B 1 2024-03-04 2024-03-04 S2024-03-04"}},
        // A period that leaves out a machine's first and last records of the code.
        {"7", "2024-03-04", "2024-03-04", {"B 1 2024-03-04 2024-03-04 S2024-03-04"}},
        {"12", "2024-03-09", "2024-03-10", {}},
        // An empty period.
        {"7", "2024-03-05", "2024-03-01", {}},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(Rows(Case.Code, Case.From, Case.To), Case.Expected)
            << Case.Code << " " << Case.From << " " << Case.To;
}

TEST_F(SetMachinesTest, WithoutBoundsEveryRecordCounts) {
    const std::vector<std::vector<TMachineCount>> Machines = MachineCountsOfGroups(
        Loaded_.Errors, Loaded_.FileOf, Set_, TDateRange{NoLowerBound, NoUpperBound});
    std::int64_t Records = 0;
    for (const std::vector<TMachineCount>& Group : Machines)
        for (const TMachineCount& M : Group)
            Records += M.Count;
    EXPECT_EQ(Records, static_cast<std::int64_t>(std::size(Fixture)));
}

} // namespace
} // namespace vok
