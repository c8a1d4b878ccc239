// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a person is told, beside "Unable to open file: " and the name, about a file that could not
// be opened because another program is writing it: the reason and what to do instead.

#include <string>
#include <string_view>

namespace vok {

// "FileName is being written by another program; " followed by WayForward, which each front end
// words for its own way of following a log.
std::string WrittenByAnotherText(std::string_view FileName, std::string_view WayForward);

} // namespace vok
