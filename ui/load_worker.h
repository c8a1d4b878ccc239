// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A load of an ERRORS file, and the long passes over its records (the analysis, the search), on a
// thread of their own, so that the window keeps serving its events (repaints, resizes, a Cancel)
// while a big file is worked on.
//
// Run() starts the load and serves the event loop until the load has ended; the window's steps
// after a load therefore stay in the order they always had, while nothing but the load waits.
// The window's handlers that need the records do nothing while Running().
// The records go into a list of the load's own, which the caller takes only from a load that
// worked: a failed or cancelled load leaves the caller's list, and all it feeds, untouched.

#include "log/error_list.h"
#include "log/loader.h"

#include <QObject>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>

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

class TLoadWorker : public QObject {
    Q_OBJECT
public:
    explicit TLoadWorker(TLoaderFunction Loader, QObject* Parent = nullptr);
    // A load still running is stopped and waited for.
    ~TLoadWorker() override;
    TLoadWorker(const TLoadWorker&) = delete;
    TLoadWorker& operator=(const TLoadWorker&) = delete;

    // Loads FileName on the worker thread and returns when it has ended, having served the
    // event loop meanwhile. Not to be called while Running().
    TLoadOutcome Run(const std::string& FileName, TLoadMode Mode = TLoadMode::Snapshot);
    // Runs Work (a pass over the records that takes long on a big file) on the worker thread in
    // the same way, without a Cancel; what Work throws is thrown here. Not while Running().
    void RunAside(const std::function<void()>& Work);
    // A load or other work is on the worker thread.
    bool Running() const { return Running_; }

public slots:
    // Asks the running load to stop; it ends within one piece of reading. Nothing when idle.
    void Cancel();

signals:
    // On the window's thread, now and then during a load.
    void progress(std::uint64_t BytesRead, std::uint64_t FileSize, std::size_t Records);
    void started();
    void finished();

private:
    // Runs Body on a thread of its own, serving the event loop until it has ended.
    void RunOnThread(const std::function<void()>& Body);

    TLoaderFunction Loader_;
    std::atomic<bool> Stop_{false};
    bool Running_ = false;
};

} // namespace vok
