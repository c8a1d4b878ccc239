// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The passes over the session's records whose results the pages show: the analysis (the ranked
// codes, then the health figures), the trend, a search and the records of a health figure.
//
// Each runs on the session's worker, in turn with the loads and the follower, and reads the
// records only there; its result comes back on the window's thread to the continuation it was
// given. A pass the person cancelled calls Cancelled instead, and one stopped otherwise (a load
// that replaces the records, a newer trend, the window's end) calls nothing. What a continuation
// throws, or a pass throws other than the cancel, goes to Report.

#include "log/summary.h"
#include "query/detail_query.h"
#include "query/health.h"
#include "query/health_records.h"
#include "query/period.h"
#include "query/set_summary.h"
#include "query/summary_rows.h"
#include "query/trend.h"
#include "ui/trends_page.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QObject;

namespace vok {

class TLogSession;

// A search of the records as the Details page asks for it, kept to run again when they change.
struct TRecordSearch {
    TDateRange Range;
    std::string Code;
    std::string Text;
    bool IsPattern = false;
    bool CaseSensitive = false;
};

class TRecordPasses {
public:
    using TReport = std::function<void(const QString& Text)>;
    // Context: the object on whose thread the results arrive (and without which they are
    // dropped); it and the session outlive the passes.
    TRecordPasses(TLogSession& Session, QObject& Context, TReport Report);

    // The codes of a period ranked, and for a set of several machines which of them saw each.
    struct TRanked {
        TSummaryList Summary;
        std::int64_t Total = 0;
        std::string FirstDate;
        std::string LastDate;
        std::vector<std::size_t> Machines; // per entry of Summary; empty for one machine
        std::vector<std::vector<TMachineCount>> MachineRows;
    };
    struct TAnalysisEnds {
        std::function<void(TRanked Ranked)> Ranked;  // as soon as the codes are ranked
        std::function<void(THealth Health)> Counted; // the health figures of Period, after
        std::function<void(bool WasRanked)> Cancelled;
    };
    void Analyse(const TDateRange& Range, const TTrendPeriod& Period, TAnalysisEnds Ends);

    // What the Trends page draws, as the window shows the summary now.
    struct TTrendAsk {
        TTrendPeriod Period;
        TSummaryList Summary;
        TSummaryOptions Options;
        std::vector<std::size_t> Selected;
        TBucketSize Wanted = TBucketSize::Auto;
    };
    // A trend asked for before and not yet drawn is no longer wanted.
    void Trend(TTrendAsk Ask, std::function<void(TTrendsPage::TPrepared Prepared)> Done,
               std::function<void()> Cancelled);

    void Search(const TRecordSearch& Search, std::function<void(TDetailAnswer Answer)> Done,
                std::function<void()> Cancelled);

    // The timed records inside Spans (of CodeText only, when given), at most MaxDetailRows.
    void RecordsWithin(std::vector<THealthSpan> Spans, std::optional<std::string> CodeText,
                       std::function<void(std::vector<std::size_t> Found)> Done,
                       std::function<void()> Cancelled);

private:
    // The end of a pass: Cancelled for the person's cancel, Report for a failure, Done otherwise.
    void End(std::exception_ptr Failure, const std::function<void()>& Done,
             const std::function<void()>& Cancelled) const;

    TLogSession& Session_;
    QObject& Context_;
    TReport Report_;
};

} // namespace vok
