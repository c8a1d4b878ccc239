// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The log a following command watches: the follower of query/log_follower.h, the window's too,
// with what becomes of the file under its name (replaced, gone, back) told on standard error as it
// happens and the end of following as the command's result.

#include "run_result.h"

#include "log/error_list.h"
#include "log/follow.h"
#include "query/log_follower.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace vok::cli {

// What standard error says when the file under a followed name changes: "vok: FILE ...".
std::string FollowNoticeText(const std::string& File, TFollowNotice Notice);

class TLogFollower {
public:
    // Going on from Start, where RecordsBefore records of the file were read already.
    TLogFollower(std::string File, TFollowPosition Start, std::size_t RecordsBefore);
    // From the first byte of the file under the name, or, with none there yet, waiting for one
    // (said on standard error).
    explicit TLogFollower(std::string File);

    // What one look found.
    struct TLook {
        bool Changed = false; // the file grew, or another one stands under its name
        // What ends following: a failure (a bad line, a read error), or done after a Ctrl-Z with
        // the message saying so.
        std::optional<TRunResult> Ends;
    };

    // Takes the records of the complete lines appended since the last look, a step at a time,
    // each step's records in a list of their own (none are kept here). When another file takes
    // the name, the one followed is read to its end first, then the new one from its start; while
    // no file stands under the name, the one followed is still read and a new one is waited for.
    // An interruption (Ctrl+C) ends the look.
    TLook Look(const std::function<void(const TErrorList& NewRecords)>& Take);

    // Records of the file now followed, counted from its start.
    std::size_t Records() const noexcept { return Follower_.Records(); }
    // No file stands under the name: a summary of it has nothing to read.
    bool Absent() const noexcept { return Follower_.Absent(); }

private:
    vok::TLogFollower Follower_;
};

} // namespace vok::cli
