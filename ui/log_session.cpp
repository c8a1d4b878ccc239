// SPDX-License-Identifier: GPL-3.0-or-later
#include "log_session.h"

#include "error_report.h"
#include "log/load_messages.h"
#include "log_watcher.h"
#include "qt_text.h"
#include "query/file_messages.h"
#include "query/follow_texts.h"
#include "query/open_refusal_texts.h"
#include "set_names.h"
#include "window_seams.h"
#include "window_texts.h"

#include <QTimer>

#include <stdexcept>
#include <utility>

namespace vok {

namespace {

// The loader's words for a load that a read error (or too little memory) ended part-way.
std::string ReadFailureText(const std::string& FileName, const std::exception_ptr& Failure) {
    try {
        std::rethrow_exception(Failure);
    } catch (const std::exception& Error) {
        return LoadFailureText(FileName, Error);
    } catch (...) {
        return LoadFailureText(FileName, std::runtime_error("Unknown error."));
    }
}

// How much of a followed file's new bytes the window reads between two turns of its event loop.
constexpr std::size_t WindowFollowStepBytes = std::size_t{16} << 20;

// The status line holds one line: each of a message's line breaks becomes a space.
std::string OneLine(const std::string& Text) {
    std::string Line;
    for (std::size_t At = 0; At < Text.size(); ++At) {
        const bool Break = Text[At] == '\r' || Text[At] == '\n';
        if (Break && Text[At] == '\r' && At + 1 < Text.size() && Text[At + 1] == '\n')
            ++At;
        Line += Break ? ' ' : Text[At];
    }
    return Line;
}

} // namespace

template <typename TBody> void TLogSession::Handle(TBody&& Body) {
    RunHandler(std::forward<TBody>(Body), [this](const QString& Text) { emit errorRaised(Text); });
}

TLogSession::TLogSession(TWindowSeams& Seams, QObject* Parent)
    : QObject(Parent), Seams_(Seams),
      Worker_(new TLoadWorker(
          [&Seams](const std::string& FileName, TErrorList& Errors, std::string& ErrMsg,
                   const TLoadProgress& Progress, const std::atomic<bool>* Stop, TLoadMode Mode,
                   TOpenRefusal* Refusal) {
              return Seams.LoadErrors(FileName, Errors, ErrMsg, Progress, Stop, Mode, Refusal);
          },
          this)),
      Watcher_(new TLogWatcher(this)) {
    connect(Worker_, &TLoadWorker::started, this, &TLogSession::loadStarted);
    connect(Worker_, &TLoadWorker::progress, this, &TLogSession::progress);
    connect(Worker_, &TLoadWorker::finished, this, &TLogSession::loadFinished);
    connect(Worker_, &TLoadWorker::passStarted, this, &TLogSession::passStarted);
    connect(Worker_, &TLoadWorker::passFinished, this, &TLogSession::passFinished);
    connect(Watcher_, &TLogWatcher::changed, this, &TLogSession::FollowedFileChange);
}

TLogSession::~TLogSession() {
    Worker_->Shutdown();
}

void TLogSession::LoadFile(const std::string& FileName) {
    if (Busy())
        return; // one load at a time
    // A trend drawn for the list about to go is no longer wanted.
    Worker_->CancelJobs(TJobKind::Trend);
    // A log to follow may be held open by the machine writing it, and its last line may be half
    // written.
    Worker_->Load(FileName, FollowWanted_ ? TLoadMode::Live : TLoadMode::Snapshot,
                  [this, FileName](TLoadOutcome Outcome) {
                      Handle([&] { LoadEnded(FileName, std::move(Outcome)); });
                  });
}

void TLogSession::LoadEnded(const std::string& FileName, TLoadOutcome Outcome) {
    if (Outcome.End == TLoadOutcome::TEnd::Cancelled) {
        emit loadCancelled(FileName);
        return;
    }
    bool Loaded = Outcome.End == TLoadOutcome::TEnd::Loaded;
    std::string ErrMsg = std::move(Outcome.ErrMsg);
    // A read error part-way (or no memory for the file): no records of it can be trusted, so
    // the session ends with no file loaded rather than an empty one.
    if (Outcome.End == TLoadOutcome::TEnd::ReadFailed)
        ErrMsg = ReadFailureText(FileName, Outcome.Failure);
    if (Loaded && Outcome.Errors.empty()) {
        Loaded = false;
        ErrMsg = NoRecordsMessage(FileName);
    }
    // Nothing queued behind the load may read the list about to be replaced or emptied.
    Worker_->CancelRecordJobs();
    if (!Loaded) {
        StopWatching();
        emit recordsAboutToChange();
        LoadedName_.clear();
        Errors_.clear();
        Set_.reset();
        std::string Status = LoadFailedText;
        if (Outcome.Refusal == TOpenRefusal::WrittenByAnother) {
            // The box keeps the loader's message as it stands; the status line says why and what
            // reads the file all the same.
            Status += ' ';
            Status += WrittenByAnotherText(FileName, "tick Follow to read it while it is written.");
        }
        emit failed(Status, ErrMsg);
        return;
    }
    emit recordsAboutToChange();
    Set_.reset();
    TakeLoaded(FileName, std::move(Outcome.Errors));
}

void TLogSession::LoadSet(std::vector<std::string> Paths) {
    if (Busy() || Paths.empty())
        return;
    Worker_->CancelJobs(TJobKind::Trend);
    // Logs to follow are read as logs being written, and each file is kept open to be followed
    // on from where its reading stopped.
    Worker_->LoadSet(Paths, FollowWanted_ ? TLoadMode::Live : TLoadMode::Snapshot,
                     [this, Paths](TSetLoadOutcome Outcome) {
                         Handle([&] { SetLoadEnded(Paths, std::move(Outcome)); });
                     });
}

void TLogSession::SetLoadEnded(const std::vector<std::string>& Paths, TSetLoadOutcome Outcome) {
    const std::string Label = SetPathsLabel(Paths);
    // What was loaded before stays, whatever came of this load.
    if (Outcome.End == TSetLoadOutcome::TEnd::Cancelled) {
        emit loadCancelled(Label);
        return;
    }
    std::string ErrMsg = std::move(Outcome.ErrMsg);
    if (Outcome.End == TSetLoadOutcome::TEnd::ReadFailed)
        ErrMsg = ReadFailureText(Label, Outcome.Failure);
    else if (Outcome.End == TSetLoadOutcome::TEnd::Loaded && Outcome.Loaded.Errors.empty())
        ErrMsg = NoRecordsMessage(Label);
    if (!ErrMsg.empty()) {
        emit failed(std::string(LoadFailedText) + ' ' + OneLine(ErrMsg), ErrMsg);
        return;
    }
    Worker_->CancelRecordJobs();
    // The rows on the pages view the origins about to be replaced too.
    emit recordsAboutToChange();
    StopWatching();
    TakeSet(Paths, std::move(Outcome));
    emit loaded();
}

void TLogSession::TakeSet(const std::vector<std::string>& Paths, TSetLoadOutcome Outcome) {
    std::vector<TSetFileStart> Starts;
    if (!Outcome.Loaded.Ends.empty()) {
        Starts.resize(Outcome.Set.Files.size());
        for (std::size_t F = 0; F < Starts.size(); ++F)
            Starts[F].Position = std::move(Outcome.Loaded.Ends[F]);
        for (const std::uint32_t File : Outcome.Loaded.FileOf)
            ++Starts[File].Records;
    }
    LoadedName_ = SetNameText(Paths, Outcome.Set);
    TRecordOrigins Origins = OriginsOf(Paths, Outcome.Set, std::move(Outcome.Loaded.FileOf));
    Set_ = TLoadedSet{Paths, std::move(Outcome.Set), std::move(Origins), std::move(Starts)};
    Errors_ = std::move(Outcome.Loaded.Errors);
}

void TLogSession::TakeLoaded(const std::string& Name, TErrorList Errors) {
    LoadedName_ = Name;
    Errors_ = std::move(Errors);
    emit loaded();
}

void TLogSession::SetFollow(bool Wanted) {
    FollowWanted_ = Wanted;
    if (Wanted)
        StartFollowing();
    else
        StopWatching();
}

void TLogSession::FollowLoaded() {
    if (FollowWanted_) {
        StartFollowing();
        return;
    }
    // Unticked during a load that began ticked.
    Errors_.CloseFile();
    if (Set_)
        Set_->Starts.clear();
}

void TLogSession::StartFollowing() {
    // Before the first load there is nothing to follow yet: the load that comes starts it.
    if (LoadedName_.empty())
        return;
    if (Set_) {
        Follower_.reset();
        StartFollowingSet();
        return;
    }
    SetFollower_.reset();
    // The file the list was loaded through, when it was, goes on being read by the follower
    // alone: the list no longer holds it open once following stops.
    Follower_.emplace(LoadedName_, FollowPositionOf(Errors_), Errors_.size(),
                      [this](TFollowNotice Notice) { FollowNotices_.push_back(Notice); });
    Errors_.CloseFile();
    FollowNotices_.clear();
    FollowedNew_ = 0;
    WaitingSince_.reset();
    Watcher_->Watch(FileNameToQString(LoadedName_));
}

void TLogSession::StopWatching() {
    Watcher_->Stop();
    // The followed files are kept open while followed only: their writers may want them deleted.
    Follower_.reset();
    SetFollower_.reset();
    SetChanges_.clear();
    SetReloadWhy_.reset();
    WaitingSince_.reset();
}

void TLogSession::StopFollowing(const std::string& Why, const std::string& Message) {
    StopWatching();
    FollowWanted_ = false;
    emit stopped(Why, Message);
}

void TLogSession::FollowedFileChange() {
    Handle([this] { FollowStep(); });
}

void TLogSession::FollowStep() {
    // A load or a pass over the records is under way: the next look comes within a second
    // (a trend drawn included: it reads the list that grows).
    if (!Watcher_->Watching() || LoadedName_.empty() || Worker_->Running())
        return;
    if (SetFollower_) {
        FollowSetStep();
        return;
    }
    if (!Follower_)
        return;
    // Read on the window's thread, a bounded piece at a time: the pages draw from the list that
    // grows, and nothing may draw from it while it does. Once another file took the name, its
    // records only tell that it holds some: it is then loaded whole.
    const bool OfLoadedFile = !Follower_->Restarted();
    TErrorList NewFile;
    const TFollowNews News =
        Follower_->Step(OfLoadedFile ? Errors_ : NewFile, WindowFollowStepBytes);
    if (OfLoadedFile)
        FollowedNew_ += News.NewRecords;
    if (News.Ends) {
        FollowEnded(*News.Ends);
        return;
    }
    if (News.NoRoom || (Follower_->Restarted() && Follower_->Records() > 0)) {
        // The list cannot grow in place, or the file now under the name holds records: it is
        // loaded whole, the person's period, page, choices and search kept.
        ReloadFollowed();
        return;
    }
    if (News.More) {
        // Much was written at once: the window serves its events between the pieces.
        QTimer::singleShot(0, this, [this] { Handle([this] { FollowStep(); }); });
        return;
    }
    // The records read on the way to here are shown first.
    const bool Shown = FollowedNew_ > 0;
    if (Shown)
        ShowFollowed();
    if (Follower_->Restarted() || Follower_->Absent())
        WaitForRecords(Shown);
}

void TLogSession::ShowFollowed() {
    emit appended(std::exchange(FollowedNew_, 0));
}

void TLogSession::FollowEnded(const TFollowEnd& End) {
    // The records read on the way to here are shown before following stops.
    if (FollowedNew_ > 0)
        ShowFollowed();
    switch (End.Kind) {
    case TFollowEnd::TKind::CtrlZ:
        StopFollowing(FollowStoppedText(LoadedName_, "a Ctrl-Z ended the file"));
        return;
    case TFollowEnd::TKind::BadLine:
        StopFollowing(FollowStoppedText(LoadedName_, "a line is not an ERRORS record"),
                      End.Message);
        return;
    case TFollowEnd::TKind::Unsupported:
        StopFollowing(FollowStoppedText(LoadedName_, "its encoding cannot be followed"),
                      End.Message);
        return;
    case TFollowEnd::TKind::Unreadable:
    case TFollowEnd::TKind::NoRoom:
        StopFollowing(FollowStoppedText(LoadedName_, "it could not be read"), End.Message);
        return;
    }
}

void TLogSession::WaitForRecords(bool Say) {
    // No file under the name, or a new one without a record yet: what is shown stays, and the
    // name is looked at every second for a while.
    const std::chrono::steady_clock::time_point Now = Seams_.SteadyNow();
    if (!WaitingSince_)
        WaitingSince_ = Now;
    if (!FollowNotices_.empty()) {
        WaitingFor_ = FollowNotices_.back();
        FollowNotices_.clear();
        Say = true;
    }
    if (Say) {
        switch (WaitingFor_) {
        case TFollowNotice::Gone:
        case TFollowNotice::Missing:
            emit followStatus(
                FollowWaitingText(LoadedName_, "the file is gone", "a new file under its name"));
            break;
        case TFollowNotice::Replaced:
            emit followStatus(FollowWaitingText(
                LoadedName_, "the file was replaced, truncated or rewritten", "its first record"));
            break;
        case TFollowNotice::Appeared:
        case TFollowNotice::Back:
            emit followStatus(FollowWaitingText(LoadedName_, "a new file stands under its name",
                                                "its first record"));
            break;
        }
        return;
    }
    if (Now - *WaitingSince_ < std::chrono::seconds(FollowGraceSeconds))
        return;
    StopFollowing(FollowStoppedText(LoadedName_, Follower_->Absent()
                                                     ? "the file is gone"
                                                     : "no record was written to the new file"));
}

void TLogSession::ReloadFollowed() {
    const std::string FileName = LoadedName_;
    // The records of the file before, read after the last redraw, go with it.
    FollowedNew_ = 0;
    emit reloadStarted();
    Worker_->Load(FileName, TLoadMode::Live, [this, FileName](TLoadOutcome Outcome) {
        Handle([&] { ReloadEnded(FileName, std::move(Outcome)); });
    });
}

void TLogSession::ReloadEnded(const std::string& FileName, TLoadOutcome Outcome) {
    if (Outcome.End == TLoadOutcome::TEnd::Cancelled) {
        // What is shown stays: it is no longer what the file holds, so it is not followed on.
        StopFollowing(FollowStoppedText(FileName, "the load of the new file was cancelled"));
        return;
    }
    std::string ErrMsg = std::move(Outcome.ErrMsg);
    if (Outcome.End == TLoadOutcome::TEnd::ReadFailed)
        ErrMsg = ReadFailureText(FileName, Outcome.Failure);
    if (Outcome.End != TLoadOutcome::TEnd::Loaded) {
        // Not a log (or not readable): what is loaded stays, and the loader says why.
        StopFollowing(FollowStoppedText(FileName, "the new file could not be loaded"), ErrMsg);
        return;
    }
    if (Outcome.Errors.empty()) {
        // Its records were taken back (cut short again): the file under the name is followed
        // from its start, and waited for.
        if (FollowWanted_)
            Follower_.emplace(FileName,
                              [this](TFollowNotice Notice) { FollowNotices_.push_back(Notice); });
        return;
    }
    // Nothing may read the list about to be replaced, nor draw from it.
    Worker_->CancelRecordJobs();
    emit recordsAboutToChange();
    Errors_ = std::move(Outcome.Errors);
    WaitingSince_.reset();
    if (FollowWanted_)
        StartFollowing();
    else
        Errors_.CloseFile();
    emit reloaded();
    emit followStatus(FollowReloadedText(FileName));
}

void TLogSession::ReloadSet(std::string Why) {
    // The records read after the last redraw go with the list they joined.
    FollowedNew_ = 0;
    SetFollower_.reset();
    SetChanges_.clear();
    SetReloadWhy_.reset();
    const std::vector<std::string> Paths = Set_->Paths;
    emit reloadStarted();
    Worker_->LoadSet(Paths, TLoadMode::Live,
                     [this, Paths, Why = std::move(Why)](TSetLoadOutcome Outcome) {
                         Handle([&] { SetReloadEnded(Paths, Why, std::move(Outcome)); });
                     });
}

void TLogSession::SetReloadEnded(const std::vector<std::string>& Paths, const std::string& Why,
                                 TSetLoadOutcome Outcome) {
    if (Outcome.End == TSetLoadOutcome::TEnd::Cancelled) {
        // What is shown stays: it is no longer what the files hold, so it is not followed on.
        StopFollowing(FollowStoppedText(LoadedName_, "the load of the set was cancelled"));
        return;
    }
    std::string ErrMsg = std::move(Outcome.ErrMsg);
    if (Outcome.End == TSetLoadOutcome::TEnd::ReadFailed)
        ErrMsg = ReadFailureText(LoadedName_, Outcome.Failure);
    else if (Outcome.End == TSetLoadOutcome::TEnd::Loaded && Outcome.Loaded.Errors.empty())
        ErrMsg = NoRecordsMessage(LoadedName_);
    if (!ErrMsg.empty()) {
        StopFollowing(FollowStoppedText(LoadedName_, "the set could not be loaded again"), ErrMsg);
        return;
    }
    // Nothing may read the list about to be replaced, nor draw from it.
    Worker_->CancelRecordJobs();
    emit recordsAboutToChange();
    const std::string NameBefore = LoadedName_;
    TakeSet(Paths, std::move(Outcome));
    if (LoadedName_ != NameBefore)
        emit nameChanged(NameBefore);
    if (FollowWanted_)
        StartFollowing();
    else
        Set_->Starts.clear();
    emit reloaded();
    if (!Why.empty())
        emit followStatus(FollowSetReloadedText(LoadedName_, Why));
}

} // namespace vok
