// SPDX-License-Identifier: GPL-3.0-or-later
#include "standard_error.h"

#include <cstdio>

namespace vok::cli {

// Both functions pass the bytes on unformatted and flush before returning, so text shows up while
// the run still goes on.
void WriteError(std::string_view Text) {
    std::fwrite(Text.data(), 1, Text.size(), stderr);
    std::fflush(stderr);
}

void WriteErrorLine(std::string_view Text) {
    std::fwrite(Text.data(), 1, Text.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

} // namespace vok::cli
