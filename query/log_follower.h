// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Following a log under its name, for the window and the command line alike: the records appended
// to it, and what became of the file under the name (replaced, truncated, rotated, gone, back).
//
// One state machine, one set of outcomes; each front end words them its own way (the command line
// on standard error, the window in its status line) and acts on them the same way:
// - records appended: taken;
// - the file truncated, replaced or rotated: the file followed is read to its end through the
//   handle still open, then the one under the name from its start, and following goes on;
// - no file under the name, or a new one without a record yet: waited for;
// - a bad line, an encoding that is not followed, a read error, a Ctrl-Z: following ends, with the
//   loader's message.
// No Qt here, and nothing is printed: notices go to the function the front end gives.

#include "log/error_list.h"
#include "log/follow.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace vok {

// What became of the file under the followed name, told as it happens.
enum class TFollowNotice {
    Missing,  // no file under the name when following started: one is waited for
    Appeared, // a file appeared under the name, none having stood there before: read from its start
    Back,     // a file stands under the name again after the one followed left it: read from its
              // start
    Replaced, // the file followed was replaced, truncated or rewritten (it was read to its end
              // first): the one under the name now is read from its start
    Gone,     // the file followed left the name (what it held was read) and none took its place
};

// Why following ended.
struct TFollowEnd {
    enum class TKind {
        BadLine,     // a line that is not an ERRORS record: Message is the loader's
        Unsupported, // the file's encoding is not followed: Message says which
        Unreadable,  // a read error, no memory: Message as the loader words it
        NoRoom,      // a kept list cannot take the new bytes (only Look, whose lists start empty,
                     // ends so; Step says NoRoom instead): "Unable to follow file: FILE"
        CtrlZ,       // a Ctrl-Z ended the file: "A Ctrl-Z ended file: FILE; nothing written ..."
    };
    TKind Kind = TKind::BadLine;
    std::string Message;
};

// What one step, or one look, found.
struct TFollowNews {
    std::size_t NewRecords = 0; // records read, of the file now followed
    bool Changed = false;       // the file grew, or another one (or none) stands under its name
    bool More = false;          // more to read than one step does: step again at once
    bool NoRoom = false;        // the list given cannot take the new bytes without moving: the
                                // file is to be read again whole (nothing was read)
    std::optional<TFollowEnd> Ends;
};

class TLogFollower {
public:
    using TTell = std::function<void(TFollowNotice)>;
    using TTake = std::function<void(const TErrorList& NewRecords)>;

    // Going on from Start, where RecordsBefore records of the file were read already.
    TLogFollower(std::string File, TFollowPosition Start, std::size_t RecordsBefore,
                 TTell Tell = {});
    // From the first byte of the file under the name, or, with none there yet, waiting for one
    // (told as Missing).
    explicit TLogFollower(std::string File, TTell Tell = {});

    // One step: the records of at most about MaxBytes of complete lines appended since the last
    // step. Into is either the list the starting position came from (the records are added to it)
    // or an empty list, which gets only the new ones; once Restarted(), only an empty list. When
    // another file takes the name, the one followed is read to its end first, then the new one
    // from its start; while no file stands under the name, the one followed is still read and a
    // new one is waited for.
    TFollowNews Step(TErrorList& Into, std::size_t MaxBytes = FollowStepBytes);

    // Steps until there is nothing more to read (or Stop is set), each step's records in a list
    // of their own handed to Take (none are kept here).
    TFollowNews Look(const TTake& Take, const std::atomic<bool>* Stop = nullptr);

    const std::string& File() const noexcept { return File_; }
    // Records of the file now followed, counted from its start.
    std::size_t Records() const noexcept { return Records_; }
    // No file stands under the name.
    bool Absent() const noexcept { return Absence_ != TAbsence::None; }
    // The file now followed is not the one the starting position was in (a new one, or the same
    // one cut short, read from its start): a list the position came from is of the file before.
    bool Restarted() const noexcept { return Restarted_; }

    // The file followed, none while no file was found under the name.
    std::optional<TFileIdentity> Identity() const;
    // The file followed now stands under another name (a set of logs saw it renamed within the
    // set): that name is followed from now on, and the file read on from where it was.
    void Rename(std::string File);
    // Once asked for, where the file that following last moved on from lies (kept open): the one
    // it read to its end before moving on to another under the name, or the one cut short and
    // read again from its start. Taken once; nullopt when following has not moved on since.
    // Otherwise that file is let go as soon as following moves on.
    void KeepLeft() noexcept { KeepsLeft_ = true; }
    std::optional<TFollowPosition> TakeLeft() noexcept;

private:
    enum class TAbsence {
        None,
        NotYet, // no file under the name since following started
        Gone,   // the file followed left the name, and none took its place yet
    };
    void Tell(TFollowNotice Notice) const;
    // Opens the file under the name, absent so far; false when there is still none.
    bool Reopen();
    void StartAgain();

    std::string File_;
    TTell Tell_;
    std::optional<TFollowPosition> Position_; // none while no file was found to follow
    std::optional<TFollowPosition> Left_;     // the file moved on from, till taken
    std::size_t Records_ = 0;
    TAbsence Absence_ = TAbsence::None;
    bool Restarted_ = false;
    bool KeepsLeft_ = false;
};

} // namespace vok
