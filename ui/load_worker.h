// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A load of an ERRORS file, and the long passes over its records (the analysis, the trend, the
// search), on a thread of their own, so that the window keeps serving its events (repaints,
// resizes, a Cancel) while a big file is worked on.
//
// Nothing here waits in an event loop of its own: the jobs run one after the other on the worker,
// in the order they were asked for, and the end of each comes back to the window's thread as a
// queued signal, from which its continuation runs; no handler of the window is ever run from
// inside another. A job asked to stop (Cancel, CancelJobs, or the worker's end) is told so through
// its stop flag; the continuation of a job that CancelJobs or the worker's end stopped never
// runs, that of a load or a pass the person cancelled learns it was. The worker's destructor stops
// every job and waits for its thread, so that no job outlives what it reads. The records of a load
// go into a list of the load's own, which the continuation takes: a failed or cancelled load leaves
// the caller's list, and all it feeds, untouched.

#include "log/error_list.h"
#include "log/loader.h"
#include "query/log_set.h"
#include "query/set_records.h"

#include <QObject>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QThread;

namespace vok {

// Reads a log as LoadErrorsFile does, on the worker thread, ending early when Stop is set.
using TLoaderFunction =
    std::function<bool(const std::string& FileName, TErrorList& Errors, std::string& ErrMsg,
                       const TLoadProgress& Progress, const std::atomic<bool>* Stop, TLoadMode Mode,
                       TOpenRefusal* Refusal)>;

struct TLoadOutcome {
    enum class TEnd { Loaded, Refused, ReadFailed, Cancelled };
    TEnd End = TEnd::Cancelled;
    TErrorList Errors;                         // the records, when End is Loaded
    std::string ErrMsg;                        // the loader's message, when End is Refused
    TOpenRefusal Refusal = TOpenRefusal::None; // why the file was not opened, when Refused
    std::exception_ptr Failure; // what broke off the reading (or found no memory), when ReadFailed
};

// What came of loading a log set.
struct TSetLoadOutcome {
    enum class TEnd { Loaded, Refused, ReadFailed, Cancelled };
    TEnd End = TEnd::Cancelled;
    TLogSet Set;        // the files, when End is Loaded
    TLoadedSet Loaded;  // their records in time order, when End is Loaded
    std::string ErrMsg; // why the set could not be made or read (its file named), when Refused
    std::exception_ptr Failure; // what broke off the reading (or found no memory), when ReadFailed
};

// What a job is, so that jobs of one kind can be stopped together and the window knows what waits.
enum class TJobKind {
    Load,     // a file read into a list of its own (the person's Cancel stops it)
    Records,  // a pass over the loaded records whose result the person waits for: the analysis,
              // a search, the records of a health figure
    Trend,    // the Trends page's chart, drawn again at every choice: a newer one replaces it
    Sequence, // nothing to do: its continuation comes once the jobs before it have ended
};

class TLoadWorker : public QObject {
    Q_OBJECT
public:
    // Work: runs on the worker thread; Stop is set when the job is no longer wanted.
    using TWork = std::function<void(const std::atomic<bool>& Stop)>;
    // Done: runs on the window's thread once Work has ended, with what it threw (if anything):
    // TPassCancelled (log/pass_stop.h) when the person cancelled it, also when Work had just
    // ended; never for a job that was stopped otherwise.
    using TDone = std::function<void(std::exception_ptr Failure)>;

    explicit TLoadWorker(TLoaderFunction Loader, QObject* Parent = nullptr);
    // Every job is stopped, and the one running waited for.
    ~TLoadWorker() override;
    TLoadWorker(const TLoadWorker&) = delete;
    TLoadWorker& operator=(const TLoadWorker&) = delete;

    // Loads FileName once the jobs before it have ended; Done gets what came of it, Cancelled
    // included (a load stopped by the person, or by the worker's end, which then calls nothing).
    void Load(const std::string& FileName, TLoadMode Mode,
              std::function<void(TLoadOutcome Outcome)> Done);
    // Makes the log set of Paths (files and folders) and loads every record of it, once the jobs
    // before it have ended, as Load does one file; progress counts the bytes of the files read.
    void LoadSet(std::vector<std::string> Paths, TLoadMode Mode,
                 std::function<void(TSetLoadOutcome Outcome)> Done);
    // Runs Work once the jobs before it have ended, then Done.
    void Run(TJobKind Kind, TWork Work, TDone Done);
    // Done, once every job asked for so far has ended.
    void AfterJobs(std::function<void()> Done);

    // A job of another kind than Trend is running or waiting.
    bool Busy() const;
    // Any job is running or waiting.
    bool Running() const { return Current_ != nullptr || !Queue_.empty(); }
    bool Loading() const;
    // Stops the jobs of Kind, running and waiting; their continuations never run.
    void CancelJobs(TJobKind Kind);
    // Stops every job but a load.
    void CancelRecordJobs();
    // Stops every job, and waits for the one running: what follows may free what they read.
    void Shutdown();

public slots:
    // The person's Cancel. A load running is asked to stop; it ends within one piece of reading.
    // A pass running (the analysis, a search, a trend) is asked to stop, within one batch of
    // records, and the passes waiting behind it are no longer wanted. Nothing when neither runs.
    void Cancel();

signals:
    // On the window's thread, now and then during a load.
    void progress(std::uint64_t BytesRead, std::uint64_t FileSize, std::size_t Records);
    // A load starts, and has ended.
    void started();
    void finished();
    // A pass over the records that the person may cancel (a Records or a Trend job) starts, and
    // has ended.
    void passStarted();
    void passFinished();

private:
    struct TJob {
        TJobKind Kind = TJobKind::Sequence;
        TWork Work;
        TDone Done;
        std::shared_ptr<std::atomic<bool>> Stop = std::make_shared<std::atomic<bool>>(false);
        bool Dropped = false;   // no longer wanted: its continuation never runs
        bool Cancelled = false; // by the person: its continuation is told so
        std::uint64_t Serial = 0;
        std::exception_ptr Failure;
    };
    void Enqueue(std::unique_ptr<TJob> Job);
    void StartNext();
    void JobEnded();
    // Waits for the running job's thread, lets it go and puts the cursor back.
    void EndThread();
    // Reports progress of the load Serial from the worker thread, dropped once it has ended.
    void PostProgress(std::uint64_t Serial, std::uint64_t BytesRead, std::uint64_t Size,
                      std::size_t Records);

    TLoaderFunction Loader_;
    std::deque<std::unique_ptr<TJob>> Queue_;
    std::unique_ptr<TJob> Current_;
    QThread* Thread_ = nullptr;
    bool StartPosted_ = false; // StartNext is on its way through the event loop
    bool CursorSet_ = false;   // the busy cursor is up for the job running
    std::uint64_t NextSerial_ = 1;
};

} // namespace vok
