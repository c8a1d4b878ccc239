// SPDX-License-Identifier: GPL-3.0-or-later
#include "command_support.h"
#include "commands.h"
#include "help_text.h"
#include "standard_error.h"

#include <exception>
#include <new>

namespace vok::cli {

namespace {

// Carries a parsed command line to the process exit code. Run chooses between help, version, a
// usage error and a command, and turns standard exceptions into failed results; FinishRun then
// reports the result's message on standard error and maps its outcome to 0, 1 or 2.
TRunResult RunCommand(const TRequest& Request, TStandardOutput& Out) {
    switch (Request.Command) {
    case TCommand::Summary:
        return RunSummary(Request, Out);
    case TCommand::Search:
        return RunSearch(Request, Out);
    case TCommand::Report:
        return RunReport(Request, Out);
    case TCommand::Trend:
        return RunTrend(Request, Out);
    case TCommand::Health:
        return RunHealth(Request, Out);
    }
    return TRunResult::Failed("unknown command");
}

} // namespace

TRunResult Run(const TCommandLine& CommandLine, TStandardOutput& Out) {
    try {
        switch (CommandLine.Action) {
        case TCommandLine::TAction::ShowHelp:
            Out.Write(HelpText());
            return FinishOutput(Out, {});
        case TCommandLine::TAction::ShowVersion:
            Out.Write(VersionText());
            return FinishOutput(Out, {});
        case TCommandLine::TAction::BadUsage:
            return TRunResult::BadUsage(CommandLine.Error);
        case TCommandLine::TAction::Run:
            return RunCommand(CommandLine.Request, Out);
        }
    } catch (const std::bad_alloc&) {
        // Must stay ahead of the std::exception handler: bad_alloc derives from it and would
        // otherwise be reported by its bare what() text.
        return TRunResult::Failed("Not enough memory to finish the command.");
    } catch (const std::exception& Error) {
        return TRunResult::Failed(Error.what());
    }
    return TRunResult::Failed("unknown action");
}

int FinishRun(const TRunResult& Result) {
    switch (Result.Outcome) {
    case TRunResult::TOutcome::Done:
        // A finished run may still carry a note, such as the one about a saved report; standard
        // error keeps it out of piped data.
        if (!Result.Message.empty()) {
            WriteError(Result.Message);
            WriteError("\n");
        }
        return 0;
    case TRunResult::TOutcome::OutputClosed:
        // A reader that stops early, as head does, is no failure, so the run ends silently.
        return 0;
    case TRunResult::TOutcome::Failed:
        WriteError(Result.Message);
        WriteError("\n");
        return 1;
    case TRunResult::TOutcome::BadUsage:
        WriteError("vok: ");
        WriteError(Result.Message);
        WriteError("\n");
        WriteError(UsageText());
        // Distinct from 1, so a script can tell a mistyped command from a failed one.
        return 2;
    }
    return 1;
}

} // namespace vok::cli
