// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The log the window has open: its records, the file or set of files they came from, the worker
// that reads them, and the following of a file, or of every file of a set, that the machines
// still write.
//
// The session is the one owner of the records. A load or a reload runs on the worker and its end
// comes back as a signal; the pages never read the records while they change: the session says
// so first (recordsAboutToChange), then what came of it. The passes over the records (the
// analysis, a search, a trend) run on the same worker, in turn with the loads and the follower.

#include "log/error_list.h"
#include "log/follow.h"
#include "query/log_follower.h"
#include "query/log_set.h"
#include "query/set_follower.h"
#include "ui/detail_model.h"
#include "ui/load_worker.h"

#include <QObject>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vok {

class TLogWatcher;
class TWindowSeams;

class TLogSession : public QObject {
    Q_OBJECT
public:
    // Seams: the loader and the clock; it outlives the session.
    explicit TLogSession(TWindowSeams& Seams, QObject* Parent = nullptr);
    // The jobs read the records this session owns: they end before any of it goes.
    ~TLogSession() override;
    TLogSession(const TLogSession&) = delete;
    TLogSession& operator=(const TLogSession&) = delete;

    // The set of logs loaded, when what is loaded is one.
    struct TLoadedSet {
        std::vector<std::string> Paths; // as chosen: what loads it again
        TLogSet Set;
        TRecordOrigins Origins; // of the records
        // Loaded to be followed, till following starts: where following each file goes on.
        std::vector<TSetFileStart> Starts;
    };

    const TErrorList& Errors() const { return Errors_; }
    // The file, or for a set the text the path edit shows for it; empty when nothing is loaded.
    const std::string& LoadedName() const { return LoadedName_; }
    bool Loaded() const { return !LoadedName_.empty(); }
    const TLoadedSet* Set() const { return Set_ ? &*Set_ : nullptr; }
    const TRecordOrigins* Origins() const { return Set_ ? &Set_->Origins : nullptr; }

    // Loads the file FileName on the worker (shared with its writer while following is
    // wanted). Nothing while Busy; what came of it is signalled.
    void LoadFile(const std::string& FileName);
    // Loads the log set of Paths (files and folders) on the worker, as one data set.
    void LoadSet(std::vector<std::string> Paths);

    // Whether the file loaded, or every file of the set loaded, is to be followed: read as it
    // grows, and loaded again when another file takes its name (of a set: when a file of it is
    // cut short or rewritten). Wanting it with nothing loaded yet follows the next log loaded.
    void SetFollow(bool Wanted);
    // Once a load has been taken: starts following it when wanted, or lets the files go.
    void FollowLoaded();

    // Where the passes over the records run, in turn with the loads (record_passes.h).
    TLoadWorker& Worker() const { return *Worker_; }
    // A load, or a pass over the records, is under way or waiting (a trend drawn excepted).
    bool Busy() const { return Worker_->Busy(); }
    // Any job is under way or waiting.
    bool Working() const { return Worker_->Running(); }

signals:
    // The worker's load, as the progress panel shows it.
    void loadStarted();
    void progress(std::uint64_t BytesRead, std::uint64_t FileSize, std::size_t Records);
    void loadFinished();
    // A pass over the records that the person may cancel starts, and has ended.
    void passStarted();
    void passFinished();
    // The records are about to be replaced or emptied: nothing may view them after this.
    void recordsAboutToChange();
    // A load worked: Errors() and LoadedName() are the new ones.
    void loaded();
    // The person cancelled the load of FileName: what was loaded before stays.
    void loadCancelled(const std::string& FileName);
    // A load failed: Status for the status line, Message (the loader's words) for the box. A
    // file that failed leaves nothing loaded; a set that failed leaves what was loaded before.
    void failed(const std::string& Status, const std::string& Message);
    // The followed file, or the files of the followed set, grew by New records (they are in
    // Errors() already, and for a set in Origins()).
    void appended(std::size_t New);
    // The file now under the followed name, or the followed set, was loaded whole; Errors()
    // holds its records.
    void reloaded();
    // A reload of the followed file begins on the worker.
    void reloadStarted();
    // Following a set changed the name of what is loaded (a file came to it), Before being the
    // name it had: the path edit names it anew unless the person typed another.
    void nameChanged(const std::string& Before);
    // What following has to say meanwhile (waiting for a file, a file loaded again).
    void followStatus(const std::string& Text);
    // Following stopped by itself: Why for the status line, Message (when not empty) for a box.
    void stopped(const std::string& Why, const std::string& Message);
    // What an end of a job or a look at the followed file threw, that no one expected.
    void errorRaised(const QString& Text);

private:
    void LoadEnded(const std::string& FileName, TLoadOutcome Outcome);
    void SetLoadEnded(const std::vector<std::string>& Paths, TSetLoadOutcome Outcome);
    void TakeLoaded(const std::string& Name, TErrorList Errors);
    void StartFollowing();
    void StopWatching();
    void StopFollowing(const std::string& Why, const std::string& Message = {});
    void FollowedFileChange();
    void FollowStep();
    void FollowEnded(const TFollowEnd& End);
    void WaitForRecords(bool Say);
    void ReloadFollowed();
    void ReloadEnded(const std::string& FileName, TLoadOutcome Outcome);
    void ShowFollowed();
    void StartFollowingSet();
    void FollowSetStep();
    void TakeSetRecords(const TFollowedFile& File, bool Fresh, const TErrorList& Records);
    std::optional<std::uint32_t> SetFileOf(const TFollowedFile& File);
    void RenameSetFiles();
    void TellSetChange(const TSetFollowNotice& Notice);
    void ReloadSet(std::string Why);
    void SetReloadEnded(const std::vector<std::string>& Paths, const std::string& Why,
                        TSetLoadOutcome Outcome);
    void TakeSet(const std::vector<std::string>& Paths, TSetLoadOutcome Outcome);
    template <typename TBody> void Handle(TBody&& Body);

    TWindowSeams& Seams_;
    TLoadWorker* Worker_ = nullptr;
    TLogWatcher* Watcher_ = nullptr;

    TErrorList Errors_;
    std::string LoadedName_;
    std::optional<TLoadedSet> Set_;

    bool FollowWanted_ = false;
    // Following the loaded file: where its next lines start, and the records the steps of the
    // change under way have added.
    std::optional<TLogFollower> Follower_;
    std::size_t FollowedNew_ = 0;
    // What the follower told of the file under the name at the last step.
    std::vector<TFollowNotice> FollowNotices_;
    TFollowNotice WaitingFor_ = TFollowNotice::Gone; // the last of them, while waiting
    // Since when no file with records stands under the name (gone, or a new one still empty).
    std::optional<std::chrono::steady_clock::time_point> WaitingSince_;

    // Following the loaded set: its follower, which of the set's files (TLogSet::Files, and the
    // origins' texts) each followed file is, and what a look found that its steps cannot place
    // (a file read again from its start, a new machine): the set is then loaded again whole.
    std::optional<TSetFollower> SetFollower_;
    std::unordered_map<std::size_t, std::uint32_t> SetFileOfId_;
    std::vector<std::string> SetChanges_;
    std::optional<std::string> SetReloadWhy_;
};

} // namespace vok
