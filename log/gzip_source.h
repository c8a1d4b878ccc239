// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A gzip file's text, inflated as it is read: a rotated log kept compressed is read in place,
// through the same pieces as a plain one, without a copy on disk or in memory.

#include "byte_source.h"
#include "file_reader.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vok::detail {

// True when Name ends in ".gz" (any letter case): the file is read through TGzipSource.
bool IsGzipName(std::string_view Name) noexcept;

class TGzipSource final : public TByteSource {
public:
    // Reads File, which it takes over. Members written one after another (as `cat a.gz b.gz`
    // makes) are read as one text, as gzip -d reads them.
    explicit TGzipSource(std::unique_ptr<TInputFile> File);
    ~TGzipSource() override;
    TGzipSource(const TGzipSource&) = delete;
    TGzipSource& operator=(const TGzipSource&) = delete;

    // The most the archive can inflate to (deflate packs at most 1032 bytes into one): the text
    // ends earlier, with a read of 0.
    std::uint64_t Size() const noexcept override;
    // Throws TReadError naming the damage (a corrupt or cut-short archive, a bad check sum).
    std::size_t Read(char* Buffer, std::size_t Count) override;
    void CheckUnchanged() override { File_->CheckUnchanged(); }
    bool SizeIsUpperBound() const noexcept override { return true; }
    void Rewind();

    // Compressed bytes read so far.
    std::uint64_t FileBytesRead() const noexcept { return FileBytes_; }

private:
    struct TStream;
    std::size_t Inflate(char* Buffer, std::size_t Count);

    std::unique_ptr<TInputFile> File_;
    std::unique_ptr<TStream> Stream_;
    std::vector<char> In_;
    std::uint64_t FileBytes_ = 0;
    bool InputEnded_ = false;
    bool Finished_ = false;
    bool MemberEnded_ = false; // the last member's end was read, and no byte after it yet
};

} // namespace vok::detail
