// SPDX-License-Identifier: GPL-3.0-or-later
#include "log_follower.h"

#include "file_messages.h"

#include <exception>
#include <utility>

namespace vok {

// Follows a growing log by name: Step reads one stretch of it and turns the outcome into news, and
// Look repeats Step until nothing more is waiting. Position_ is where reading goes on, and is
// empty while there is no file to read. Absence_ remembers whether the file has not appeared yet
// or has gone, which decides the notice told when one turns up.
TLogFollower::TLogFollower(std::string File, TFollowPosition Start, std::size_t RecordsBefore,
                           TTell Tell)
    : File_(std::move(File)), Tell_(std::move(Tell)), Position_(std::move(Start)),
      Records_(RecordsBefore) {}

TLogFollower::TLogFollower(std::string File, TTell Tell)
    : File_(std::move(File)), Tell_(std::move(Tell)), Restarted_(true) {
    Position_ = FollowFromStart(File_);
    if (!Position_) {
        Absence_ = TAbsence::NotYet;
        // The parameter Tell hides the method and has already been moved from, hence this->.
        this->Tell(TFollowNotice::Missing);
    }
}

void TLogFollower::Tell(TFollowNotice Notice) const {
    if (Tell_)
        Tell_(Notice);
}

bool TLogFollower::Reopen() {
    Position_ = FollowFromStart(File_);
    if (!Position_)
        return false;
    // Absence_ is read for the notice before it is cleared.
    Tell(Absence_ == TAbsence::NotYet ? TFollowNotice::Appeared : TFollowNotice::Back);
    Absence_ = TAbsence::None;
    Restarted_ = true;
    return true;
}

std::optional<TFileIdentity> TLogFollower::Identity() const {
    if (!Position_)
        return std::nullopt;
    return Position_->Identity;
}

void TLogFollower::Rename(std::string File) {
    File_ = std::move(File);
    // With the absence cleared, a file that vanishes under the new name is told as gone anew.
    Absence_ = TAbsence::None;
}

std::optional<TFollowPosition> TLogFollower::TakeLeft() noexcept {
    // Moving from an optional would leave it engaged, so the exchange empties it: a second call
    // gets nothing.
    return std::exchange(Left_, std::nullopt);
}

void TLogFollower::StartAgain() {
    // The old position is handed to Left_ before the next assignment overwrites it.
    if (KeepsLeft_)
        Left_ = std::move(Position_);
    Position_ = FollowFromStart(File_);
    Records_ = 0;
    Restarted_ = true;
    Absence_ = Position_ ? TAbsence::None : TAbsence::Gone;
    if (!Position_)
        Tell(TFollowNotice::Gone);
}

TFollowNews TLogFollower::Step(TErrorList& Into, std::size_t MaxBytes) {
    TFollowNews News;
    // Without a position a step only tries to open the file, and gives unchanged news when that
    // fails.
    if (!Position_) {
        if (!Reopen())
            return News;
        // The file that appeared is read at the next step.
        News.Changed = true;
        News.More = true;
        return News;
    }
    TFollowStep Step;
    try {
        Step = AppendErrorsFile(File_, Into, *Position_, MaxBytes);
    } catch (const std::exception& Error) {
        // A failed read ends the following as news to the caller instead of an exception.
        News.Ends = TFollowEnd{TFollowEnd::TKind::Unreadable, LoadFailureText(File_, Error)};
        return News;
    }
    switch (Step.Status) {
    case TFollowStatus::Unchanged:
        return News;
    case TFollowStatus::Appended:
        News.Changed = true;
        News.NewRecords = Step.NewRecords;
        News.More = Step.More;
        Records_ += Step.NewRecords;
        return News;
    // The notice depends on Absence_, so it is told before StartAgain resets it: a file known to
    // be gone is back, otherwise it was replaced.
    case TFollowStatus::Replaced:
        // The file followed was read to its end, or was cut short: the one under the name now is
        // read from its start.
        Tell(Absence_ == TAbsence::Gone ? TFollowNotice::Back : TFollowNotice::Replaced);
        News.Changed = true;
        StartAgain();
        News.More = Position_.has_value();
        return News;
    // Position_ is kept, and only the first of several such steps in a row tells the notice.
    case TFollowStatus::Vanished:
        // A writer that rotates its log renames it away and then creates the new one; until then
        // it may still write to the old one, which is still read.
        if (Absence_ == TAbsence::None)
            Tell(TFollowNotice::Gone);
        Absence_ = TAbsence::Gone;
        return News;
    case TFollowStatus::BadLine:
        News.Ends = TFollowEnd{TFollowEnd::TKind::BadLine, std::move(Step.Message)};
        return News;
    case TFollowStatus::Unsupported:
        News.Ends = TFollowEnd{TFollowEnd::TKind::Unsupported, std::move(Step.Message)};
        return News;
    case TFollowStatus::NoRoom:
        News.NoRoom = true;
        return News;
    case TFollowStatus::Ended:
        News.Ends = TFollowEnd{TFollowEnd::TKind::CtrlZ, std::move(Step.Message)};
        return News;
    }
    return News;
}

TFollowNews TLogFollower::Look(const TTake& Take, const std::atomic<bool>* Stop) {
    TFollowNews Look;
    if (!Position_) {
        if (!Reopen())
            return Look;
        Look.Changed = true;
    }
    // Stop is looked at between steps, so a step under way is finished and its records are handed
    // over.
    while (!(Stop && Stop->load())) {
        TErrorList NewRecords;
        TFollowNews Step = this->Step(NewRecords);
        Look.Changed = Look.Changed || Step.Changed;
        Look.NewRecords += Step.NewRecords;
        // The list is new for each step, so Take gets that step's records alone and none twice.
        if (Step.NewRecords > 0)
            Take(NewRecords);
        if (Step.NoRoom) {
            // Only a list that keeps its records runs out of room; these start empty.
            Look.Ends = TFollowEnd{TFollowEnd::TKind::NoRoom, "Unable to follow file: " + File_};
            return Look;
        }
        if (Step.Ends) {
            Look.Ends = std::move(Step.Ends);
            return Look;
        }
        if (!Step.More)
            return Look;
    }
    return Look;
}

} // namespace vok
