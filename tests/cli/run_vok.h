// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs the built `vok` binary as a child process and collects what it did.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vok::test {

struct TVokRun {
    explicit TVokRun(std::vector<std::string> Arguments, std::filesystem::path Folder = {})
        : Args(std::move(Arguments)), WorkingFolder(std::move(Folder)) {}

    std::vector<std::string> Args;
    std::filesystem::path WorkingFolder;         // empty: the test's own
    std::optional<std::string> StdoutFile;       // write standard output there instead of a pipe
    bool CloseStdoutAtOnce = false;              // the reader is gone before vok writes anything
    std::optional<std::size_t> CloseStdoutAfter; // read this many bytes, then go away
    bool NoFileSizeAllowance = false;            // every write to a file fails (RLIMIT_FSIZE 0)
    std::optional<std::size_t> AddressSpace;     // bytes of memory vok may map (RLIMIT_AS)
    bool AsNobody = false;                       // run as user and group 65534 (needs root)
};

struct TVokResult {
    int ExitCode = -1; // -1 when vok did not exit normally (a signal)
    int Signal = 0;
    std::string Stdout;
    std::string Stderr;
};

TVokResult RunVok(const TVokRun& Run);
TVokResult RunVok(const std::vector<std::string>& Args);

std::string ReadFileBytes(const std::filesystem::path& Path);
// The lines of a command's output, without their line ends.
std::vector<std::string> Lines(const std::string& Text);
void WriteFileBytes(const std::filesystem::path& Path, const std::string& Bytes);

// A fresh empty folder, removed with everything in it when the object goes.
class TScratchFolder {
public:
    TScratchFolder();
    TScratchFolder(const TScratchFolder&) = delete;
    TScratchFolder& operator=(const TScratchFolder&) = delete;
    ~TScratchFolder();
    const std::filesystem::path& Path() const { return Path_; }
    // The names of the entries, sorted.
    std::vector<std::string> Entries() const;

private:
    std::filesystem::path Path_;
};

std::string Fixture(const char* Name);

// The tests run as Windows programs under Wine (which lacks a few of Windows' limits).
bool RunningUnderWine();

// The system's text for an error code (std::system_category), without the line end Windows
// puts after it.
std::string SystemMessage(int Code);

} // namespace vok::test
