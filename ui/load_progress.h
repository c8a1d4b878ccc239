#pragma once
// The status text while a big log loads.

#include <QString>

#include <cstdint>

namespace vok {

// "Loading... 37% (380 of 1024 MB)"; a file under 10 MB is counted in KB.
QString LoadProgressText(std::uint64_t BytesRead, std::uint64_t FileSize);

} // namespace vok
