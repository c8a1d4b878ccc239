// SPDX-License-Identifier: GPL-3.0-or-later
#include "set_records.h"

#include "log/file_stream.h"
#include "log/loader.h"

#include <algorithm>

namespace vok {

namespace {

struct TKeptLine {
    std::int32_t Day = 0;
    std::uint32_t File = 0;
    std::size_t TimeAt = 0, TimeSize = 0; // in the file's bytes
    std::size_t LineAt = 0, LineSize = 0;
};

// The lines of one part, as they come.
struct TPart {
    std::vector<TKeptLine> Lines;
    std::string Bytes;

    bool Record(std::string_view Line, const TErrorRec& Rec) {
        const std::size_t At = Bytes.size();
        Bytes.append(Line);
        Lines.push_back({Rec.DayNumber, 0,
                         At + static_cast<std::size_t>(Rec.TimeText.data() - Line.data()),
                         Rec.TimeText.size(), At, Line.size()});
        return true;
    }
};

struct TFileLines {
    std::string Bytes;
    std::vector<TKeptLine> Lines;
};

} // namespace

std::optional<std::string> LoadLogSet(const TLogSet& Set, const TSetReadOptions& Options,
                                      TLoadedSet& Loaded, const TSetFileLoaded& FileLoaded) {
    Loaded.Errors.clear();
    Loaded.FileOf.clear();
    std::vector<TFileLines> Files(Set.Files.size());
    const auto Begin = [](TPart& Part) {
        Part.Lines.clear();
        Part.Bytes.clear();
    };
    const auto Commit = [&](const TPart& Part, std::size_t File) {
        TFileLines& Mine = Files[File];
        const std::size_t Base = Mine.Bytes.size();
        Mine.Bytes += Part.Bytes;
        for (TKeptLine Line : Part.Lines) {
            Line.File = static_cast<std::uint32_t>(File);
            Line.TimeAt += Base;
            Line.LineAt += Base;
            Mine.Lines.push_back(Line);
        }
    };
    const auto FileDone = [&](std::size_t File, bool Read) {
        if (!Read)
            Files[File] = TFileLines{};
        if (FileLoaded)
            FileLoaded(File, Files[File].Lines.size());
    };
    if (std::optional<std::string> Failure =
            StreamLogSet<TPart>(Set, Options, Begin, Commit, FileDone, Loaded.Skipped))
        return Failure;

    std::vector<TKeptLine> All;
    for (TFileLines& File : Files)
        All.insert(All.end(), File.Lines.begin(), File.Lines.end());
    // Stable: lines of one time keep their file's order, files stand in the set's order.
    std::stable_sort(All.begin(), All.end(), [&](const TKeptLine& A, const TKeptLine& B) {
        if (A.Day != B.Day)
            return A.Day < B.Day;
        const std::string_view TimeA(Files[A.File].Bytes.data() + A.TimeAt, A.TimeSize);
        const std::string_view TimeB(Files[B.File].Bytes.data() + B.TimeAt, B.TimeSize);
        if (TimeA != TimeB)
            return TimeA < TimeB;
        return A.File < B.File;
    });
    std::string Bytes;
    std::size_t Size = 0;
    for (const TKeptLine& Line : All)
        Size += Line.LineSize + 1;
    Bytes.reserve(Size);
    Loaded.FileOf.reserve(All.size());
    for (const TKeptLine& Line : All) {
        Bytes.append(Files[Line.File].Bytes, Line.LineAt, Line.LineSize);
        Bytes += '\n';
        Loaded.FileOf.push_back(Line.File);
    }
    Files.clear();
    All.clear();
    std::string ErrMsg;
    if (!Bytes.empty() && !LoadErrorsBytes(Bytes, "the set's records", Loaded.Errors, ErrMsg))
        return ErrMsg;
    return std::nullopt;
}

std::vector<std::set<std::uint32_t>> MachinesOfGroups(const TErrorList& Errors,
                                                      std::span<const std::uint32_t> FileOf,
                                                      const TLogSet& Set, const TDateRange& Range) {
    std::vector<std::set<std::uint32_t>> Machines(Errors.GroupCount());
    for (std::size_t I = 0; I < Errors.size() && I < FileOf.size(); ++I) {
        const std::int32_t Day = Errors.DayNumberAt(I);
        if (Day < Range.FromDay || Day > Range.ToDay)
            continue;
        Machines[Errors.GroupAt(I)].insert(Set.Files[FileOf[I]].MachineIndex);
    }
    return Machines;
}

} // namespace vok
