// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Lines for the person on standard error: status lines, notices and failures.

#include <string_view>

namespace vok::cli {

// Text and a line end, at once (a following command writes them as things happen).
void WriteErrorLine(std::string_view Text);
// Text as it is.
void WriteError(std::string_view Text);

} // namespace vok::cli
