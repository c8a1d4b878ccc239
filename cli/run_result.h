// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a run of `vok` ended; FinishRun turns it into the exit code.

#include <string>
#include <utility>

namespace vok::cli {

struct TRunResult {
    enum class TOutcome {
        Done,         // exit 0; Message is the status line for standard error, if any
        Failed,       // exit 1; Message says what went wrong
        BadUsage,     // exit 2; Message is the one line about the command line
        OutputClosed, // exit 0, quietly: the reader of standard output went away
    };
    TOutcome Outcome = TOutcome::Done;
    std::string Message;

    static TRunResult Done(std::string Status = {}) { return {TOutcome::Done, std::move(Status)}; }
    static TRunResult Failed(std::string Why) { return {TOutcome::Failed, std::move(Why)}; }
    static TRunResult BadUsage(std::string Why) { return {TOutcome::BadUsage, std::move(Why)}; }
    static TRunResult OutputClosed() { return {TOutcome::OutputClosed, {}}; }
};

} // namespace vok::cli
