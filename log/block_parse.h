// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Parsing a file's bytes in a block into a TErrorList on several threads: the block is cut into
// parts at line starts, each part is parsed on its own, and the parts are joined in file order.

#include "line_ends.h"
#include "list_builder.h"
#include "loader.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>

namespace vok::detail {

// Waits until more than Seen bytes are in the block or no more will come; returns the bytes in
// the block and whether that is all.
using TWaitForBytes = std::function<std::pair<std::size_t, bool>(std::size_t Seen)>;

// The most records a block of Size bytes can hold: what a builder's chunks are cut to.
std::size_t MaxRecordsIn(std::size_t Size) noexcept;

// Where in the builder's block the lines to parse start: at its first byte for a load; after
// the lines already in the list when a followed file's new lines are appended.
struct TBlockSpan {
    std::size_t From = 0;
    std::uint64_t LinesBefore = 0; // lines of the file before From, for the numbers in messages
    bool Appending = false;        // no records at all is no fault, and the list is not trimmed
};

// Fills the builder's list from its block (FileSize bytes, arriving as Wait says) on Threads
// threads. True when every non-blank line parsed and, unless appending, at least one record was
// read; otherwise ErrMsg holds the loader's message and the list is left for the caller to empty.
// The list's origin gets the lines counted and whether a Ctrl-Z ended them. Throws
// TLoadCancelled when Stop is set, TTooLargeError for a line that cannot be stored.
bool ParseBlock(TErrorListBuilder& Builder, std::size_t FileSize, const TWaitForBytes& Wait,
                std::size_t Threads, const std::string& FileName, std::string& ErrMsg,
                const TLoadProgress& Progress, const std::atomic<bool>* Stop,
                const TBlockSpan& Span = {});

// LoadErrorsFile and LoadErrorsBytes on a given number of parsing threads (benchmarks compare one
// with several).
bool LoadErrorsFileOn(const std::string& FileName, TErrorList& Errors, std::string& ErrMsg,
                      std::size_t Threads);
bool LoadErrorsBytesOn(std::string_view Bytes, const std::string& FileName, TErrorList& Errors,
                       std::string& ErrMsg, std::size_t Threads);

} // namespace vok::detail
