// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Following an ERRORS file that a machine keeps writing: the records of the lines appended since
// the last look, read with the loader's rules, without reading again what was read before.

#include "error_list.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vok {

namespace detail {
class TInputFile;
}

// Where following a file goes on: just after the last complete line read.
struct TFollowPosition {
    TFileIdentity Identity;
    std::uint64_t Offset = 0; // bytes of the file read, up to the end of a complete line
    std::uint64_t Lines = 0;  // lines in them, blank ones included
    bool AfterCr = false;     // they end with a CR: an LF coming next belongs to it
    bool Ended = false;       // a Ctrl-Z ended the file: nothing written after it counts
    // The last bytes before Offset (at most FollowTailBytes): a file whose bytes there changed
    // was rewritten, not appended to.
    std::string Tail;
    // A list loaded as a snapshot holds its last line even without a line end; those bytes lie in
    // the list after Offset, and the record they made (if any) is taken back once the line's end
    // arrives, to be read again whole.
    std::uint64_t Unfinished = 0;
    bool UnfinishedRecord = false;
    // The file followed, kept open from the first look at it on: once its writer renames it away
    // (a rotation) or deletes it, what it wrote there last is still read through this handle
    // before following moves on. Copies of a position share it; reads through it never move it.
    std::shared_ptr<detail::TInputFile> File;
};

inline constexpr std::size_t FollowTailBytes = 4096;
// How many new bytes one step reads at most (more when a single line is longer).
inline constexpr std::size_t FollowStepBytes = std::size_t{64} << 20;

// Where following goes on after a list that LoadErrorsFile read, in either mode.
TFollowPosition FollowPositionOf(const TErrorList& Errors);

// Where following goes on after a reading of the whole of File, opened Live, that counted Lines
// lines and was or was not ended by a Ctrl-Z: what the streamed search of the command line reads
// before it follows, without a list. The position keeps File open. Throws TReadError when the
// bytes before the end cannot be read back.
TFollowPosition FollowPositionAfterReading(std::shared_ptr<detail::TInputFile> File,
                                           std::uint64_t Lines, bool CtrlZ);

// Following the file now under FileName from its first byte (after it was replaced, say), kept
// open from now on; nullopt when no file can be opened under the name.
std::optional<TFollowPosition> FollowFromStart(const std::string& FileName);

// True when no file at all stands under FileName, as opposed to one that cannot be opened (a
// folder, no access): a log its writer has not created yet, to be waited for.
bool NoFileUnder(const std::string& FileName);

enum class TFollowStatus {
    Unchanged,   // nothing new, or only the start of a line
    Appended,    // complete lines were read (blank ones perhaps, so no new record)
    Replaced,    // not the file followed any more: another one under its name, or this one cut
                 // short or rewritten; read it again whole
    Vanished,    // no file can be opened under the name (Message says so)
    BadLine,     // a bad line among the new ones: Message holds the loader's message, nothing of
                 // this step was added and the position did not move
    NoRoom,      // the list's block cannot take the new bytes without moving; read it again whole
    Ended,       // a Ctrl-Z ended the file: nothing written after it is read (Message says so)
    Unsupported, // the file is written in an encoding that is not followed (Message says which)
};

struct TFollowStep {
    TFollowStatus Status = TFollowStatus::Unchanged;
    std::size_t NewRecords = 0; // records added by this step
    bool More = false;          // more to tell than one step does: call again at once
    std::string Message;
};

// Appends to Errors the records of the complete lines written to FileName after Position, at
// most about MaxBytes of them, and moves Position past them. Errors is either the list Position
// came from (its bytes end where Position says), to which the new records are added, or an empty
// list, which then gets only the new records (a follower that keeps nothing). Work and memory go
// with the new bytes, not with the file. The file is opened shared with its writer (renaming and
// deleting it included) at the first step and kept open in Position, so that at a rotation the
// old file is read to its end before the new one is started, as `tail -F` does. Throws
// TReadError, TNoMemoryError and TTooLargeError as the loader does, with Errors and Position as
// they were.
TFollowStep AppendErrorsFile(const std::string& FileName, TErrorList& Errors,
                             TFollowPosition& Position, std::size_t MaxBytes = FollowStepBytes);

} // namespace vok
