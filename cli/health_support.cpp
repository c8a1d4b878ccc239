// SPDX-License-Identifier: GPL-3.0-or-later
#include "health_support.h"

#include "command_support.h"

#include "query/file_messages.h"
#include "query/streamed_health.h"

namespace vok::cli {

std::optional<TRunResult> HealthOfPeriod(const TRequest& Request, const TDateRange& Range,
                                         THealth& Health) {
    std::string Message;
    try {
        // A false return is a failure already described in Message, which is passed on unchanged.
        if (!HealthOfErrorsFile(Request.File, TrendPeriodOf(Request, Range), Request.Health, Health,
                                Message, StopFlagOf(Request), LoadModeOf(Request)))
            return TRunResult::Failed(std::move(Message));
    } catch (const TLoadCancelled&) {
        // This handler stands before the general one so that a cancelled load travels on to the
        // caller instead of being reported as a file that failed to load.
        throw;
    } catch (const std::exception& Error) {
        return TRunResult::Failed(LoadFailureText(Request.File, Error));
    }
    return std::nullopt;
}

} // namespace vok::cli
