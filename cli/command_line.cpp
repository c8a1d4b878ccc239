// SPDX-License-Identifier: GPL-3.0-or-later
#include "command_line.h"

#include "raw_arguments.h"

#include <CLI/CLI.hpp>

#include <array>
#include <deque>
#include <string_view>
#include <utility>

namespace vok::cli {

namespace {

// Turns the argument list into a TCommandLine in two stages: CLI11 fills one TRawArguments, then
// ValidateArguments judges what it holds. One table of names and commands drives both the
// subcommands that AddCommand registers and the check on the first word. The subcommands all bind
// to the same TRawArguments, which works because at most one of them may be given. Text options go
// through TTextOptions, whose Collect has to run after the parse and before the validation. An
// empty argument list, an unknown command and a parse error end early as BadUsage.
struct TCommandName {
    std::string_view Name;
    TCommand Command;
};

constexpr std::array<TCommandName, 5> CommandNames = {{
    {"summary", TCommand::Summary},
    {"search", TCommand::Search},
    {"report", TCommand::Report},
    {"trend", TCommand::Trend},
    {"health", TCommand::Health},
}};

// The parser stores every value as text; whether it was given is read off the option afterwards,
// so that an explicit empty value ("--keyword ''") is told apart from none.
class TTextOptions {
public:
    void Add(CLI::App& Command, const std::string& Names, const std::string& ValueName,
             std::optional<std::string>& Target) {
        std::string& Text = Texts_.emplace_back(); // a deque keeps its elements in place
        // CLI11 keeps a reference to Text and writes it during the parse, after Add has returned,
        // so this object must outlive the parse.
        CLI::Option* Option = Command.add_option(Names, Text);
        Option->type_name(ValueName);
        Bound_.push_back(TBinding{Option, &Text, &Target});
    }

