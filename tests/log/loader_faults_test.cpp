// SPDX-License-Identifier: GPL-3.0-or-later
// The loader when reading goes wrong after the file was opened.
#include "log/byte_source.h"
#include "log/loader.h"
#include "log/piece_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace vok {
namespace {

std::string Records(int Count) {
    std::string Bytes;
    for (int I = 0; I < Count; ++I)
        Bytes += "C\t2024-03-01 08:00:00\t" + std::to_string(I % 50) + "\tTRUE\tFALSE\tS\tdesc\n";
    return Bytes;
}

// Serves Bytes, claims ClaimedSize, and fails with a read error once FailAt bytes were served.
class TScriptedSource : public detail::TByteSource {
public:
    TScriptedSource(std::string Bytes, std::uint64_t ClaimedSize, std::size_t FailAt)
        : Bytes_(std::move(Bytes)), ClaimedSize_(ClaimedSize), FailAt_(FailAt) {}
    std::uint64_t Size() const noexcept override { return ClaimedSize_; }
    std::size_t Read(char* Buffer, std::size_t Count) override {
        if (Served_ >= FailAt_)
            throw TReadError("Input/output error");
        const std::size_t Give = std::min({Count, Bytes_.size() - Served_, FailAt_ - Served_});
        std::memcpy(Buffer, Bytes_.data() + Served_, Give);
        Served_ += Give;
        return Give;
    }

private:
    std::string Bytes_;
    std::uint64_t ClaimedSize_;
    std::size_t FailAt_;
    std::size_t Served_ = 0;
};

// Serves Bytes and asks the load to stop once StopAt bytes were served, as a window's Cancel
// would from another thread.
class TStoppingSource : public detail::TByteSource {
public:
    TStoppingSource(std::string Bytes, std::size_t StopAt, std::atomic<bool>& Stop)
        : Bytes_(std::move(Bytes)), StopAt_(StopAt), Stop_(Stop) {}
    std::uint64_t Size() const noexcept override { return Bytes_.size(); }
    std::size_t Read(char* Buffer, std::size_t Count) override {
        const std::size_t Give = std::min(Count, Bytes_.size() - Served_);
        std::memcpy(Buffer, Bytes_.data() + Served_, Give);
        Served_ += Give;
        if (Served_ >= StopAt_)
            Stop_ = true;
        return Give;
    }
    std::size_t Served() const noexcept { return Served_; }

private:
    std::string Bytes_;
    std::size_t StopAt_;
    std::atomic<bool>& Stop_;
    std::size_t Served_ = 0;
};

TEST(LoaderFaults, AStopPartWayEndsTheLoadWithNothingLoaded) {
    const std::string Bytes = Records(100000);
    for (const std::size_t StopAt : {std::size_t{1}, Bytes.size() / 2, Bytes.size() - 1}) {
        std::atomic<bool> Stop{false};
        TStoppingSource Source(Bytes, StopAt, Stop);
        TErrorList Errors;
        std::string ErrMsg;
        EXPECT_THROW(detail::LoadErrorsFromSource(Source, "F", Errors, ErrMsg, {}, &Stop),
                     TLoadCancelled)
            << StopAt;
        EXPECT_TRUE(Errors.empty());
        EXPECT_EQ(Errors.MemoryBytes(), 0u);
        // The reading ends within a piece or two of the stop.
        EXPECT_LE(Source.Served(), StopAt + 2 * detail::TPieceReader::BlockPieceSize);
    }
}

TEST(LoaderFaults, AReadErrorRaisesWithTheSystemTextAndLeavesNothingLoaded) {
    const std::string Bytes = Records(20000);
    for (const std::size_t FailAt : {std::size_t{0}, std::size_t{1000}, Bytes.size() / 2}) {
        TScriptedSource Source(Bytes, Bytes.size(), FailAt);
        TErrorList Errors;
        std::string ErrMsg;
        try {
            detail::LoadErrorsFromSource(Source, "F", Errors, ErrMsg, {});
            FAIL() << "no error raised at " << FailAt;
        } catch (const TReadError& Error) {
            EXPECT_STREQ(Error.what(), "Input/output error");
        }
        EXPECT_TRUE(Errors.empty());
        EXPECT_EQ(Errors.GroupCount(), 0u);
        EXPECT_EQ(ErrMsg, "");
    }
}

// A file the list cannot hold is told apart from a failed read by its type, and its message
// names the file: the front ends show it as it is.
TEST(LoaderFaults, AFileTooLargeOrBeyondMemoryIsNotAReadError) {
    struct TCase {
        std::uint64_t ClaimedSize;
        TLoadError::TKind Kind;
        std::string Message;
    };
    const std::uint64_t Huge = std::uint64_t{1} << 62; // no address space has room for it
    const TCase Cases[] = {
        {~std::uint64_t{0}, TLoadError::TKind::TooLarge,
         "File \"F.txt\" is too large to load (" + std::to_string(~std::uint64_t{0}) + " bytes)."},
        {Huge, TLoadError::TKind::NoMemory,
         "Not enough memory to load file \"F.txt\" (" + std::to_string(Huge) + " bytes)."},
    };
    for (const TCase& Case : Cases) {
        TScriptedSource Source(Records(10), Case.ClaimedSize, Case.ClaimedSize);
        TErrorList Errors;
        std::string ErrMsg;
        try {
            detail::LoadErrorsFromSource(Source, "F.txt", Errors, ErrMsg, {});
            ADD_FAILURE() << "loaded " << Case.ClaimedSize << " bytes";
        } catch (const TReadError& Error) {
            ADD_FAILURE() << "taken for a read error: " << Error.what();
        } catch (const TLoadError& Error) {
            EXPECT_EQ(Error.Kind(), Case.Kind);
            EXPECT_EQ(Error.what(), Case.Message);
        }
        EXPECT_TRUE(Errors.empty());
    }
}

// A source that ends before its size is a file cut short while it was read: what was read is
// not the file, wherever the cut fell, so neither the records before it nor the line it cut
// are answered.
TEST(LoaderFaults, AFileCutShortWhileReadIsAChangedFile) {
    const std::string Cuts[] = {
        Records(1000),
        Records(3) + "C\t2024-03-01 08:00:00\t7\tTR",
        Records(20000) + "bad line",
    };
    for (const std::string& Bytes : Cuts) {
        TScriptedSource Source(Bytes, Bytes.size() + 100, Bytes.size() + 100);
        TErrorList Errors;
        std::string ErrMsg;
        EXPECT_THROW(detail::LoadErrorsFromSource(Source, "F", Errors, ErrMsg, {}),
                     TFileChangedError)
            << Bytes.size();
        EXPECT_TRUE(Errors.empty());
        EXPECT_EQ(ErrMsg, "");
    }
}

TEST(LoaderFaults, BytesAppendedAfterOpeningAreNotRead) {
    const std::string Bytes = Records(10) + "garbage that arrived later\n";
    TScriptedSource Source(Bytes, Records(10).size(), Bytes.size());
    TErrorList Errors;
    std::string ErrMsg;
    EXPECT_TRUE(detail::LoadErrorsFromSource(Source, "F", Errors, ErrMsg, {}));
    EXPECT_EQ(Errors.size(), 10u);
}

TEST(LoaderFaults, AUserWithoutReadPermissionGetsTheOpenMessage) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no fork() and setuid() to read the file as another user";
#else
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to take another user's identity";
    const auto Dir =
        std::filesystem::temp_directory_path() / ("vok_perm_" + std::to_string(::getpid()));
    std::filesystem::create_directories(Dir);
    const std::string Path = (Dir / "ERRORS").string();
    std::ofstream(Path) << Records(1);
    std::filesystem::permissions(Dir, std::filesystem::perms::all);
    std::filesystem::permissions(Path, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_write);
    const pid_t Child = ::fork();
    if (Child == 0) {
        // As "nobody", the file is not readable.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        TErrorList Errors;
        std::string ErrMsg;
        const bool Loaded = LoadErrorsFile(Path, Errors, ErrMsg);
        ::_exit(!Loaded && ErrMsg == "Unable to open file: " + Path ? 0 : 1);
    }
    int Status = 0;
    ::waitpid(Child, &Status, 0);
    std::filesystem::remove_all(Dir);
    ASSERT_TRUE(WIFEXITED(Status));
    EXPECT_EQ(WEXITSTATUS(Status), 0);
#endif
}

} // namespace
} // namespace vok
