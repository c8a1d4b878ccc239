// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The texts `vok` prints about itself.

#include <string_view>

namespace vok::cli {

// The synopsis printed after a usage error.
std::string_view UsageText();
// Every command and option in plain words, with examples (vok --help).
std::string_view HelpText();
// One line: the program's name and version (vok --version).
std::string_view VersionText();

} // namespace vok::cli
