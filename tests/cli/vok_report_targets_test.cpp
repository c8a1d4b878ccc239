// SPDX-License-Identifier: GPL-3.0-or-later
// `vok report -o TARGET` for every kind of target a person may name: what it answers, its exit
// status, and what the file system holds afterwards (the same table the window is run against).

#ifndef _WIN32

#include "report_targets/report_targets.h"
#include "run_vok.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

#include <cctype>
#include <ostream>
#include <string>

namespace vok::test {

void PrintTo(const TReportTarget& Case, std::ostream* Out) {
    *Out << Case.Name;
}

namespace {

class VokReportTarget : public testing::TestWithParam<TReportTarget> {};

// Whether a user who owns none of its folders can run the program at Path: every folder on the
// way must let others through, the program must let others run it.
bool OthersCanRun(const std::filesystem::path& Path) {
    std::filesystem::path Walk;
    for (const std::filesystem::path& Part : std::filesystem::absolute(Path)) {
        Walk /= Part;
        struct stat Info {};
        if (::stat(Walk.c_str(), &Info) != 0 || (Info.st_mode & S_IXOTH) == 0)
            return false;
    }
    return true;
}

TEST_P(VokReportTarget, AnswersAndLeavesTheFilesAsExpected) {
    const TReportTarget& Case = GetParam();
    std::string Reason;
    if (!CanRun(Case, Reason))
        GTEST_SKIP() << Reason;
    if (Case.AsNobody && !OthersCanRun(VOK_CLI_PATH))
        GTEST_SKIP() << "user 65534 cannot reach " << VOK_CLI_PATH
                     << ": a folder on the way is closed to others";
    TTargetFolder Folder(Fixture("cli_errors.txt"));
    const std::string Target = Case.Setup(Folder);

    TVokRun Run{{"report", Folder.Log(), "--all-dates", "-o", Target}};
    Run.AsNobody = Case.AsNobody;
    const TVokResult Result = RunVok(Run);

    EXPECT_EQ(Result.ExitCode, Case.Saved ? 0 : 1);
    EXPECT_EQ(Result.Stdout, "");
    EXPECT_EQ(Result.Stderr, ExpectedAnswer(Case, Folder, Target) + "\n");
    for (const std::string& Fault : FaultsAfter(Case, Folder, Target))
        ADD_FAILURE() << Fault;
}

std::string CaseName(const testing::TestParamInfo<TReportTarget>& Info) {
    std::string Name;
    for (const char C : std::string(Info.param.Name))
        Name += std::isalnum(static_cast<unsigned char>(C)) ? C : '_';
    return Name;
}

INSTANTIATE_TEST_SUITE_P(Targets, VokReportTarget, testing::ValuesIn(ReportTargets()), CaseName);

} // namespace
} // namespace vok::test

#endif
