// SPDX-License-Identifier: GPL-3.0-or-later
#include "set_names.h"

#include "opened_paths.h"

#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

namespace vok {

namespace {

// The folder that holds everything Paths name (a folder given holds itself), shown with the
// system's separators; empty when they share none.
std::filesystem::path CommonFolderOf(const std::vector<std::string>& Paths) {
    // Unset until the first path is taken, which keeps "no path yet" apart from "nothing shared",
    // an empty path. An empty Paths gives an empty folder too.
    std::optional<std::filesystem::path> Common;
    for (const std::string& Text : Paths) {
        std::error_code Error;
        std::filesystem::path Path = std::filesystem::absolute(PathOfText(Text), Error);
        // When the path can't be made absolute, it is used as it was given.
        if (Error)
            Path = PathOfText(Text);
        Path = Path.lexically_normal();
        // "Logs/" names the folder Logs; a file stands in its folder.
        if (!Path.has_filename())
            Path = Path.parent_path();
        if (!IsFolder(Text))
            Path = Path.parent_path();
        if (!Common) {
            Common = Path;
            continue;
        }
        // Keeps the leading components that both paths have. D:\Logs\Line3 and D:\Logs\Line31
        // share D:\Logs, since whole components are compared, not letters. Once this is empty it
        // stays so, whatever paths follow.
        std::filesystem::path Shared;
        auto Mine = Common->begin();
        for (auto Theirs = Path.begin();
             Mine != Common->end() && Theirs != Path.end() && *Mine == *Theirs; ++Mine, ++Theirs)
            Shared /= *Theirs;
        Common = Shared;
    }
    return Common ? Common->make_preferred() : std::filesystem::path();
}

} // namespace

std::string SetNameText(const std::vector<std::string>& Paths, const TLogSet& Set) {
    std::string Text =
        std::to_string(Set.Files.size()) + (Set.Files.size() == 1 ? " file" : " files");
    const std::filesystem::path Folder = CommonFolderOf(Paths);
    // Without a shared folder the name is the count alone, such as "2 files".
    if (!Folder.empty())
        Text += " in " + TextOfPath(Folder);
    return Text;
}

namespace {

// Folder must be absolute and normalized, as CommonFolderOf returns it, because the comparison is
// purely lexical. A file that isn't below it keeps the path it was given.
std::string FileTextBelow(const std::filesystem::path& Folder, const std::string& Text) {
    std::filesystem::path Path = PathOfText(Text);
    std::error_code Error;
    const std::filesystem::path Absolute = std::filesystem::absolute(Path, Error);
    if (!Error && !Folder.empty()) {
        const std::filesystem::path Below = Absolute.lexically_normal().lexically_relative(Folder);
        // The relative path is empty when the two have different roots, and starts with ".." when
        // the file lies outside Folder.
        if (!Below.empty() && *Below.begin() != "..")
            Path = Below;
    }
    return TextOfPath(Path.make_preferred());
}

} // namespace

// FileTexts and MachineTexts run parallel to Set.Files, so one number from FileOf finds a record's
// file and its machine. Their order must not change while FileOf is in use.
TRecordOrigins OriginsOf(const std::vector<std::string>& Paths, const TLogSet& Set,
                         std::vector<std::uint32_t> FileOf) {
    TRecordOrigins Origins;
    Origins.FileOf = std::move(FileOf);
    const std::filesystem::path Folder = CommonFolderOf(Paths);
    for (const TSetFile& File : Set.Files) {
        Origins.FileTexts.push_back(FileTextBelow(Folder, File.Path));
        Origins.MachineTexts.push_back(File.Machine);
    }
    return Origins;
}

// Goes by the same common folder as OriginsOf, so a file added or renamed later is named in the
// same style. The folder is worked out anew on each call.
std::string OriginFileText(const std::vector<std::string>& Paths, const std::string& Path) {
    return FileTextBelow(CommonFolderOf(Paths), Path);
}

} // namespace vok
