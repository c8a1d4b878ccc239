// SPDX-License-Identifier: GPL-3.0-or-later
#include "command_line.h"
#include "health_arguments.h"
#include "raw_arguments.h"

#include "log/ascii_fold.h"
#include "log/gzip_source.h"
#include "query/iso_date.h"
#include "query/log_set.h"
#include "query/pattern_matcher.h"
#include "query/pattern_texts.h"
#include "query/text.h"

#include <charconv>
#include <cstdint>
#include <limits>

namespace vok::cli {

namespace {

// Turns the raw arguments into a checked request, or into the help, version or usage-error action.
// ValidateArguments settles help and version first; RequestOf then fills a TRequest through one
// reader per group of options. A reader that meets a bad value throws TBadValue, which
// ValidateArguments catches and turns into the error text, so the first fault found ends the
// checking and is the one reported. The command is stored before the readers run, because several
// of them decide by it.
constexpr std::string_view MachineWord = "machine";

// A value that does not hold: the message for the one line of the usage error.
struct TBadValue {
    std::string Message;
};

// Digits only (no sign, no blanks), within [Min, Max].
std::optional<std::int64_t> ReadWholeNumber(std::string_view Text, std::int64_t Min,
                                            std::int64_t Max) {
    // from_chars would accept a leading minus, so the first character is checked here: "-5" is
    // refused whatever Min is.
    if (Text.empty() || Text.front() < '0' || Text.front() > '9')
        return std::nullopt;
    std::int64_t Value = 0;
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    // "12x" yields 12 but stops before the end of the text, and a number too large for 64 bits
    // sets Error; both are refused like a value out of range.
    if (Error != std::errc{} || End != Text.data() + Text.size() || Value < Min || Value > Max)
        return std::nullopt;
    return Value;
}

// The callers narrow the result, so Max must fit the type they cast to; the range check is what
// keeps that cast from losing anything.
std::int64_t NumberOption(std::string_view Name, const std::string& Text, std::int64_t Min,
                          std::int64_t Max) {
    if (const std::optional<std::int64_t> Value = ReadWholeNumber(Text, Min, Max))
        return *Value;
    throw TBadValue{std::string(Name) + " takes a whole number from " + std::to_string(Min) +
                    " to " + std::to_string(Max) + ", not \"" + Text + "\""};
}

// Four digits, a hyphen, two digits, a hyphen, two digits, and nothing else. The window's date
// edits read more loosely, as they always have; a script's date is taken only as written.
bool IsIsoDateShape(std::string_view Text) noexcept {
    constexpr std::string_view Shape = "dddd-dd-dd";
    if (Text.size() != Shape.size())
        return false;
    for (std::size_t I = 0; I < Shape.size(); ++I) {
        const bool Digit = Text[I] >= '0' && Text[I] <= '9';
        // A d in the shape asks for a digit, and any other character must match exactly.
        // "2024/01/05" fails at index 4, while "2024-1-05" has already failed on its length of 9.
        if (Shape[I] == 'd' ? !Digit : Text[I] != Shape[I])
            return false;
    }
    return true;
}

TCalendarDate DateOption(std::string_view Name, const std::string& Text) {
    TCalendarDate Date;
    // The shape alone would let 2023-02-30 through, so the parser has to accept the text as well.
    if (IsIsoDateShape(Text) && TryParseIsoDate(Text, Date))
        return Date;
    throw TBadValue{std::string(Name) +
                    " takes a date written YYYY-MM-DD (a real day of the years " +
                    "0001 to 9999), not \"" + Text + "\""};
}

TPeriodChoice PeriodOf(const TRawArguments& Raw) {
    // --from and --to together are one way, so either or both count 1, while --days with --to
    // counts 2 and is refused. --today is not counted, as it may go with each of them.
    const int Ways = (Raw.Days ? 1 : 0) + (Raw.From || Raw.To ? 1 : 0) + (Raw.AllDates ? 1 : 0);
    if (Ways > 1)
        throw TBadValue{"give the period one way only: --days, --from/--to or --all-dates"};
    TPeriodChoice Period;
    if (Raw.Today)
        Period.Today = DateOption("--today", *Raw.Today);
    if (Raw.AllDates) {
        Period.Way = TPeriodChoice::TWay::AllDates;
    } else if (Raw.From || Raw.To) {
        Period.Way = TPeriodChoice::TWay::Explicit;
        // Either end may be missing; it then keeps the default of TPeriodChoice.
        if (Raw.From)
            Period.From = DateOption("--from", *Raw.From);
        if (Raw.To)
            Period.To = DateOption("--to", *Raw.To);
    } else if (Raw.Days) {
        // Way is not set here: --days relies on the default of TPeriodChoice, as does a request
        // without a period option.
        Period.Days =
            static_cast<std::int32_t>(NumberOption("--days", *Raw.Days, MinPastDays, MaxPastDays));
    }
    return Period;
}

TSummaryOptions RowsOf(const TRawArguments& Raw) {
    if (Raw.Top && Raw.All)
        throw TBadValue{"--top and --all cannot be given together"};
    TSummaryOptions Rows;
    if (Raw.Top)
        Rows.Top =
            static_cast<std::int32_t>(NumberOption("--top", *Raw.Top, MinTopRows, MaxTopRows));
    Rows.ShowAll = Raw.All;
    Rows.NonRecoverableOnly = Raw.NonRecoverable;
    return Rows;
}

TTableFormat FormatOf(const TRawArguments& Raw) {
    if (!Raw.Format)
        return TTableFormat::Tsv;
    if (const std::optional<TTableFormat> Format = TableFormatNamed(*Raw.Format))
        return *Format;
    throw TBadValue{"--format takes tsv, csv or jsonl, not \"" + *Raw.Format + "\""};
}

// --by given for trend: one bucket size at most, and "machine" for a column group per machine.
TBucketSize BucketSizeOf(const TRawArguments& Raw, bool& ByMachine) {
    std::optional<TBucketSize> Chosen;
    for (const std::string& By : Raw.ByList) {
        // Not a size, so Chosen stays as it is: "week" and "machine" together give Week with
        // ByMachine set. The flag is only ever raised here, so the caller's value stands when the
        // word is absent.
        if (By == MachineWord) {
            ByMachine = true;
            continue;
        }
        bool Known = false;
        for (const TBucketSize Size :
             {TBucketSize::Auto, TBucketSize::Day, TBucketSize::Week, TBucketSize::Month}) {
            if (By == BucketSizeName(Size)) {
                // An explicit auto counts as a choice too, so auto followed by day is refused,
                // although auto is also the result when no size is given.
                if (Chosen)
                    throw TBadValue{"--by takes one bucket size: auto, day, week or month"};
                Chosen = Size;
                Known = true;
            }
        }
        if (!Known)
            throw TBadValue{"--by takes auto, day, week or month (and machine), not \"" + By +
                            "\""};
    }
    return Chosen.value_or(TBucketSize::Auto);
}

void ReadSetOptions(const TRawArguments& Raw, TRequest& Request) {
    Request.Files = Raw.Files;
    for (const std::string& File : Request.Files) {
        if (File.empty())
            throw TBadValue{"name the ERRORS file to read (FILE is missing)"};
    }
    for (const std::string& Glob : Raw.Globs) {
        if (Glob.empty())
            throw TBadValue{"--glob takes a file name pattern, not an empty text"};
    }
    Request.Globs = Raw.Globs;
    if (Raw.MachineFrom) {
        // A returned text is the fault to report; nullopt means the pattern can be stored.
        if (std::optional<std::string> Fault = MachinePatternFault(*Raw.MachineFrom))
            throw TBadValue{std::move(*Fault)};
        Request.MachineFrom = Raw.MachineFrom;
    }
    Request.KeepGoing = Raw.KeepGoing;
    // For trend the check is left to BucketSizeOf, which also takes bucket sizes; elsewhere
    // machine is the only word accepted.
    if (Raw.By && Request.Command != TCommand::Trend) {
        if (*Raw.By != MachineWord)
            throw TBadValue{"--by takes machine here, not \"" + *Raw.By + "\""};
        Request.ByMachine = true;
    }
    // Following stops at a file it cannot read, as it does for one file.
    if (Request.KeepGoing && Raw.Follow)
        throw TBadValue{"--keep-going does not go with --follow"};
    if (Request.ByMachine && Raw.Context)
        throw TBadValue{"--context and --by machine cannot be given together"};
}

void ReadTrendOptions(const TRawArguments& Raw, TRequest& Request) {
    if (Raw.Top && !Raw.Codes.empty())
        throw TBadValue{"--top and --code cannot be given together"};
    if (Raw.Top)
        Request.TrendTop =
            static_cast<std::int32_t>(NumberOption("--top", *Raw.Top, 1, MaxTrendColumns));
    // Checked before the loop, which compares each code with all earlier ones, so that work stays
    // bounded by MaxTrendColumns.
    if (Raw.Codes.size() > static_cast<std::size_t>(MaxTrendColumns))
        throw TBadValue{"--code can be given at most " + std::to_string(MaxTrendColumns) +
                        " times"};
    for (const std::string& Code : Raw.Codes) {
        const std::string_view Trimmed = TrimBlanks(Code);
        if (Trimmed.empty())
            throw TBadValue{"--code takes an error code, not an empty text"};
        // Codes that differ only in the case of their letters are one code, as the summary
        // counts them: a second column for it would only repeat the first.
        for (const std::string& Earlier : Request.TrendCodes) {
            // The comparison uses the trimmed text, so "ab1" and " AB1 " are the same code.
            // TrendCodes already holds trimmed texts, so Earlier needs no trimming.
            if (detail::EqualIgnoringAsciiCase(Earlier, Trimmed))
                throw TBadValue{"--code " + Earlier + " and --code " + std::string(Trimmed) +
                                " name the same error code"};
        }
        Request.TrendCodes.emplace_back(Trimmed);
    }
    Request.By = BucketSizeOf(Raw, Request.ByMachine);
}

// Request.Command must already be set, since both --follow and --every are checked against it.
void ReadFollowOptions(const TRawArguments& Raw, TRequest& Request) {
    if (Raw.Every && !Raw.Follow)
        throw TBadValue{"--every goes with --follow"};
    // --every without --follow was refused above, so a request that returns here keeps its default
    // follow fields with nothing silently ignored.
    if (!Raw.Follow)
        return;
    if (Request.Command != TCommand::Summary && Request.Command != TCommand::Search)
        throw TBadValue{"--follow goes with summary and search only"};
    if (Raw.Every) {
        if (Request.Command != TCommand::Summary)
            throw TBadValue{"--every goes with summary --follow only"};
        Request.EverySeconds = static_cast<std::int32_t>(
            NumberOption("--every", *Raw.Every, 1, std::numeric_limits<std::int32_t>::max()));
    }
    Request.Follow = true;
}

// Raw.Command must hold a value; ValidateArguments checks that before calling. The order of the
// readers also decides which message is given when several options are wrong: a bad period is
// reported before a bad format.
TRequest RequestOf(const TRawArguments& Raw) {
    TRequest Request;
    Request.Command = *Raw.Command;
    if (!Raw.File || Raw.File->empty())
        throw TBadValue{"name the ERRORS file to read (FILE is missing)"};
    Request.File = *Raw.File;
    ReadSetOptions(Raw, Request);
    Request.Period = PeriodOf(Raw);
    Request.Format = FormatOf(Raw);
    Request.Context = Raw.Context;
    ReadFollowOptions(Raw, Request);
    // Runs for every command and ahead of the switch, which is why the Health case has nothing
    // left to do.
    if (std::optional<std::string> Fault = ReadHealthArguments(Raw, Request))
        throw TBadValue{std::move(*Fault)};
    switch (Request.Command) {
    case TCommand::Health:
        break;
    case TCommand::Trend:
        ReadTrendOptions(Raw, Request);
        break;
    case TCommand::Search:
        // Trimmed as the window trims its filter edits.
        Request.Code = std::string(TrimBlanks(Raw.Code.value_or("")));
        Request.Keyword = std::string(TrimBlanks(Raw.Keyword.value_or("")));
        // Presence is tested, not content, so even an empty --keyword beside --regex is refused.
        if (Raw.Regex && Raw.Keyword)
            throw TBadValue{"give --keyword or --regex, not both"};
        if (Raw.CaseSensitive && !Raw.Regex)
            throw TBadValue{"--case-sensitive goes with --regex"};
        if (Raw.Regex) {
            // Taken as given: a blank in a pattern is a character to match ("slave 1[0-9] ").
            Request.Pattern = *Raw.Regex;
            Request.CaseSensitive = Raw.CaseSensitive;
            // A pattern that does not compile ends the run before the file is read.
            TPatternError Error;
            // The compiled pattern is not kept, only the verdict: the request carries the text and
            // the case rule, and whoever searches compiles it again.
            if (!TPatternMatcher::Compile(*Request.Pattern, Request.CaseSensitive, Error))
                throw TBadValue{PatternErrorText(*Request.Pattern, Error)};
        }
        if (Raw.Limit) {
            // Zero is accepted as a limit. The range starts at 0, so the cast to an unsigned type
            // cannot wrap.
            Request.Limit = static_cast<std::size_t>(
                NumberOption("--limit", *Raw.Limit, 0, std::numeric_limits<std::int32_t>::max()));
        }
        break;
    case TCommand::Report:
        // Only an empty name is refused; "-" is stored as it stands, and without --output the path
        // keeps its default.
        if (Raw.Output) {
            if (Raw.Output->empty())
                throw TBadValue{"--output takes a file name, or - for standard output"};
            Request.OutputPath = *Raw.Output;
        }
        // A report takes the same row options as a summary, so --top, --all and --non-recoverable
        // go through RowsOf for both.
        [[fallthrough]];
    case TCommand::Summary:
        Request.Rows = RowsOf(Raw);
        break;
    }
    return Request;
}

} // namespace

TCommandLine ValidateArguments(const TRawArguments& Raw) {
    TCommandLine Result;
    // Help comes before any checking, so it is shown even when other options are wrong or no
    // command is given.
    if (Raw.Help) {
        Result.Action = TCommandLine::TAction::ShowHelp;
        return Result;
    }
    // With a command present this is passed over, and the first check in the try block makes it a
    // usage error.
    if (Raw.Version && !Raw.Command) {
        Result.Action = TCommandLine::TAction::ShowVersion;
        return Result;
    }
    try {
        if (Raw.Version)
            throw TBadValue{"--version stands alone, before any command"};
        if (!Raw.Command)
            throw TBadValue{"no command given"};
        // Assigned before Action, so a throw from RequestOf leaves Result.Request at its default
        // instead of half filled. Only TBadValue is caught below; any other exception goes on to
        // the caller.
        Result.Request = RequestOf(Raw);
        Result.Action = TCommandLine::TAction::Run;
    } catch (const TBadValue& Bad) {
        Result.Action = TCommandLine::TAction::BadUsage;
        Result.Error = Bad.Message;
    }
    return Result;
}

} // namespace vok::cli
