// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The loader's messages, each made in one place: the window, the command line, the streamed
// readers and the follower show them byte for byte alike, and scripts and tests match on them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vok {

// "Unable to open file: " + FileName: the file is not there or cannot be opened for reading.
std::string UnableToOpenMessage(std::string_view FileName);

// A bad line is quoted in a message by at most this many of its first bytes: a line may be a
// gigabyte of anything.
inline constexpr std::size_t QuotedLineBytes = 200;

// "Improperly formatted ERRORS file, or file corrupted!\r\nLine N: " + the line, for a bad line of
// LineSize bytes, of which Line holds at least the first QuotedLineBytes (or all). An ordinary
// line is quoted as it is; a longer one, or one holding control bytes, is quoted in short: its
// first QuotedLineBytes at most (no UTF-8 character cut in two), control bytes escaped as \xHH,
// then its length, as "<bytes>... (N bytes)".
std::string BadLineMessage(std::uint64_t LineNumber, std::string_view Line, std::uint64_t LineSize);
inline std::string BadLineMessage(std::uint64_t LineNumber, std::string_view Line) {
    return BadLineMessage(LineNumber, Line, Line.size());
}

// "No error records found in file: " + FileName: the file holds blank lines at most.
std::string NoRecordsMessage(std::string_view FileName);

} // namespace vok
