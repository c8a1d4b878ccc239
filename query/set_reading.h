// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading every file of a log set: each opened as its kind wants (plain, UTF-16 converted,
// gzip inflated), a few files at once, each parsed on every core, and a file that cannot be read
// either ending the answer or, when the caller keeps going, left out and named.

#include "log_set.h"

#include "log/byte_source.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vok {

// How many files are read at once; each is parsed on every core, and each holds its own ring of
// read buffers, so memory stays the same whatever the number of files.
inline constexpr std::size_t SetFilesAtOnce = 2;

// An opened log's text, whatever its kind.
class TSetText {
public:
    // Null with ErrMsg the loader's message when Path cannot be opened or its encoding is not read.
    static std::unique_ptr<TSetText> Open(const std::string& Path, std::string& ErrMsg);
    virtual ~TSetText() = default;
    virtual detail::TByteSource& Source() = 0;
};

struct TSkippedFile {
    std::size_t File = 0; // in the set
    std::string Reason;
};

struct TSetReadOptions {
    bool KeepGoing = false;
    const std::atomic<bool>* Stop = nullptr;
    // When given, only the files it marks are read (the others as if they were not in the set).
    const std::vector<bool>* Only = nullptr;
};

// Reads File's text (Set.Files[File]) to its end: false with ErrMsg the loader's message when a
// line is bad or the file holds no record. Called on several threads at once, for different
// files; it joins what a file came to into the answer only once the file has proved valid.
using TReadSetFile =
    std::function<bool(std::size_t File, detail::TByteSource& Text, std::string& ErrMsg)>;

// Reads every file of Set. Without KeepGoing the first file (in the set's order) that cannot be
// read ends the reading: its message (the loader's, after the file's name) is returned. With it,
// such files are listed in Skipped (in the set's order) and the others read. Throws
// TLoadCancelled when Stop is set.
std::optional<std::string> ReadSetFiles(const TLogSet& Set, const TSetReadOptions& Options,
                                        const TReadSetFile& Read,
                                        std::vector<TSkippedFile>& Skipped);

// "PATH: message", unless the message names the file already.
std::string FileMessage(const std::string& Path, const std::string& Message);

} // namespace vok
