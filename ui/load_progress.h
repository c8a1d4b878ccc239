// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The status texts of a load: while it runs and when it is cancelled.

#include <QString>

#include <cstddef>
#include <cstdint>

namespace vok {

// "Loading... 37% (380 of 1024 MB)"; a file under 10 MB is counted in KB.
QString LoadProgressText(std::uint64_t BytesRead, std::uint64_t FileSize);
// The progress with the records so far, their digits grouped as the person's locale writes
// them: "Loading... 37% (380 of 1024 MB), 12,741,763 records".
QString LoadProgressText(std::uint64_t BytesRead, std::uint64_t FileSize, std::size_t Records);

// "Loading FILE..."
QString LoadingStatusText(const QString& FileName);
// "Load of FILE cancelled; LOADED is still loaded", or "...; no file is loaded".
QString LoadCancelledText(const QString& FileName, const QString& LoadedFile);

} // namespace vok
