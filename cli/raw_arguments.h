// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The arguments of `vok` as the parser found them, before any value is checked.

#include "command_line.h"
#include "request.h"

#include <optional>
#include <string>
#include <vector>

namespace vok::cli {

struct TRawArguments {
    bool Help = false;
    bool Version = false;
    std::optional<TCommand> Command;
    std::optional<std::string> File;
    std::vector<std::string> Files; // every FILE, in order
    std::vector<std::string> Globs;
    std::optional<std::string> MachineFrom;
    bool KeepGoing = false;
    std::vector<std::string> ByList; // trend: every --by, in order
    std::optional<std::string> Days;
    std::optional<std::string> From;
    std::optional<std::string> To;
    bool AllDates = false;
    std::optional<std::string> Today;
    std::optional<std::string> Top;
    bool All = false;
    bool NonRecoverable = false;
    std::optional<std::string> Code;
    std::optional<std::string> Keyword;
    std::optional<std::string> Regex;
    bool CaseSensitive = false;
    std::optional<std::string> Limit;
    std::optional<std::string> Output;
    std::optional<std::string> Format;
    bool Context = false;
    std::vector<std::string> Codes; // trend: every --code, in order
    std::optional<std::string> By;
    bool Follow = false;
    std::optional<std::string> Every;
    std::optional<std::string> Flood;   // health: N or N/MINUTES
    std::optional<std::string> Chatter; // health: K or K/SECONDS
    bool Health = false;                // report --health
};

// Checks every value and turns the arguments into a request (or help, version, or a usage error).
TCommandLine ValidateArguments(const TRawArguments& Raw);

} // namespace vok::cli
