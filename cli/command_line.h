// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading the arguments of `vok` into a TRequest.

#include "request.h"

#include <string>
#include <vector>

namespace vok::cli {

struct TCommandLine {
    enum class TAction { Run, ShowHelp, ShowVersion, BadUsage };
    TAction Action = TAction::BadUsage;
    TRequest Request;  // when Run
    std::string Error; // when BadUsage: one line saying what is wrong
};

// Args are the arguments after the program name, as UTF-8 bytes.
TCommandLine ParseCommandLine(const std::vector<std::string>& Args);

} // namespace vok::cli
