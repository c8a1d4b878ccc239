// SPDX-License-Identifier: GPL-3.0-or-later
#include "log_follower.h"

#include "interruption.h"
#include "standard_error.h"

#include "log/loader.h"
#include "query/file_messages.h"

#include <exception>
#include <string_view>
#include <utility>

namespace vok::cli {

namespace {

void SayWaiting(const std::string& File, std::string_view What) {
    WriteErrorLine("vok: " + File + " " + std::string(What) +
                   "; waiting for a file to appear under its name");
}

} // namespace

TLogFollower::TLogFollower(std::string File, TFollowPosition Start, std::size_t RecordsBefore)
    : File_(std::move(File)), Position_(std::move(Start)), Records_(RecordsBefore) {}

TLogFollower::TLogFollower(std::string File) : File_(std::move(File)) {
    Position_ = FollowFromStart(File_);
    if (!Position_) {
        Absence_ = TAbsence::NotYet;
        SayWaiting(File_, "does not exist");
    }
}

void TLogFollower::StartAgain() {
    Position_ = FollowFromStart(File_);
    Records_ = 0;
    Absence_ = Position_ ? TAbsence::None : TAbsence::Gone;
    if (!Position_)
        SayWaiting(File_, "is gone");
}

TLogFollower::TLook TLogFollower::Look(const std::function<void(const TErrorList&)>& Take) {
    TLook Look;
    if (!Position_) {
        Position_ = FollowFromStart(File_);
        if (!Position_)
            return Look;
        WriteErrorLine("vok: " + File_ + (Absence_ == TAbsence::NotYet ? " appeared" : " is back") +
                       "; reading it from its start");
        Absence_ = TAbsence::None;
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
            // The file followed was read to its end, or was cut short: the one under the name
            // now is read from its start.
            WriteErrorLine(
                "vok: " + File_ +
                (Absence_ == TAbsence::Gone ? " is back" : " was replaced or truncated") +
                "; reading it from its start");
            Look.Changed = true;
            StartAgain();
            if (!Position_)
                return Look;
            break;
        case TFollowStatus::Vanished:
            // A writer that rotates its log renames it away and then creates the new one; until
            // then it may still write to the old one, which is still read.
            if (Absence_ == TAbsence::None)
                SayWaiting(File_, "is gone");
            Absence_ = TAbsence::Gone;
            return Look;
        case TFollowStatus::BadLine:
        case TFollowStatus::Unsupported:
            Look.Ends = TRunResult::Failed(std::move(Step.Message));
            return Look;
        case TFollowStatus::NoRoom:
            // Only a list that keeps its records runs out of room; this one starts empty.
            Look.Ends = TRunResult::Failed("Unable to follow file: " + File_);
            return Look;
        case TFollowStatus::Ended:
            Look.Ends = TRunResult::Done("vok: " + Step.Message + "; following stops");
            return Look;
        }
    }
    return Look;
}

} // namespace vok::cli
