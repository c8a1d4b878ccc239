#pragma once
// The log a following command watches: the records appended to it, and what became of the file
// under its name (replaced, gone, back), told on standard error as it happens.

#include "run_result.h"

#include "log/error_list.h"
#include "log/follow.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace vok::cli {

class TLogFollower {
public:
    // Going on from Start, where RecordsBefore records of the file were read already.
    TLogFollower(std::string File, TFollowPosition Start, std::size_t RecordsBefore);

    // What one look found.
    struct TLook {
        bool Changed = false; // the file grew, or another one stands under its name
        std::optional<TRunResult>
            Ends; // the failure that ends following (a bad line, a read error)
    };

    // Takes the records of the complete lines appended since the last look, a step at a time,
    // each step's records in a list of their own (none are kept here). A file replaced under the
    // name is read from its start at once; a file gone is waited for.
    TLook Look(const std::function<void(const TErrorList& NewRecords)>& Take);

    // Records of the file now followed, counted from its start.
    std::size_t Records() const noexcept { return Records_; }

private:
    void StartAgain();

    std::string File_;
    std::optional<TFollowPosition> Position_; // none while no file stands under the name
    std::size_t Records_;
};

} // namespace vok::cli
