// SPDX-License-Identifier: GPL-3.0-or-later
#include "opened_paths.h"

#include "query/log_set.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace vok {

// Tells whether names stand for existing files or folders, and picks from the arguments what to
// open. The file system is asked through error_code overloads, so a failed lookup answers false
// instead of throwing.
bool IsExistingFile(const std::string& FileName) {
    if (FileName.empty())
        return false;
#ifdef _WIN32
    const std::filesystem::path Path(std::u8string(FileName.begin(), FileName.end()));
#else
    // The bytes as given: a name that is not valid UTF-8 still opens.
    const std::filesystem::path Path(FileName);
#endif
    std::error_code Error;
    return std::filesystem::is_regular_file(Path, Error);
}

bool IsFolder(const std::string& Name) {
    std::error_code Error;
    return !Name.empty() && std::filesystem::is_directory(PathOfText(Name), Error);
}

std::vector<std::string> StartPaths(const std::vector<std::string>& Arguments) {
    if (Arguments.empty())
        return {};
    const auto Exists = [](const std::string& Name) {
        return IsExistingFile(Name) || IsFolder(Name);
    };
    // Given a folder and then a missing name, all_of fails and the test below returns the folder
    // alone.
    if (Arguments.size() > 1 && std::all_of(Arguments.begin(), Arguments.end(), Exists))
        return Arguments;
    if (Exists(Arguments.front()))
        return {Arguments.front()};
    return {};
}

} // namespace vok
