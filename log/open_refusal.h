// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Why a file was not opened, where the person can do something about it.

namespace vok {

enum class TOpenRefusal {
    None,  // opened
    Other, // not opened, for any reason but the one below (missing, no access, a folder...)
    // Another program has the file open for writing, and a file is read as it stands only when no
    // one is writing it; following it (TLoadMode::Live) reads it all the same.
    WrittenByAnother,
};

} // namespace vok
