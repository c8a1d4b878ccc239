// SPDX-License-Identifier: GPL-3.0-or-later
// A file that another program shrinks, replaces or deletes while it is read: every reader of a
// whole file refuses it rather than answer from a part of it, and one that only grew is read as
// it was when opened.
#include "log/file_reader.h"
#include "log/file_stream.h"
#include "log/loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace vok {
namespace {

namespace fs = std::filesystem;

constexpr int RecordCount = 120000; // some 5 MB: more than two pieces of the streamed reading

std::string Records(int Count, const std::string& Description = "desc") {
    std::string Bytes;
    for (int I = 0; I < Count; ++I)
        Bytes += "C\t2024-03-01 08:00:00\t" + std::to_string(I % 50) + "\tTRUE\tFALSE\tS\t" +
                 Description + "\n";
    return Bytes;
}

// The file on disk, read as the commands read it, with Change done to it once After bytes were
// read (or, when After is its size, once it was read to the end).
class TChangingFile final : public detail::TByteSource {
public:
    TChangingFile(const std::string& Path, std::uint64_t After, std::function<void()> Change)
        : File_(detail::TInputFile::Open(Path)), After_(After), Change_(std::move(Change)) {}

    bool IsOpen() const noexcept { return File_ != nullptr; }
    std::uint64_t Size() const noexcept override { return File_->Size(); }
    std::size_t Read(char* Buffer, std::size_t Count) override {
        if (Served_ < After_)
            Count = static_cast<std::size_t>(std::min<std::uint64_t>(Count, After_ - Served_));
        else
            ChangeOnce();
        const std::size_t Got = File_->Read(Buffer, Count);
        Served_ += Got;
        return Got;
    }
    void CheckUnchanged() override {
        if (Served_ >= After_)
            ChangeOnce();
        File_->CheckUnchanged();
    }

private:
    void ChangeOnce() {
        if (!Changed_)
            Change_();
        Changed_ = true;
    }

    std::unique_ptr<detail::TInputFile> File_;
    std::uint64_t After_;
    std::function<void()> Change_;
    std::uint64_t Served_ = 0;
    bool Changed_ = false;
};

struct TCountPart {
    std::uint64_t Records = 0;
    bool Record(std::string_view, const TErrorRec&) {
        ++Records;
        return true;
    }
};

// The records a reader found, or a throw.
using TReading = std::function<std::uint64_t(detail::TByteSource& Source)>;

std::uint64_t ReadLoaded(detail::TByteSource& Source) {
    TErrorList Errors;
    std::string ErrMsg;
    EXPECT_TRUE(detail::LoadErrorsFromSource(Source, "F", Errors, ErrMsg, {})) << ErrMsg;
    return Errors.size();
}

std::uint64_t ReadStreamed(detail::TByteSource& Source) {
    std::uint64_t Records = 0;
    std::string ErrMsg;
    const auto Begin = [](TCountPart& Part) { Part.Records = 0; };
    const auto Commit = [&Records](TCountPart& Part) {
        Records += Part.Records;
        return true;
    };
    EXPECT_EQ(detail::StreamErrors<TCountPart>(Source, "F", ErrMsg, Begin, Commit),
              detail::TStreamEnd::Read)
        << ErrMsg;
    return Records;
}

class ChangedFile : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef _WIN32
        GTEST_SKIP() << "Windows refuses to let another program change a file while it is read";
#else
        Dir_ = fs::temp_directory_path() / ("vok_changed_" + std::to_string(::getpid()));
        fs::create_directories(Dir_);
        Path_ = (Dir_ / "ERRORS.txt").string();
        std::ofstream(Path_, std::ios::binary) << Records(RecordCount);
        Size_ = fs::file_size(Path_);
#endif
    }
    void TearDown() override {
        std::error_code Ignored;
        fs::remove_all(Dir_, Ignored);
    }

    fs::path Dir_;
    std::string Path_;
    std::uint64_t Size_ = 0;
};

TEST_F(ChangedFile, IsRefusedUnlessItOnlyGrew) {
    struct TCase {
        const char* Name;
        double At; // the share of the file read before the change
        std::function<void(const std::string& Path, std::uint64_t Size)> Change;
        bool Refused;
    };
    const TCase Cases[] = {
        {"cut short half-way", 0.3,
         [](const std::string& Path, std::uint64_t Size) { fs::resize_file(Path, Size / 2); },
         true},
        {"cut inside the last line", 0.5,
         [](const std::string& Path, std::uint64_t Size) { fs::resize_file(Path, Size - 3); },
         true},
        {"cut once read to its end", 1.0,
         [](const std::string& Path, std::uint64_t Size) { fs::resize_file(Path, Size - 3); },
         true},
        {"replaced by another file", 0.5,
         [](const std::string& Path, std::uint64_t) {
             std::ofstream(Path + ".new", std::ios::binary) << Records(10, "new");
             fs::rename(Path + ".new", Path);
         },
         true},
        {"replaced once read to its end", 1.0,
         [](const std::string& Path, std::uint64_t) {
             std::ofstream(Path + ".new", std::ios::binary) << Records(RecordCount * 2, "new");
             fs::rename(Path + ".new", Path);
         },
         true},
        {"deleted", 0.5, [](const std::string& Path, std::uint64_t) { fs::remove(Path); }, true},
        {"appended to", 0.5,
         [](const std::string& Path, std::uint64_t) {
             std::ofstream(Path, std::ios::binary | std::ios::app) << Records(1000, "later");
         },
         false},
    };
    const std::pair<const char*, TReading> Readers[] = {{"loaded", ReadLoaded},
                                                        {"streamed", ReadStreamed}};
    for (const auto& [ReaderName, Read] : Readers) {
        for (const TCase& Case : Cases) {
            SCOPED_TRACE(std::string(ReaderName) + ", " + Case.Name);
            std::ofstream(Path_, std::ios::binary | std::ios::trunc) << Records(RecordCount);
            const auto After = static_cast<std::uint64_t>(static_cast<double>(Size_) * Case.At);
            const std::string Path = Path_;
            const std::uint64_t Size = Size_;
            TChangingFile Source(Path_, After, [&] { Case.Change(Path, Size); });
            ASSERT_TRUE(Source.IsOpen());
            if (Case.Refused) {
                EXPECT_THROW(Read(Source), TFileChangedError);
            } else {
                EXPECT_EQ(Read(Source), static_cast<std::uint64_t>(RecordCount));
            }
        }
    }
}

// A file left as it was passes the same checks: nothing is taken for a change.
TEST_F(ChangedFile, AnUnchangedFileIsReadWhole) {
    const std::unique_ptr<detail::TInputFile> File = detail::TInputFile::Open(Path_);
    ASSERT_TRUE(File);
    EXPECT_EQ(ReadStreamed(*File), static_cast<std::uint64_t>(RecordCount));
    File->Rewind();
    EXPECT_EQ(ReadLoaded(*File), static_cast<std::uint64_t>(RecordCount));
}

} // namespace
} // namespace vok
