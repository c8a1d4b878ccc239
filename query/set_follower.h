// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Following a log set that machines keep writing: each file of it followed as one log is
// (query/log_follower.h, whose outcomes it shares), and the set itself watched for what comes
// and goes in its folders: a new file that matches the set's names, a file renamed within the
// set (a rotation: ERRORS.log becomes ERRORS.log.1), one that leaves it.
//
// A file is known by its identity, not its name: renamed, it is read on from where it was under
// its new name, never again from its start; a new file under the old name is read from its
// start. A file that leaves the set (renamed to a name the set does not match, or deleted) is
// read to its end through the handle still open. Every record is handed over once, with the file
// it came from; a file cut short or rewritten is read again from its start, and its earlier
// records are to be forgotten.
//
// Compressed files are read whole when following starts; one that appears later is taken for
// the compressed copy of a rotated log already read, and is not read.
//
// No Qt here, and nothing is printed: notices go to the function the front end gives.

#include "log_follower.h"
#include "log_set.h"

#include "log/error_list.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vok {

// A file of a followed set.
struct TFollowedFile {
    std::size_t Id = 0; // the file's while it is followed, renamed or not; never given again
    TSetFile File;      // its name now, machine and rotation (MachineIndex not set)
};

// What became of a file of the set, told as it happens.
struct TSetFollowNotice {
    enum class TKind {
        Appeared,   // a new file matching the set's names: read from its start
        Renamed,    // renamed within the set (Path its name before, NewPath now): read on
        Left,       // left the set (renamed away or deleted): it was read to its end
        Compressed, // a compressed file appeared: not read
        Ended,      // a Ctrl-Z ended the file (Message says so): nothing after it is read
        File,       // what the file's own follower told (FileNotice)
    };
    TKind Kind = TKind::Appeared;
    std::string Path;
    std::string NewPath;
    TFollowNotice FileNotice = TFollowNotice::Missing;
    std::string Message;
};

// Where following one file of a set that was loaded goes on: where the load's reading of it
// stopped (TLoadedSet::Ends), and how many of its records that reading kept. A compressed file,
// read whole by the load, has no position: it is not read again.
struct TSetFileStart {
    std::optional<TFollowPosition> Position;
    std::size_t Records = 0;
};

// What one look found.
struct TSetFollowNews {
    std::size_t NewRecords = 0; // records handed over
    bool Changed = false;       // a file grew, or files came, went or were renamed
    // Why following ended: a bad line or a read error in one file (its name before the loader's
    // message, as the set's reading names it), an encoding that is not followed.
    std::optional<TFollowEnd> Ends;
};

class TSetFollower {
public:
    using TTell = std::function<void(const TSetFollowNotice&)>;
    // The records that a step read of one file. Fresh: the file is read again from its start,
    // and the records handed over for it before are to be forgotten (Records may then be empty).
    using TTake =
        std::function<void(const TFollowedFile& File, bool Fresh, const TErrorList& Records)>;

    // Following Set, built from Options, every file from its start: the first look reads the
    // files as they stand, then each look what changed.
    TSetFollower(TLogSetOptions Options, const TLogSet& Set, TTell Tell = {});
    // Following Set on from where a load of it stopped, Starts saying where for each of its
    // files (one each, in the set's order): the first look reads only what came since. File F
    // of Set is followed as Id F.
    TSetFollower(TLogSetOptions Options, const TLogSet& Set, std::vector<TSetFileStart> Starts,
                 TTell Tell = {});
    ~TSetFollower();
    TSetFollower(const TSetFollower&) = delete;
    TSetFollower& operator=(const TSetFollower&) = delete;

    // Looks at the set's folders for files that came, went or were renamed, then reads what
    // every file followed holds beyond what was read, a step at a time, each step's records in a
    // list of their own handed to Take (none are kept here). Stop, when set, ends the look
    // between two steps.
    TSetFollowNews Look(const TTake& Take, const std::atomic<bool>* Stop = nullptr);

    // The files followed now, in the set's order, then those that left the set (their records
    // were handed over all the same).
    std::vector<TFollowedFile> Files() const;
    // How many of Files() are followed now, the others having left.
    std::size_t Followed() const noexcept;
    // Records handed over so far, less those of files read again from their start.
    std::size_t Records() const noexcept;

private:
    struct TState;
    std::unique_ptr<TState> State_;
};

} // namespace vok
