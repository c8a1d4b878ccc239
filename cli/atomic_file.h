#pragma once
// Writing a file so that it is either wholly replaced or left as it was.

#include <optional>
#include <string>
#include <string_view>

namespace vok::cli {

// Writes Bytes to a new temporary file in Path's folder, flushes it to the disk and renames it
// over Path, so that a reader never sees a half-written file and an earlier file survives any
// failure. An existing file's permissions carry over. On failure the temporary file is removed
// and the result is a message naming Path with the system's reason; nullopt on success.
std::optional<std::string> WriteFileAtomically(const std::string& Path, std::string_view Bytes);

} // namespace vok::cli
