// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Several logs read as one: the files and folders named where one file is taken, each folder
// walked for its logs, every file once, each with the machine that wrote it and its place in
// that machine's rotation.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vok {

struct TLogSetOptions {
    std::vector<std::string> Paths;         // files and folders, as given
    std::vector<std::string> Globs;         // names a folder's logs match; empty: DefaultLogGlobs
    std::optional<std::string> MachineFrom; // a pattern with one group, applied to each path
};

// The names a folder's files must match to be read as logs, unless others are given: ERRORS
// logs, *.log and *.txt, each also rotated (".1", ".2" ...) and compressed (".gz").
const std::vector<std::string>& DefaultLogGlobs();

struct TSetFile {
    std::string Path;               // as opened and named in messages
    std::string Machine;            // who wrote it
    std::uint32_t MachineIndex = 0; // in TLogSet::Machines
    std::string Base;               // the name without rotation suffixes (".1", ".2.gz")
    std::uint32_t Rotation = 0;     // 0 for the live file, higher for older ones
    bool Given = false;             // named by itself, not found in a folder
};

// The set's order of files: machine by machine (by name), each machine's files oldest first.
bool SetFileBefore(const TSetFile& A, const TSetFile& B) noexcept;

struct TLogSet {
    // Machine by machine (by name), each machine's files oldest first: a base name's highest
    // rotation first, the live file last. This is the order of records that tie in time.
    std::vector<TSetFile> Files;
    std::vector<std::string> Machines; // sorted
    // What was left out and why: a file named twice or a copy of another (read once), a report
    // that vok wrote. One line each, for standard error.
    std::vector<std::string> Notes;
    // The files of the first kind, as Files names its own: what following the set leaves out
    // too, where a file that came after the set was made is a new one.
    std::vector<std::string> ReadOnce;
    // Every path given was one file: the set is that file as the single-file commands read it.
    bool SingleFile() const noexcept { return Files.size() == 1 && !Walked; }
    bool Walked = false; // a folder was given
};

// Builds the set; the message that says why it cannot be (a path that does not exist, a folder
// without a log, a machine pattern that does not match a path), or nullopt.
std::optional<std::string> BuildLogSet(const TLogSetOptions& Options, TLogSet& Set);

// The files the set's paths name now, as BuildLogSet finds them but neither comparing nor
// opening them (MachineIndex is not set): what a followed set holds at each look, its folders
// gaining and losing files. A file named by itself is listed whether it exists or not; a folder
// that cannot be read, or a file in which --machine-from finds no machine, gives no file. Notes
// gets the files left out, with why.
std::vector<TSetFile> ScanLogSet(const TLogSetOptions& Options, std::vector<std::string>& Notes);

// Whether Name (a file's own name) matches Glob: '*' any run of characters, '?' one, "[...]" one
// of a class ("[0-9]", "[!a]"); letters in their own case.
bool GlobMatches(std::string_view Glob, std::string_view Name) noexcept;

// The base name and rotation of a file name: "ERRORS.log.2.gz" is "ERRORS.log" of rotation 2.
struct TRotatedName {
    std::string Base;
    std::uint32_t Rotation = 0;
};
TRotatedName RotatedNameOf(std::string_view Name);

// The machine of files that lie side by side: the base name without a .log or .txt extension.
std::string MachineOfName(std::string_view Name);

// True when Head, a file's first bytes, begin a report that vok wrote: its title line, then its
// "File: " line. No ERRORS line can start so: its first column ends at a tab.
bool IsVokReportStart(std::string_view Head) noexcept;

// Paths as the program holds them (UTF-8 text, as the command line and the window give them) and
// as the file system library takes them, on Windows too.
std::filesystem::path PathOfText(std::string_view Utf8);
std::string TextOfPath(const std::filesystem::path& Path);

// The paths a set was given as, as a report names them: joined by ", ".
std::string SetPathsLabel(const std::vector<std::string>& Paths);
// The file of the set that Path names, if any: a report must not overwrite a log.
std::optional<std::string> SetFileAt(const TLogSet& Set, const std::string& Path);

// Checks a --machine-from pattern: the reason it cannot be used, or nullopt.
std::optional<std::string> MachinePatternFault(const std::string& Pattern);

} // namespace vok
