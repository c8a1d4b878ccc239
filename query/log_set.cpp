// SPDX-License-Identifier: GPL-3.0-or-later
#include "log_set.h"

#include "report.h"

#include "log/load_messages.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <system_error>

namespace vok {

namespace fs = std::filesystem;

namespace {

// Bytes read at a time when two files of one size are compared: a few first, as two logs of one
// size mostly differ within their first lines, which spares reading far into each.
constexpr std::size_t FirstCompareBytes = std::size_t{4} << 10;
constexpr std::size_t CompareBytes = std::size_t{64} << 10;

// Only Text is folded to lower case, and only its ASCII letters, so End must be passed in lower
// case: ".gz" matches "A.GZ", but ".GZ" would match nothing.
bool EndsWithNoCase(std::string_view Text, std::string_view End) noexcept {
    if (Text.size() < End.size())
        return false;
    for (std::size_t I = 0; I < End.size(); ++I) {
        char C = Text[Text.size() - End.size() + I];
        if (C >= 'A' && C <= 'Z')
            C = static_cast<char>(C - 'A' + 'a');
        if (C != End[I])
            return false;
    }
    return true;
}

// True when any part of the path starts with a dot, so a plain file inside a hidden folder counts
// as hidden too. "." and ".." are steps in a path, not hidden names.
bool IsHidden(const fs::path& Relative) {
    for (const fs::path& Part : Relative) {
        const std::string Name = TextOfPath(Part);
        if (!Name.empty() && Name.front() == '.' && Name != "." && Name != "..")
            return true;
    }
    return false;
}

// The path as UTF-8 with forward slashes on every platform, so that machine names taken from
// folders and --machine-from patterns read the same on Windows.
std::string GenericText(const fs::path& Path) {
    const std::u8string Text = Path.generic_u8string();
    return std::string(Text.begin(), Text.end());
}

bool ReadHead(const fs::path& Path, std::string& Head) {
    std::ifstream In(Path, std::ios::binary);
    if (!In)
        return false;
    Head.assign(64, '\0');
    In.read(Head.data(), static_cast<std::streamsize>(Head.size()));
    // A file shorter than 64 bytes gives a shorter head, an empty one an empty head, and both
    // count as read; false means only that the file could not be opened.
    Head.resize(static_cast<std::size_t>(In.gcount()));
    return true;
}

// Reads both files in step and stops at the first difference. A file that cannot be opened is the
// same as nothing, so it is never dropped as a copy.
bool SameBytes(const fs::path& A, const fs::path& B) {
    std::ifstream InA(A, std::ios::binary);
    std::ifstream InB(B, std::ios::binary);
    if (!InA || !InB)
        return false;
    std::vector<char> BytesA(FirstCompareBytes);
    std::vector<char> BytesB(FirstCompareBytes);
    for (;;) {
        InA.read(BytesA.data(), static_cast<std::streamsize>(BytesA.size()));
        InB.read(BytesB.data(), static_cast<std::streamsize>(BytesB.size()));
        const std::streamsize GotA = InA.gcount();
        if (GotA != InB.gcount())
            return false;
        // Both counts are equal here, so zero means both files ended together. The last, shorter
        // block is compared first; the read after it finds the stream at its end and gives zero.
        if (GotA == 0)
            return true;
        if (!std::equal(BytesA.begin(), BytesA.begin() + GotA, BytesB.begin()))
            return false;
        // The first block was alike, so the rest is worth larger reads. Both buffers grow
        // together, as the comparison of counts above needs equal requests.
        if (BytesA.size() < CompareBytes) {
            BytesA.resize(CompareBytes);
            BytesB.resize(CompareBytes);
        }
    }
}

struct TCandidate {
    fs::path Path;
    std::string Shown; // as named in messages
    std::string Machine;
    TRotatedName Name;
    // Stays 0 until BuildLogSet asks the file system; a scan never fills it.
    std::uintmax_t Size = 0;
    bool Given = false; // named by itself, not found in a folder
};

// The machine of a file found under a folder: the folders between, or its name when it lies
// in the folder itself.
std::string MachineUnder(const fs::path& Relative) {
    // For a walked folder, "web1/app/ERRORS.log" gives "web1/app", while "web1.log.2.gz" directly
    // in it gives "web1".
    const fs::path Parent = Relative.parent_path();
    if (Parent.empty())
        return MachineOfName(TextOfPath(Relative.filename()));
    return GenericText(Parent);
}

bool MatchesAny(const std::vector<std::string>& Globs, std::string_view Name) {
    return std::any_of(Globs.begin(), Globs.end(),
                       [Name](const std::string& Glob) { return GlobMatches(Glob, Name); });
}

} // namespace

// Going through u8string makes the path library read the bytes as UTF-8; a plain narrow string
// would be read in the system's code page on Windows.
fs::path PathOfText(std::string_view Utf8) {
    return fs::path(std::u8string(Utf8.begin(), Utf8.end()));
}

std::string TextOfPath(const fs::path& Path) {
    const std::u8string Text = Path.u8string();
    return std::string(Text.begin(), Text.end());
}

const std::vector<std::string>& DefaultLogGlobs() {
    static const std::vector<std::string> Globs = {
        "*.log", "*.log.gz", "*.log.[0-9]*", "*.txt", "*.txt.gz", "*.txt.[0-9]*", "ERRORS*",
    };
    return Globs;
}

// Matches from left to right, remembering only the last '*'. On a mismatch that star takes one
// more character and matching resumes behind it. With "*.log" and "a.log.log", the first ".log"
// uses up the glob too early, so the star grows until it covers "a.log" and the second ".log" ends
// both.
bool GlobMatches(std::string_view Glob, std::string_view Name) noexcept {
    std::size_t G = 0;
    std::size_t N = 0;
    std::size_t StarG = std::string_view::npos;
    std::size_t StarN = 0;
    while (N < Name.size()) {
        if (G < Glob.size() && Glob[G] == '*') {
            // The star first stands for nothing: the glob moves on while the name stays, and StarN
            // marks where the star's run ends so far.
            StarG = G++;
            StarN = N;
            continue;
        }
        if (G < Glob.size() && Glob[G] == '[') {
            std::size_t End = G + 1;
            const bool Negated = End < Glob.size() && (Glob[End] == '!' || Glob[End] == '^');
            if (Negated)
                ++End;
            std::size_t First = End;
            // A ']' right after the opening, or after the negation, is a member of the class and
            // not its end, so "[]a]" matches ']' or 'a'.
            if (End < Glob.size() && Glob[End] == ']')
                ++End;
            while (End < Glob.size() && Glob[End] != ']')
                ++End;
            if (End < Glob.size()) {
                bool In = false;
                for (std::size_t K = First; K < End; ++K) {
                    // A '-' makes a range only with a member on both sides within the brackets; in
                    // "[a-]" it is an ordinary member.
                    if (K + 2 < End && Glob[K + 1] == '-') {
                        In = In || (Name[N] >= Glob[K] && Name[N] <= Glob[K + 2]);
                        K += 2;
                    } else {
                        In = In || Name[N] == Glob[K];
                    }
                }
                // A character the class refuses does not fail the match at once: control falls to
                // the star's retry below.
                if (In != Negated) {
                    G = End + 1;
                    ++N;
                    continue;
                }
            } else if (Name[N] == '[') { // no closing bracket: a bracket to match
                ++G;
                ++N;
                continue;
            }
        } else if (G < Glob.size() && (Glob[G] == '?' || Glob[G] == Name[N])) {
            ++G;
            ++N;
            continue;
        }
        // Without an earlier star nothing can be matched differently, so the mismatch is final.
        if (StarG == std::string_view::npos)
            return false;
        G = StarG + 1;
        N = ++StarN;
    }
    // The name is used up; stars left in the glob can stand for nothing, anything else left over
    // means no match.
    while (G < Glob.size() && Glob[G] == '*')
        ++G;
    return G == Glob.size();
}

// Takes off ".gz" first, then one numeric suffix: "ERRORS.log.2.gz" becomes "ERRORS.log.2", then
// base "ERRORS.log" with rotation 2. A name without such a suffix keeps rotation 0, the live
// file's.
TRotatedName RotatedNameOf(std::string_view Name) {
    if (EndsWithNoCase(Name, ".gz"))
        Name.remove_suffix(3);
    TRotatedName Result;
    const std::size_t Dot = Name.rfind('.');
    // The suffix must have one to nine digits after a dot that is not the first character. At
    // least one, as stoul throws on empty text; at most nine, as 999999999 still fits 32 bits. A
    // longer number stays part of the base name.
    if (Dot != std::string_view::npos && Dot > 0 && Dot + 1 < Name.size() &&
        Name.size() - Dot <= 10 &&
        std::all_of(Name.begin() + static_cast<std::ptrdiff_t>(Dot) + 1, Name.end(),
                    [](char C) { return C >= '0' && C <= '9'; })) {
        Result.Rotation = static_cast<std::uint32_t>(std::stoul(std::string(Name.substr(Dot + 1))));
        Name = Name.substr(0, Dot);
    }
    Result.Base = std::string(Name);
    return Result;
}

std::string MachineOfName(std::string_view Name) {
    std::string Base = RotatedNameOf(Name).Base;
    for (const std::string_view Extension : {".log", ".txt"}) {
        // The name must be longer than the extension, so a file called just ".log" keeps its name
        // instead of giving an empty machine. One extension at most is removed: "a.txt.log" gives
        // "a.txt".
        if (Base.size() > Extension.size() && EndsWithNoCase(Base, Extension)) {
            Base.resize(Base.size() - Extension.size());
            break;
        }
    }
    return Base;
}

bool IsVokReportStart(std::string_view Head) noexcept {
    const std::string_view Title = ReportTitle;
    // The length is checked first because substr throws when its start lies past the end, which
    // would end the program in a noexcept function. The 8 is the length of the line end and "File:
    // " together.
    return Head.size() >= Title.size() + 8 && Head.substr(0, Title.size()) == Title &&
           Head.substr(Title.size(), 8) == "\r\nFile: ";
}

std::optional<std::string> MachinePatternFault(const std::string& Pattern) {
    try {
        const std::regex Compiled(Pattern);
        // Only capturing groups are counted, so "(?:a|b)" may be used freely beside the one group
        // that gives the machine.
        if (Compiled.mark_count() != 1)
            return "--machine-from takes a pattern with exactly one group in parentheses, not \"" +
                   Pattern + "\"";
    } catch (const std::regex_error& Error) {
        return "--machine-from: \"" + Pattern + "\" is not a valid pattern (" + Error.what() + ")";
    }
    return std::nullopt;
}

namespace {

// The files the paths name, with their machines. Tolerant: what a followed set's folders hold
// now, a path or folder that cannot be read, or a file without a machine, giving no file rather
// than a failure.
std::optional<std::string> FindCandidates(const TLogSetOptions& Options, bool Tolerant,
                                          std::vector<TCandidate>& Found, TLogSet& Set) {
    const std::vector<std::string>& Globs =
        Options.Globs.empty() ? DefaultLogGlobs() : Options.Globs;
    for (const std::string& Given : Options.Paths) {
        const fs::path Root = PathOfText(Given);
        std::error_code Error;
        const fs::file_status Status = fs::status(Root, Error);
        // When tolerant, a path that is not there goes on to the branch for single files, since it
        // is no folder.
        if (!Tolerant && (Error || !fs::exists(Status)))
            return UnableToOpenMessage(Given);
        if (!fs::is_directory(Status)) {
            // A file named by itself is the set's under its name, there or not.
            const std::string Name = TextOfPath(Root.filename());
            TCandidate File{Root, Given, MachineOfName(Name), RotatedNameOf(Name), 0, true};
            Found.push_back(std::move(File));
            continue;
        }
        Set.Walked = true;
        // Counts this folder's files only, which are the last ones in Found; the sort below relies
        // on that to leave files from earlier paths in place.
        std::size_t InFolder = 0;
        fs::recursive_directory_iterator It(Root, fs::directory_options::skip_permission_denied,
                                            Error);
        if (Error) {
            if (Tolerant)
                continue;
            return "Unable to read folder \"" + Given + "\": " + Error.message();
        }
        for (; It != fs::recursive_directory_iterator(); It.increment(Error)) {
            if (Error) {
                if (Tolerant)
                    break;
                return "Unable to read folder \"" + Given + "\": " + Error.message();
            }
            // Hidden is judged below the given folder only, so a folder whose own name starts with
            // a dot is still walked when asked for.
            const fs::path Relative = It->path().lexically_relative(Root);
            if (IsHidden(Relative)) {
                // Everything below a hidden folder would be refused anyway, its path holding the
                // dotted part; this spares the walk through it.
                if (It->is_directory(Error))
                    It.disable_recursion_pending();
                continue;
            }
            if (!It->is_regular_file(Error))
                continue;
            const std::string Name = TextOfPath(It->path().filename());
            if (!MatchesAny(Globs, Name))
                continue;
            std::string Head;
            // A file whose head cannot be read stays a candidate. Reports are looked for only
            // among walked files: one named by itself is taken as given.
            if (ReadHead(It->path(), Head) && IsVokReportStart(Head)) {
                Set.Notes.push_back("Not read: " + TextOfPath(It->path()) +
                                    " is a report that vok wrote");
                continue;
            }
            Found.push_back(TCandidate{It->path(), TextOfPath(It->path()), MachineUnder(Relative),
                                       RotatedNameOf(Name), 0, false});
            ++InFolder;
        }
        // Reports left out do not count, so a folder holding nothing else fails as one without
        // logs.
        if (InFolder == 0 && !Tolerant)
            return "No log found in folder \"" + Given + "\"";
        // A folder lists its files in no fixed order: the first of two copies is the one kept.
        std::sort(Found.end() - static_cast<std::ptrdiff_t>(InFolder), Found.end(),
                  [](const TCandidate& A, const TCandidate& B) { return A.Path < B.Path; });
    }

    if (Options.MachineFrom) {
        // Compiled without a catch, so the pattern must have passed MachinePatternFault before;
        // Match[1] below relies on its single group too.
        const std::regex Pattern(*Options.MachineFrom);
        for (auto It = Found.begin(); It != Found.end();) {
            // Kept in a variable because the match holds iterators into this string. The pattern
            // may match anywhere in it: "logs/([^/]+)/" finds "web1" in "logs/web1/ERRORS.log".
            const std::string Path = GenericText(It->Path);
            std::smatch Match;
            // A pattern can match while its group took no part or matched nothing; neither names a
            // machine.
            if (!std::regex_search(Path, Match, Pattern) || !Match[1].matched ||
                Match[1].length() == 0) {
                if (!Tolerant)
                    return "--machine-from \"" + *Options.MachineFrom + "\" finds no machine in " +
                           It->Shown;
                Set.Notes.push_back("--machine-from \"" + *Options.MachineFrom +
                                    "\" finds no machine in " + It->Shown);
                It = Found.erase(It);
                continue;
            }
            It->Machine = Match[1].str();
            ++It;
        }
    }
    return std::nullopt;
}

// Empties the candidate it is given. MachineIndex stays 0, as it has a meaning only once
// BuildLogSet has sorted the files.
TSetFile SetFileOf(TCandidate&& File) {
    TSetFile Entry;
    Entry.Path = std::move(File.Shown);
    Entry.Machine = std::move(File.Machine);
    Entry.Base = std::move(File.Name.Base);
    Entry.Rotation = File.Name.Rotation;
    Entry.Given = File.Given;
    return Entry;
}

} // namespace

std::vector<TSetFile> ScanLogSet(const TLogSetOptions& Options, std::vector<std::string>& Notes) {
    std::vector<TCandidate> Found;
    TLogSet Set;
    // The result can be ignored: each return of a message is ruled out when tolerant. Files named
    // twice are still listed twice here.
    FindCandidates(Options, true, Found, Set);
    Notes = std::move(Set.Notes);
    std::vector<TSetFile> Files;
    Files.reserve(Found.size());
    for (TCandidate& File : Found)
        Files.push_back(SetFileOf(std::move(File)));
    return Files;
}

bool SetFileBefore(const TSetFile& A, const TSetFile& B) noexcept {
    if (A.Machine != B.Machine)
        return A.Machine < B.Machine;
    if (A.Base != B.Base)
        return A.Base < B.Base;
    // Reversed on purpose: a higher rotation is older and goes first, so ERRORS.log.2 comes before
    // ERRORS.log.1, and the live file, rotation 0, last. The path then settles what still ties.
    if (A.Rotation != B.Rotation)
        return A.Rotation > B.Rotation;
    return A.Path < B.Path;
}

std::optional<std::string> BuildLogSet(const TLogSetOptions& Options, TLogSet& Set) {
    // Nothing of an earlier set survives. On failure Files stays empty, though Notes and Walked
    // may already be filled.
    Set = TLogSet{};
    std::vector<TCandidate> Found;
    if (std::optional<std::string> Failure = FindCandidates(Options, false, Found, Set))
        return Failure;

    // Every file once: the same file under two names (a link, a second path to it), or a copy
    // byte for byte.
    std::vector<TCandidate> Kept;
    // Size to index in Kept, so a file is compared only with kept ones of its own size. Indexes
    // stay valid when Kept grows, pointers would not.
    std::multimap<std::uintmax_t, std::size_t> BySize;
    for (TCandidate& File : Found) {
        std::error_code Error;
        File.Size = fs::file_size(File.Path, Error);
        if (Error)
            return "Unable to open file: " + File.Shown;
        const char* Why = nullptr;
        std::size_t Same = 0;
        const auto [First, Last] = BySize.equal_range(File.Size);
        // Stops at the first match, which leaves Same at the file matched; without one, Same is
        // not used.
        for (auto It = First; It != Last && !Why; ++It) {
            const TCandidate& Earlier = Kept[It->second];
            if (fs::equivalent(Earlier.Path, File.Path, Error))
                Why = "is the same file as";
            // Empty files are alike without being copies: two machines' fresh logs.
            else if (File.Size > 0 && SameBytes(Earlier.Path, File.Path))
                Why = "is a copy of";
            Same = It->second;
        }
        if (Why) {
            Set.Notes.push_back("Read once: " + File.Shown + " " + Why + " " + Kept[Same].Shown);
            Set.ReadOnce.push_back(File.Shown);
            continue;
        }
        // Must come before the push_back: Kept.size() is then the index the file is about to get.
        BySize.emplace(File.Size, Kept.size());
        Kept.push_back(std::move(File));
    }

    std::vector<TSetFile> Files;
    Files.reserve(Kept.size());
    for (TCandidate& File : Kept)
        Files.push_back(SetFileOf(std::move(File)));
    std::sort(Files.begin(), Files.end(), SetFileBefore);
    // Needs the sort above, which puts a machine's files side by side, so comparing with the last
    // name is enough. Files of web1, web1, web2 give two machines and the indexes 0, 0, 1.
    for (TSetFile& Entry : Files) {
        if (Set.Machines.empty() || Set.Machines.back() != Entry.Machine)
            Set.Machines.push_back(Entry.Machine);
        Entry.MachineIndex = static_cast<std::uint32_t>(Set.Machines.size() - 1);
    }
    Set.Files = std::move(Files);
    return std::nullopt;
}

std::string SetPathsLabel(const std::vector<std::string>& Paths) {
    std::string Label;
    for (const std::string& Path : Paths) {
        if (!Label.empty())
            Label += ", ";
        Label += Path;
    }
    return Label;
}

// Compares the files themselves, not their spelling, so a link or another path to a log is found
// too; the answer is the path as the set names it. A target that does not exist yet cannot be one
// of the logs.
std::optional<std::string> SetFileAt(const TLogSet& Set, const std::string& Path) {
    std::error_code Error;
    const std::filesystem::path Target = PathOfText(Path);
    if (!std::filesystem::exists(Target, Error))
        return std::nullopt;
    for (const TSetFile& File : Set.Files) {
        if (std::filesystem::equivalent(Target, PathOfText(File.Path), Error))
            return File.Path;
    }
    return std::nullopt;
}

} // namespace vok
