// SPDX-License-Identifier: GPL-3.0-or-later
#include "load_worker.h"

#include <QEventLoop>
#include <QThread>

#include <exception>
#include <memory>
#include <utility>

namespace vok {

TLoadWorker::TLoadWorker(TLoaderFunction Loader, QObject* Parent)
    : QObject(Parent), Loader_(std::move(Loader)) {}

TLoadWorker::~TLoadWorker() {
    // Run() never returns with its thread alive; this only covers a window torn down from inside
    // the event loop that Run() serves.
    Stop_ = true;
}

void TLoadWorker::Cancel() {
    if (Running_)
        Stop_ = true;
}

TLoadOutcome TLoadWorker::Run(const std::string& FileName, TLoadMode Mode) {
    Stop_ = false;
    Running_ = true;
    TLoadOutcome Outcome;
    emit started();
    const TLoadProgress Progress = [this](std::uint64_t BytesRead, std::uint64_t FileSize,
                                          std::size_t Records) {
        // Handed to the window's thread; a report that arrives after the load ended is dropped.
        QMetaObject::invokeMethod(
            this,
            [this, BytesRead, FileSize, Records] {
                if (Running_)
                    emit progress(BytesRead, FileSize, Records);
            },
            Qt::QueuedConnection);
    };
    RunOnThread([&] {
        try {
            const bool Loaded = Loader_(FileName, Outcome.Errors, Outcome.ErrMsg, Progress, &Stop_,
                                        Mode, &Outcome.Refusal);
            Outcome.End = Loaded ? TLoadOutcome::TEnd::Loaded : TLoadOutcome::TEnd::Refused;
        } catch (const TLoadCancelled&) {
            Outcome.End = TLoadOutcome::TEnd::Cancelled;
        } catch (...) {
            // A read error part-way, or no memory for the file: the window words it.
            Outcome.End = TLoadOutcome::TEnd::ReadFailed;
            Outcome.Failure = std::current_exception();
        }
        if (Outcome.End != TLoadOutcome::TEnd::Loaded)
            Outcome.Errors.clear(); // the memory of a load that did not work goes back at once
    });
    if (Stop_) {
        // Cancelled also when the reading had just ended: the person asked to keep what they had.
        Outcome.Errors.clear();
        Outcome.End = TLoadOutcome::TEnd::Cancelled;
    }
    Running_ = false;
    emit finished();
    return Outcome;
}

void TLoadWorker::RunAside(const std::function<void()>& Work) {
    Running_ = true;
    std::exception_ptr Error;
    RunOnThread([&] {
        try {
            Work();
        } catch (...) {
            Error = std::current_exception();
        }
    });
    Running_ = false;
    if (Error)
        std::rethrow_exception(Error);
}

void TLoadWorker::RunOnThread(const std::function<void()>& Body) {
    const std::unique_ptr<QThread> Thread(QThread::create(Body));
    QEventLoop Loop;
    connect(Thread.get(), &QThread::finished, &Loop, &QEventLoop::quit);
    Thread->start();
    Loop.exec();
    // The loop also ends when the application quits: a load is then stopped, not waited out.
    if (!Thread->isFinished())
        Stop_ = true;
    Thread->wait();
}

} // namespace vok
