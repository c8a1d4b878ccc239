// SPDX-License-Identifier: GPL-3.0-or-later
// vok-loadsearch: loads one ERRORS file, then searches it by pattern over every date on all
// cores, as the window does: the loaded path that `vok search FILE --all-dates --regex PATTERN`
// streams, timed beside it in the same run.
//
// Prints the counts and the time of each step to stderr. Exit 0 when the file loaded, 1
// otherwise, 2 for a bad pattern.

#include "log/loader.h"
#include "query/detail_search.h"
#include "query/pattern_matcher.h"
#include "query/period.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

int main(int Argc, char** Argv) {
    if (Argc != 3 || std::string_view(Argv[1]) == "--help") {
        std::fputs("Usage: vok-loadsearch FILE PATTERN\n", stderr);
        return 2;
    }
    vok::TPatternError Error;
    const std::optional<vok::TPatternMatcher> Pattern =
        vok::TPatternMatcher::Compile(Argv[2], false, Error);
    if (!Pattern) {
        std::fprintf(stderr, "%s\n", Error.Reason.c_str());
        return 2;
    }
    using TClock = std::chrono::steady_clock;
    const auto Start = TClock::now();
    vok::TErrorList Errors;
    std::string ErrMsg;
    try {
        if (!vok::LoadErrorsFile(Argv[1], Errors, ErrMsg)) {
            std::fprintf(stderr, "%s\n", ErrMsg.c_str());
            return 1;
        }
    } catch (const std::exception& Failure) {
        std::fprintf(stderr, "%s\n", Failure.what());
        return 1;
    }
    const auto Loaded = TClock::now();
    const vok::TDetailResult Found = vok::SearchDetails(Errors, vok::AllDatesRange(), {}, *Pattern);
    const std::chrono::duration<double> Load = Loaded - Start;
    const std::chrono::duration<double> Search = TClock::now() - Loaded;
    std::fprintf(stderr, "records %zu  matches %d  shown %zu  load %.3f s  search %.3f s\n",
                 Errors.size(), Found.MatchCount, Found.Shown.size(), Load.count(), Search.count());
    return 0;
}
