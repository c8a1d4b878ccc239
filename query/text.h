// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Byte-level text helpers shared by the window and the command line.

#include <string>
#include <string_view>

namespace vok {

// Text with every byte of value 32 or less removed at both ends (blanks, tabs, control bytes).
std::string_view TrimBlanks(std::string_view Text) noexcept;

// Text with the ASCII letters a-z made capitals; every other byte, UTF-8 ones included, unchanged.
std::string AsciiUpper(std::string_view Text);

} // namespace vok
