// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a name given to the window stands for: a file, a folder, or nothing there; and what of the
// command line the window opens at start.

#include <string>
#include <vector>

namespace vok {

bool IsExistingFile(const std::string& FileName);
bool IsFolder(const std::string& Name);

// The paths the window opens at start, as a drop of them would: one existing file alone; a
// folder, or several files and folders that all exist, as a set. A first argument that names
// nothing opens nothing; so does a list with a missing name after the first, where a first
// existing file is opened alone. Empty when nothing is to be opened.
std::vector<std::string> StartPaths(const std::vector<std::string>& Arguments);

} // namespace vok
