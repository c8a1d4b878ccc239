// SPDX-License-Identifier: GPL-3.0-or-later
#include "open_refusal_texts.h"

namespace vok {

// Joins the file name, the fixed reason and the caller's advice, adding no closing punctuation.
std::string WrittenByAnotherText(std::string_view FileName, std::string_view WayForward) {
    std::string Text(FileName);
    Text += " is being written by another program; ";
    Text += WayForward;
    return Text;
}

} // namespace vok
