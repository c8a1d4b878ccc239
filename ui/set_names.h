// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the window names a log set loaded, and the files its records came from.

#include "query/log_set.h"
#include "ui/detail_model.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vok {

// What the path edit shows for a loaded set: "12 files in D:\Logs\Line3".
std::string SetNameText(const std::vector<std::string>& Paths, const TLogSet& Set);

// Where each record of a loaded set came from, as the Details page names it: a file by its path
// below the set's folder.
TRecordOrigins OriginsOf(const std::vector<std::string>& Paths, const TLogSet& Set,
                         std::vector<std::uint32_t> FileOf);
// How the Details page names the file at Path of the set loaded from Paths.
std::string OriginFileText(const std::vector<std::string>& Paths, const std::string& Path);

} // namespace vok
