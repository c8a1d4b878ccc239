#include "log_follower.h"

#include "interruption.h"
#include "standard_error.h"

#include "log/loader.h"
#include "query/file_messages.h"

#include <exception>
#include <utility>

namespace vok::cli {

namespace {

void SayGone(const std::string& File) {
    WriteErrorLine("vok: " + File + " is gone; waiting for a file to appear under its name");
}

} // namespace

TLogFollower::TLogFollower(std::string File, TFollowPosition Start, std::size_t RecordsBefore)
    : File_(std::move(File)), Position_(std::move(Start)), Records_(RecordsBefore) {}

void TLogFollower::StartAgain() {
    Position_ = FollowFromStart(File_);
    Records_ = 0;
    if (!Position_)
        SayGone(File_);
}

TLogFollower::TLook TLogFollower::Look(const std::function<void(const TErrorList&)>& Take) {
    TLook Look;
    if (!Position_) {
        // A writer that rotates its log renames it away and then creates the new one.
        Position_ = FollowFromStart(File_);
        if (!Position_)
            return Look;
        WriteErrorLine("vok: " + File_ + " is back; reading it from its start");
        Look.Changed = true;
    }
    while (!Interrupted()) {
        TErrorList NewRecords;
        TFollowStep Step;
        try {
            Step = AppendErrorsFile(File_, NewRecords, *Position_);
        } catch (const std::exception& Error) {
            Look.Ends = TRunResult::Failed(LoadFailureText(File_, Error));
            return Look;
        }
        switch (Step.Status) {
        case TFollowStatus::Unchanged:
            return Look;
        case TFollowStatus::Appended:
            Look.Changed = true;
            Records_ += Step.NewRecords;
            if (Step.NewRecords > 0)
                Take(NewRecords);
            if (!Step.More)
                return Look;
            break;
        case TFollowStatus::Replaced:
            WriteErrorLine("vok: " + File_ +
                           " was replaced or truncated; reading it from its start");
            Look.Changed = true;
            StartAgain();
            if (!Position_)
                return Look;
            break;
        case TFollowStatus::Vanished:
            Position_.reset();
            Records_ = 0;
            SayGone(File_);
            return Look;
        case TFollowStatus::BadLine:
            Look.Ends = TRunResult::Failed(std::move(Step.Message));
            return Look;
        case TFollowStatus::NoRoom:
            // Only a list that keeps its records runs out of room; this one starts empty.
            Look.Ends = TRunResult::Failed("Unable to follow file: " + File_);
            return Look;
        }
    }
    return Look;
}

} // namespace vok::cli
