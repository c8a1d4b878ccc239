// SPDX-License-Identifier: GPL-3.0-or-later
#include "health_arguments.h"

#include <charconv>
#include <cstdint>

namespace vok::cli {

namespace {

// Digits only, no sign and no blanks, within the 32-bit range.
std::optional<std::int32_t> Whole(std::string_view Text) {
    // The first character is tested because from_chars reads a minus sign for a signed type, so
    // "-5" would pass without it. The empty test comes first since front() needs a character.
    if (Text.empty() || Text.front() < '0' || Text.front() > '9')
        return std::nullopt;
    std::int32_t Value = 0;
    // from_chars stops at the first character it cannot use: "10x" leaves End before the x and is
    // refused, and a number over 2147483647 gives an error.
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    if (Error != std::errc{} || End != Text.data() + Text.size())
        return std::nullopt;
    return Value;
}

// "N" or "N/M"; M keeps its value when left out. False when the text is neither.
bool ReadPair(std::string_view Text, std::int32_t& First, std::int32_t& Second) {
    // Without a slash, substr(0, npos) is the whole text. "10/" fails on its empty second half,
    // and "1/2/3" on "2/3".
    const std::size_t Slash = Text.find('/');
    const std::optional<std::int32_t> N = Whole(Text.substr(0, Slash));
    if (!N)
        return false;
    if (Slash != std::string_view::npos) {
        const std::optional<std::int32_t> M = Whole(Text.substr(Slash + 1));
        if (!M)
            return false;
        // Both halves are parsed before either output is written, so a false return leaves First
        // and Second as they were.
        Second = *M;
    }
    First = *N;
    return true;
}

} // namespace

std::optional<std::string> ReadHealthArguments(const TRawArguments& Raw, TRequest& Request) {
    Request.HealthSection = Raw.Health;
    // With both options given, the message names --flood.
    if (Request.Command == TCommand::Report && !Raw.Health && (Raw.Flood || Raw.Chatter))
        return std::string(Raw.Flood ? "--flood" : "--chatter") + " goes with --health";
    THealthOptions& Options = Request.Health;
    if (Raw.Flood) {
        // The pair is read into a copy, so "20" alone keeps the minutes already there and a
        // refused pair leaves Request.Health unchanged.
        THealthOptions Tried = Options;
        if (!ReadPair(*Raw.Flood, Tried.FloodRecords, Tried.FloodMinutes) ||
            HealthOptionsFault(Tried))
            return "--flood takes N or N/MINUTES: more than N records (1 to " +
                   std::to_string(MaxFloodRecords) +
                   ") in MINUTES minutes (default 10), a number that divides a day of 1440 "
                   "minutes; not \"" +
                   *Raw.Flood + "\"";
        Options = Tried;
    }
    if (Raw.Chatter) {
        // This copy already holds an accepted --flood, so the check covers both settings together.
        THealthOptions Tried = Options;
        if (!ReadPair(*Raw.Chatter, Tried.ChatterRecords, Tried.ChatterSeconds) ||
            HealthOptionsFault(Tried))
            return "--chatter takes K or K/SECONDS: K records (2 to " +
                   std::to_string(MaxChatterRecords) +
                   ") of one code within SECONDS seconds (1 to " +
                   std::to_string(MaxChatterSeconds) + ", default 60); not \"" + *Raw.Chatter +
                   "\"";
        Options = Tried;
    }
    return std::nullopt;
}

} // namespace vok::cli
