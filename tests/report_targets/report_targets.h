// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The places a person may point a report at, as one table that both front ends are run against:
// each case prepares a folder, names the target, says what the front end must answer and checks
// what the file system holds afterwards. Standard C++ and POSIX calls only, so that the GoogleTest
// suite of `vok` and the Qt Test suite of the window share it.

#ifndef _WIN32

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vok::test {

// A fresh folder, open to every user, holding the log to report on; removed with everything in
// it (a file system mounted inside it first) when the object goes.
class TTargetFolder {
public:
    explicit TTargetFolder(const std::filesystem::path& Log);
    TTargetFolder(const TTargetFolder&) = delete;
    TTargetFolder& operator=(const TTargetFolder&) = delete;
    ~TTargetFolder();

    const std::filesystem::path& Path() const { return Path_; }
    std::string operator/(const std::string& Name) const { return (Path_ / Name).string(); }
    std::string Log() const { return *this / "ERRORS.txt"; }
    std::string LogBytes() const { return LogBytes_; }
    // Mounts a small tmpfs at Name and fills it up; false when this process may not mount.
    bool MountFullDisk(const std::string& Name);
    // The descriptor of the reader of the FIFO Name, made and opened by the case.
    int FifoReader = -1;

private:
    std::filesystem::path Path_;
    std::string LogBytes_;
    std::vector<std::string> Mounts_;
};

struct TReportTarget {
    const char* Name;
    // What the case needs of the process running the front end.
    enum class TNeeds { Nothing, Root, Mount } Needs = TNeeds::Nothing;
    bool AsNobody = false; // the front end runs as user and group 65534
    // Prepares the folder; returns the target to save to, as the person gives it.
    std::function<std::string(TTargetFolder&)> Setup;
    bool Saved = false;
    // The status line (saved) or the error message (not saved): {T} stands for the target as
    // given, {L} for the log's path, {F} for the folder's.
    std::string Answer;
    // What the folder must hold afterwards; each fault found, as text.
    std::function<void(const TTargetFolder&, const std::string& Target,
                       std::vector<std::string>& Faults)>
        Check;
};

const std::vector<TReportTarget>& ReportTargets();

// The answer of a case for a target and a folder.
std::string ExpectedAnswer(const TReportTarget& Case, const TTargetFolder& Folder,
                           const std::string& Target);

// The faults found after the front end ran: the case's own checks, and no temporary file left
// anywhere in the folder.
std::vector<std::string> FaultsAfter(const TReportTarget& Case, const TTargetFolder& Folder,
                                     const std::string& Target);

// Whether this process can meet the case's needs; otherwise the reason to skip it.
bool CanRun(const TReportTarget& Case, std::string& Reason);

// Takes user and group 65534 for good (in a child process).
bool BecomeNobody();

} // namespace vok::test

#endif
