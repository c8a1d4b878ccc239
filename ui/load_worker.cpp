// SPDX-License-Identifier: GPL-3.0-or-later
#include "load_worker.h"

#include "log/pass_stop.h"

#include <QCursor>
#include <QGuiApplication>
#include <QThread>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

namespace vok {

TLoadWorker::TLoadWorker(TLoaderFunction Loader, QObject* Parent)
    : QObject(Parent), Loader_(std::move(Loader)) {}

TLoadWorker::~TLoadWorker() {
    Shutdown();
}

void TLoadWorker::Load(const std::string& FileName, TLoadMode Mode,
                       std::function<void(TLoadOutcome Outcome)> Done) {
    auto Job = std::make_unique<TJob>();
    Job->Kind = TJobKind::Load;
    auto Outcome = std::make_shared<TLoadOutcome>();
    const std::shared_ptr<std::atomic<bool>> Stop = Job->Stop;
    const std::uint64_t Serial = NextSerial_;
    Job->Work = [this, FileName, Mode, Outcome, Serial](const std::atomic<bool>& Stopped) {
        const TLoadProgress Progress = [this, Serial](std::uint64_t BytesRead,
                                                      std::uint64_t FileSize, std::size_t Records) {
            PostProgress(Serial, BytesRead, FileSize, Records);
        };
        try {
            const bool Loaded = Loader_(FileName, Outcome->Errors, Outcome->ErrMsg, Progress,
                                        &Stopped, Mode, &Outcome->Refusal);
            Outcome->End = Loaded ? TLoadOutcome::TEnd::Loaded : TLoadOutcome::TEnd::Refused;
        } catch (const TLoadCancelled&) {
            Outcome->End = TLoadOutcome::TEnd::Cancelled;
        } catch (...) {
            // A read error part-way, or no memory for the file: the window words it.
            Outcome->End = TLoadOutcome::TEnd::ReadFailed;
            Outcome->Failure = std::current_exception();
        }
        if (Outcome->End != TLoadOutcome::TEnd::Loaded || Stopped.load())
            Outcome->Errors.clear(); // the memory of a load that did not work goes back at once
    };
    Job->Done = [Outcome, Stop, Done = std::move(Done)](std::exception_ptr) {
        // Cancelled also when the reading had just ended: the person asked to keep what they had.
        if (Stop->load()) {
            Outcome->Errors.clear();
            Outcome->End = TLoadOutcome::TEnd::Cancelled;
        }
        Done(std::move(*Outcome));
    };
    Enqueue(std::move(Job));
}

void TLoadWorker::LoadSet(std::vector<std::string> Paths, TLoadMode Mode,
                          std::function<void(TSetLoadOutcome Outcome)> Done) {
    auto Job = std::make_unique<TJob>();
    Job->Kind = TJobKind::Load;
    auto Outcome = std::make_shared<TSetLoadOutcome>();
    const std::shared_ptr<std::atomic<bool>> Stop = Job->Stop;
    const std::uint64_t Serial = NextSerial_;
    Job->Work = [this, Paths = std::move(Paths), Mode, Outcome,
                 Serial](const std::atomic<bool>& Stopped) {
        try {
            // A folder's walk is part of the load: a big tree takes its time too.
            TLogSetOptions Options;
            Options.Paths = Paths;
            if (std::optional<std::string> Failure = BuildLogSet(Options, Outcome->Set)) {
                Outcome->End = TSetLoadOutcome::TEnd::Refused;
                Outcome->ErrMsg = std::move(*Failure);
                return;
            }
            std::vector<std::uint64_t> Sizes;
            std::uint64_t Total = 0;
            for (const TSetFile& File : Outcome->Set.Files) {
                std::error_code Error;
                const std::uintmax_t Size =
                    std::filesystem::file_size(PathOfText(File.Path), Error);
                Sizes.push_back(Error ? 0 : static_cast<std::uint64_t>(Size));
                Total += Sizes.back();
            }
            std::uint64_t Read = 0;
            std::size_t Records = 0;
            PostProgress(Serial, 0, Total, 0);
            TSetReadOptions Reading;
            Reading.Stop = &Stopped;
            Reading.Live = Mode == TLoadMode::Live;
            std::optional<std::string> Failure = LoadLogSet(
                Outcome->Set, Reading, Outcome->Loaded, [&](std::size_t File, std::size_t Kept) {
                    Read += Sizes[File];
                    Records += Kept;
                    PostProgress(Serial, Read, Total, Records);
                });
            if (Failure) {
                Outcome->End = TSetLoadOutcome::TEnd::Refused;
                Outcome->ErrMsg = std::move(*Failure);
            } else {
                Outcome->End = TSetLoadOutcome::TEnd::Loaded;
            }
        } catch (const TLoadCancelled&) {
            Outcome->End = TSetLoadOutcome::TEnd::Cancelled;
        } catch (...) {
            Outcome->End = TSetLoadOutcome::TEnd::ReadFailed;
            Outcome->Failure = std::current_exception();
        }
        if (Outcome->End != TSetLoadOutcome::TEnd::Loaded || Stopped.load())
            Outcome->Loaded = TLoadedSet{};
    };
    Job->Done = [Outcome, Stop, Done = std::move(Done)](std::exception_ptr) {
        if (Stop->load()) {
            Outcome->Loaded = TLoadedSet{};
            Outcome->End = TSetLoadOutcome::TEnd::Cancelled;
        }
        Done(std::move(*Outcome));
    };
    Enqueue(std::move(Job));
}

void TLoadWorker::PostProgress(std::uint64_t Serial, std::uint64_t BytesRead, std::uint64_t Size,
                               std::size_t Records) {
    // Handed to the window's thread; a report that arrives after the load ended is dropped.
    QMetaObject::invokeMethod(
        this,
        [this, Serial, BytesRead, Size, Records] {
            if (Current_ && Current_->Serial == Serial && !Current_->Stop->load())
                emit progress(BytesRead, Size, Records);
        },
        Qt::QueuedConnection);
}

void TLoadWorker::Run(TJobKind Kind, TWork Work, TDone Done) {
    auto Job = std::make_unique<TJob>();
    Job->Kind = Kind;
    Job->Work = std::move(Work);
    Job->Done = std::move(Done);
    Enqueue(std::move(Job));
}

void TLoadWorker::AfterJobs(std::function<void()> Done) {
    Run(TJobKind::Sequence, {}, [Done = std::move(Done)](std::exception_ptr) { Done(); });
}

bool TLoadWorker::Busy() const {
    const auto Waits = [](const std::unique_ptr<TJob>& Job) {
        return Job->Kind != TJobKind::Trend && !Job->Dropped;
    };
    return (Current_ && Waits(Current_)) || std::any_of(Queue_.begin(), Queue_.end(), Waits);
}

bool TLoadWorker::Loading() const {
    const auto IsLoad = [](const std::unique_ptr<TJob>& Job) {
        return Job->Kind == TJobKind::Load && !Job->Dropped;
    };
    return (Current_ && IsLoad(Current_)) || std::any_of(Queue_.begin(), Queue_.end(), IsLoad);
}

void TLoadWorker::Cancel() {
    if (!Current_ || Current_->Kind == TJobKind::Sequence)
        return;
    Current_->Stop->store(true);
    // The load says it was cancelled through its own outcome.
    if (Current_->Kind == TJobKind::Load)
        return;
    Current_->Cancelled = true;
    // What waits behind a pass would redraw from the work the person stopped.
    std::erase_if(Queue_, [](const std::unique_ptr<TJob>& Job) {
        return Job->Kind == TJobKind::Records || Job->Kind == TJobKind::Trend;
    });
}

void TLoadWorker::CancelJobs(TJobKind Kind) {
    if (Current_ && Current_->Kind == Kind) {
        Current_->Stop->store(true);
        Current_->Dropped = true;
    }
    std::erase_if(Queue_, [Kind](const std::unique_ptr<TJob>& Job) { return Job->Kind == Kind; });
}

void TLoadWorker::CancelRecordJobs() {
    CancelJobs(TJobKind::Records);
    CancelJobs(TJobKind::Trend);
    CancelJobs(TJobKind::Sequence);
}

void TLoadWorker::Shutdown() {
    Queue_.clear();
    if (!Current_)
        return;
    Current_->Stop->store(true);
    Current_->Dropped = true;
    EndThread();
    Current_.reset();
}

void TLoadWorker::Enqueue(std::unique_ptr<TJob> Job) {
    Job->Serial = NextSerial_++;
    Queue_.push_back(std::move(Job));
    // A job starts from the event loop, never inside the handler that asked for it, nor inside
    // the continuation of the job before: what they do after asking stays on the window's thread
    // alone.
    if (!Current_ && !StartPosted_) {
        StartPosted_ = true;
        QMetaObject::invokeMethod(this, &TLoadWorker::StartNext, Qt::QueuedConnection);
    }
}

void TLoadWorker::StartNext() {
    StartPosted_ = false;
    if (Current_ || Queue_.empty())
        return;
    Current_ = std::move(Queue_.front());
    Queue_.pop_front();
    TJob* const Job = Current_.get();
    const std::uint64_t Serial = Job->Serial;
    const bool IsPass = Job->Kind == TJobKind::Records || Job->Kind == TJobKind::Trend;
    if (Job->Kind == TJobKind::Load)
        emit started();
    else if (IsPass && Job->Work)
        emit passStarted();
    if (!Job->Work || Job->Stop->load()) {
        // Nothing to run: it ends at the next turn of the event loop.
        QMetaObject::invokeMethod(
            this,
            [this, Serial] {
                if (Current_ && Current_->Serial == Serial)
                    JobEnded();
            },
            Qt::QueuedConnection);
        return;
    }
    // A load leaves the window in use; a pass over the records is waited for.
    QGuiApplication::setOverrideCursor(
        QCursor(Job->Kind == TJobKind::Load ? Qt::BusyCursor : Qt::WaitCursor));
    CursorSet_ = true;
    Thread_ = QThread::create([Job] {
        try {
            Job->Work(*Job->Stop);
        } catch (...) {
            Job->Failure = std::current_exception();
        }
    });
    // Emitted on the worker thread: queued to this one.
    connect(Thread_, &QThread::finished, this, [this, Serial] {
        if (Current_ && Current_->Serial == Serial)
            JobEnded();
    });
    Thread_->start();
}

void TLoadWorker::EndThread() {
    if (Thread_) {
        Thread_->wait();
        delete Thread_;
        Thread_ = nullptr;
    }
    if (CursorSet_) {
        QGuiApplication::restoreOverrideCursor();
        CursorSet_ = false;
    }
}

void TLoadWorker::JobEnded() {
    const std::unique_ptr<TJob> Job = std::move(Current_);
    // The hourglass is down before the continuation shows anything.
    EndThread();
    if (Job->Kind == TJobKind::Load)
        emit finished();
    else if ((Job->Kind == TJobKind::Records || Job->Kind == TJobKind::Trend) && Job->Work)
        emit passFinished();
    // Cancelled also when the pass had just ended: the person asked to keep what they had.
    if (Job->Cancelled)
        Job->Failure = std::make_exception_ptr(TPassCancelled());
    if (!Job->Dropped && Job->Done) {
        try {
            Job->Done(Job->Failure);
        } catch (...) {
            // The window runs its continuations through its handler guard, which reports what
            // they throw; nothing may unwind through the event loop.
        }
    }
    // The next job starts once this continuation has run through.
    if (!Current_ && !Queue_.empty() && !StartPosted_) {
        StartPosted_ = true;
        QMetaObject::invokeMethod(this, &TLoadWorker::StartNext, Qt::QueuedConnection);
    }
}

} // namespace vok