    // Copies only options that were given; a target whose option is absent keeps its value.
    // Several subcommands bind one target, as --days does Raw.Days, and those not used have a
    // count of 0, so they cannot overwrite it.
    void Collect() const {
        for (const TBinding& Binding : Bound_) {
            if (Binding.Option->count() > 0)
                *Binding.Target = *Binding.Text;
        }
    }

private:
    // Owns nothing: the option belongs to its CLI::App, the text to Texts_ and the target to the
    // caller of Add. All three must still exist when Collect runs.
    struct TBinding {
        const CLI::Option* Option;
        const std::string* Text;
        std::optional<std::string>* Target;
    };
    std::deque<std::string> Texts_;
    std::vector<TBinding> Bound_;
};

CLI::App* AddCommand(CLI::App& App, const TCommandName& Name, TRawArguments& Raw,
                     TTextOptions& Texts) {
    CLI::App* Sub = App.add_subcommand(std::string(Name.Name));
    // Drops CLI11's own help flag, which reports help by throwing a ParseError; ParseCommandLine
    // would turn that into a usage error. The plain flag added next just records the wish in Raw.
    Sub->set_help_flag();
    Sub->add_flag("-h,--help", Raw.Help);
    Sub->add_option("FILE", Raw.Files)->type_name("FILE...");
    Sub->add_option("--glob", Raw.Globs)->type_name("PATTERN");
    Texts.Add(*Sub, "--machine-from", "REGEX", Raw.MachineFrom);
    Sub->add_flag("--keep-going", Raw.KeepGoing);
    Texts.Add(*Sub, "--days", "N", Raw.Days);
    Texts.Add(*Sub, "--from", "DATE", Raw.From);
    Texts.Add(*Sub, "--to", "DATE", Raw.To);
    Sub->add_flag("--all-dates", Raw.AllDates);
    Texts.Add(*Sub, "--today", "DATE", Raw.Today);
    // An option left unregistered is refused by the parser, so `vok report --format csv` ends as a
    // usage error.
    if (Name.Command != TCommand::Report)
        Texts.Add(*Sub, "--format", "tsv|csv|jsonl", Raw.Format);
    // Known to every command, so that one that cannot follow says so in its own words.
    Sub->add_flag("--follow", Raw.Follow);
    Texts.Add(*Sub, "--every", "SECONDS", Raw.Every);
    if (Name.Command == TCommand::Health || Name.Command == TCommand::Report) {
        Texts.Add(*Sub, "--flood", "N[/MINUTES]", Raw.Flood);
        Texts.Add(*Sub, "--chatter", "K[/SECONDS]", Raw.Chatter);
    }
    if (Name.Command == TCommand::Health) {
        Texts.Add(*Sub, "--by", "machine", Raw.By);
        return Sub;
    }
    if (Name.Command == TCommand::Trend) {
        Sub->add_option("--code", Raw.Codes)->type_name("CODE");
        // Trend gathers --by into a list, while the other commands bind the single text Raw.By.
        Sub->add_option("--by", Raw.ByList)->type_name("auto|day|week|month|machine");
        Texts.Add(*Sub, "--top", "N", Raw.Top);
        return Sub;
    }
    if (Name.Command == TCommand::Search) {
        Texts.Add(*Sub, "--by", "machine", Raw.By);
        Texts.Add(*Sub, "--code", "CODE", Raw.Code);
        Texts.Add(*Sub, "--keyword", "TEXT", Raw.Keyword);
        Texts.Add(*Sub, "--regex", "PATTERN", Raw.Regex);
        Sub->add_flag("--case-sensitive", Raw.CaseSensitive);
        Texts.Add(*Sub, "--limit", "N", Raw.Limit);
        return Sub;
    }
    // Only summary and report get this far; health, trend and search have returned above.
    Texts.Add(*Sub, "--by", "machine", Raw.By);
    Texts.Add(*Sub, "--top", "N", Raw.Top);
    Sub->add_flag("--all", Raw.All);
    Sub->add_flag("--non-recoverable", Raw.NonRecoverable);
    if (Name.Command == TCommand::Report) {
        Texts.Add(*Sub, "-o,--output", "PATH", Raw.Output);
        Sub->add_flag("--health", Raw.Health);
    }
    if (Name.Command == TCommand::Summary)
        Sub->add_flag("--context", Raw.Context);
    return Sub;
}

TCommandLine UsageError(std::string Error) {
    TCommandLine Result;
    Result.Action = TCommandLine::TAction::BadUsage;
    Result.Error = std::move(Error);
    return Result;
}

bool IsCommandName(std::string_view Word) {
    for (const TCommandName& Name : CommandNames) {
        if (Name.Name == Word)
            return true;
    }
    return false;
}

} // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& Args) {
    if (Args.empty())
        return UsageError("no command given");
    const std::string& First = Args.front();
    // The emptiness test comes first because front() needs a character. A leading dash goes on to
    // the parser, so `vok --version` needs no command.
    if (!First.empty() && First.front() != '-' && !IsCommandName(First))
        return UsageError("unknown command \"" + First +
                          "\" (the commands are summary, search, report, trend and health)");

    TRawArguments Raw;
    TTextOptions Texts;
    CLI::App App("vok", "vok");
    // On Windows CLI11 would take "/name" for an option; a path such as /logs/ERRORS.txt is a
    // file there too. Set before the commands are added, which copy it.
    App.allow_windows_style_options(false);
    App.set_help_flag();
    App.add_flag("-h,--help", Raw.Help);
    App.add_flag("--version", Raw.Version);
    // Zero is allowed for `vok --help` and `vok --version`; Raw.Command then keeps its initial
    // value.
    App.require_subcommand(0, 1);
    std::vector<std::pair<const CLI::App*, TCommand>> Commands;
    for (const TCommandName& Name : CommandNames)
        Commands.emplace_back(AddCommand(App, Name, Raw, Texts), Name.Command);

    // The parser takes the arguments last first.
    std::vector<std::string> Reversed(Args.rbegin(), Args.rend());
    try {
        App.parse(Reversed);
    } catch (const CLI::ParseError& Error) {
        return UsageError(Error.what());
    }
    Texts.Collect();
    if (!Raw.Files.empty())
        Raw.File = Raw.Files.front();
    for (const auto& [Sub, Command] : Commands) {
        if (Sub->parsed())
            Raw.Command = Command;
    }
    return ValidateArguments(Raw);
}

} // namespace vok::cli
