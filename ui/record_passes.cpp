// SPDX-License-Identifier: GPL-3.0-or-later
#include "record_passes.h"

#include "error_report.h"
#include "log/pass_stop.h"
#include "log_session.h"

#include <QObject>

#include <future>
#include <memory>
#include <utility>

namespace vok {

namespace {

// True when Failure is the person's cancel of a pass; any other failure is thrown on.
bool IsPassCancelled(const std::exception_ptr& Failure) {
    if (!Failure)
        return false;
    try {
        std::rethrow_exception(Failure);
    } catch (const TPassCancelled&) {
        return true;
    }
}

} // namespace

TRecordPasses::TRecordPasses(TLogSession& Session, QObject& Context, TReport Report)
    : Session_(Session), Context_(Context), Report_(std::move(Report)) {}

void TRecordPasses::End(std::exception_ptr Failure, const std::function<void()>& Done,
                        const std::function<void()>& Cancelled) const {
    RunHandler(
        [&] {
            if (IsPassCancelled(Failure)) {
                Cancelled();
                return;
            }
            if (Failure)
                std::rethrow_exception(Failure);
            Done();
        },
        Report_);
}

void TRecordPasses::Analyse(const TDateRange& Range, const TTrendPeriod& Period,
                            TAnalysisEnds Ends) {
    // Built aside and taken whole, so that a failure leaves the last result as it was, matching
    // the grid that shows it.
    struct TAnalysis {
        TRanked Ranked;
        THealth Health;
        bool WasRanked = false; // handed on, while the health figures were still counted
    };
    const auto Result = std::make_shared<TAnalysis>();
    const auto Shared = std::make_shared<TAnalysisEnds>(std::move(Ends));
    const auto TakeRanked = [this, Result, Shared] {
        Result->WasRanked = true;
        RunHandler([&] { Shared->Ranked(std::move(Result->Ranked)); }, Report_);
    };
    // The codes of a set of several machines tell how many of them saw each, and which.
    const TLogSession::TLoadedSet* const Loaded = Session_.Set();
    const TLogSession::TLoadedSet* const Set =
        Loaded && Loaded->Set.Machines.size() > 1 ? Loaded : nullptr;
    Session_.Worker().Run(
        TJobKind::Records,
        [this, Result, &Errors = Session_.Errors(), Range, Period, Set,
         TakeRanked](const std::atomic<bool>& Stop) {
            THealthOptions HealthOptions;
            HealthOptions.KeepBursts = true; // the chattering table lists each code's bursts
            // The health figures take many times the summary's pass: they are counted beside it
            // and handed on once ready, the summary first.
            std::future<THealth> Health = std::async(std::launch::async, [&] {
                return BuildHealth(Errors, Period, HealthOptions, HealthPartRecords, &Stop);
            });
            TRanked& Ranked = Result->Ranked;
            BuildSummary(Errors, Range.FromDay, Range.ToDay, Ranked.Summary, Ranked.Total,
                         Ranked.FirstDate, Ranked.LastDate, &Stop);
            if (Set) {
                std::vector<std::vector<TMachineCount>> Machines =
                    MachineCountsOfGroups(Errors, Set->Origins.FileOf, Set->Set, Range, &Stop);
                std::vector<std::size_t> All(Ranked.Summary.size());
                for (std::size_t Row = 0; Row < All.size(); ++Row)
                    All[Row] = Row;
                for (const std::uint32_t Group : GroupsOfRows(Errors, Ranked.Summary, All)) {
                    std::vector<TMachineCount>& Rows = Ranked.MachineRows.emplace_back();
                    if (Group < Machines.size())
                        Rows = std::move(Machines[Group]);
                    Ranked.Machines.push_back(Rows.size());
                }
            }
            // The job lives until its end reaches the window, after this: Stop is still there.
            QMetaObject::invokeMethod(
                &Context_,
                [&Stop, TakeRanked] {
                    if (!Stop.load())
                        TakeRanked();
                },
                Qt::QueuedConnection);
            Result->Health = Health.get();
        },
        [this, Result, Shared](std::exception_ptr Failure) {
            End(
                Failure, [&] { Shared->Counted(std::move(Result->Health)); },
                [&] { Shared->Cancelled(Result->WasRanked); });
        });
}

void TRecordPasses::Trend(TTrendAsk Ask, std::function<void(TTrendsPage::TPrepared Prepared)> Done,
                          std::function<void()> Cancelled) {
    Session_.Worker().CancelJobs(TJobKind::Trend);
    // Worked out on the worker with copies of what the window shows now; the list is only read.
    const auto Prepared = std::make_shared<TTrendsPage::TPrepared>();
    Session_.Worker().Run(
        TJobKind::Trend,
        [Prepared, &Errors = Session_.Errors(), Ask = std::move(Ask),
         LoadedFile = Session_.LoadedName()](const std::atomic<bool>& Stop) {
            if (Stop.load())
                return;
            const std::vector<std::size_t> Shown = ShownSummaryRows(Ask.Summary, Ask.Options);
            *Prepared = TTrendsPage::Prepare(Errors, Ask.Period, Ask.Summary, Shown, Ask.Selected,
                                             Ask.Options, Ask.Wanted, LoadedFile, &Stop);
        },
        [this, Prepared, Done = std::move(Done),
         Cancelled = std::move(Cancelled)](std::exception_ptr Failure) {
            End(
                Failure, [&] { Done(std::move(*Prepared)); }, Cancelled);
        });
}

void TRecordPasses::Search(const TRecordSearch& Search,
                           std::function<void(TDetailAnswer Answer)> Done,
                           std::function<void()> Cancelled) {
    const auto Answer = std::make_shared<TDetailAnswer>();
    Session_.Worker().Run(
        TJobKind::Records,
        // The query views the texts of the search, of which the job keeps its own copy.
        [Answer, &Errors = Session_.Errors(), Search](const std::atomic<bool>& Stop) {
            TDetailQuery Query;
            Query.Code = Search.Code;
            Query.Text = Search.Text;
            Query.IsPattern = Search.IsPattern;
            Query.CaseSensitive = Search.CaseSensitive;
            Query.Stop = &Stop;
            *Answer = RunDetailQuery(Errors, Search.Range, Query);
        },
        [this, Answer, Done = std::move(Done),
         Cancelled = std::move(Cancelled)](std::exception_ptr Failure) {
            End(
                Failure, [&] { Done(std::move(*Answer)); }, Cancelled);
        });
}

void TRecordPasses::RecordsWithin(std::vector<THealthSpan> Spans,
                                  std::optional<std::string> CodeText,
                                  std::function<void(std::vector<std::size_t> Found)> Done,
                                  std::function<void()> Cancelled) {
    const auto Found = std::make_shared<std::vector<std::size_t>>();
    Session_.Worker().Run(
        TJobKind::Records,
        [Found, &Errors = Session_.Errors(), Spans = std::move(Spans),
         CodeText = std::move(CodeText)](const std::atomic<bool>& Stop) {
            *Found = vok::RecordsWithin(Errors, Spans, CodeText, MaxDetailRows, &Stop);
        },
        [this, Found, Done = std::move(Done),
         Cancelled = std::move(Cancelled)](std::exception_ptr Failure) {
            End(
                Failure, [&] { Done(std::move(*Found)); }, Cancelled);
        });
}

} // namespace vok
