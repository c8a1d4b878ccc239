// SPDX-License-Identifier: GPL-3.0-or-later
#include "set_records.h"

#include "log/file_stream.h"
#include "log/loader.h"
#include "log/pass_stop.h"

#include <algorithm>
#include <unordered_map>

namespace vok {

namespace {

// Merges the records of a set's files into one list in time order, and counts such a list per code
// and machine. Loading copies each line out of its part, gathers the lines per file, and sorts
// small entries that point at the lines, not the lines themselves. The sorted lines are then
// written out as one text and parsed again as a single file. FileOf is filled in the same order,
// and the counting uses it to find each record's machine.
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

    // Keeps offsets, not views, because Bytes may move as it grows. TimeText must lie inside Line
    // for the subtraction to hold: with 100 bytes already kept and the time 11 bytes into the
    // line, LineAt is 100 and TimeAt 111. File stays 0 until the part is committed.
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
    Loaded.Ends.clear();
    std::vector<std::shared_ptr<detail::TInputFile>> LiveFiles;
    // A copy, so that LiveFiles can point at the local vector without changing the caller's
    // options.
    TSetReadOptions Reading = Options;
    if (Options.Live) {
        LiveFiles.resize(Set.Files.size());
        Loaded.Ends.resize(Set.Files.size());
        Reading.LiveFiles = &LiveFiles;
    }
    std::vector<TFileLines> Files(Set.Files.size());
    const auto Begin = [](TPart& Part) {
        Part.Lines.clear();
        Part.Bytes.clear();
    };
    const auto Commit = [&](const TPart& Part, std::size_t File) {
        TFileLines& Mine = Files[File];
        // Taken before the append: if the file already holds 500 bytes, a line at 100 in the part
        // moves to 600.
        const std::size_t Base = Mine.Bytes.size();
        Mine.Bytes += Part.Bytes;
        for (TKeptLine Line : Part.Lines) {
            Line.File = static_cast<std::uint32_t>(File);
            Line.TimeAt += Base;
            Line.LineAt += Base;
            Mine.Lines.push_back(Line);
        }
    };
    const auto FileDone = [&](std::size_t File, bool Read, const detail::TFileOutcome& Outcome) {
        // Parts may have been committed before the file proved bad, so its lines are dropped here
        // and FileLoaded below reports 0 records.
        if (!Read)
            Files[File] = TFileLines{};
        else if (Options.Live && LiveFiles[File])
            Loaded.Ends[File] =
                FollowPositionAfterReading(LiveFiles[File], Outcome.Lines, Outcome.CtrlZ);
        if (Options.Live)
            LiveFiles[File].reset();
        if (FileLoaded)
            FileLoaded(File, Files[File].Lines.size());
    };
    if (std::optional<std::string> Failure =
            StreamLogSet<TPart>(Set, Reading, Begin, Commit, FileDone, Loaded.Skipped)) {
        Loaded.Ends.clear();
        return Failure;
    }

    std::vector<TKeptLine> All;
    for (TFileLines& File : Files)
        All.insert(All.end(), File.Lines.begin(), File.Lines.end());
    // Stable: lines of one time keep their file's order, files stand in the set's order.
    std::stable_sort(All.begin(), All.end(), [&](const TKeptLine& A, const TKeptLine& B) {
        // Days compare as numbers, but times compare as text, byte by byte: "09:59" comes before
        // "10:00", yet "9:59" would come after it. The views read from Files, which must stay
        // unchanged until the lines are copied out.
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
    // One byte more per line for its newline: lines of 40 and 60 bytes need 102.
    for (const TKeptLine& Line : All)
        Size += Line.LineSize + 1;
    Bytes.reserve(Size);
    Loaded.FileOf.reserve(All.size());
    for (const TKeptLine& Line : All) {
        Bytes.append(Files[Line.File].Bytes, Line.LineAt, Line.LineSize);
        Bytes += '\n';
        Loaded.FileOf.push_back(Line.File);
    }
    // The per-file copies are released before parsing, which needs only the merged text.
    Files.clear();
    All.clear();
    std::string ErrMsg;
    // With no lines the loader is not called: the list stays empty, as cleared at the start, and
    // the load succeeds.
    const bool Parsed =
        Bytes.empty() ||
        (Options.Live ? LoadErrorsBytesWithRoom(Bytes, "the set's records", Loaded.Errors, ErrMsg)
                      : LoadErrorsBytes(Bytes, "the set's records", Loaded.Errors, ErrMsg));
    if (!Parsed) {
        Loaded.Ends.clear();
        return ErrMsg;
    }
    return std::nullopt;
}

// One pass fills a flat list of entries, which are then dealt out to their groups and ranked. A
// group with no record in Range keeps an empty row, so the result can be indexed by group number.
std::vector<std::vector<TMachineCount>>
MachineCountsOfGroups(const TErrorList& Errors, std::span<const std::uint32_t> FileOf,
                      const TLogSet& Set, const TDateRange& Range, const std::atomic<bool>* Stop) {
    // One entry per code and machine met, found again by both numbers: the machines of a big
    // fleet times its codes would not fit a table of every pair.
    struct TEntry {
        std::uint32_t Group = 0;
        TMachineCount Counted;
        std::size_t LastRecord = 0;
    };
    std::vector<TEntry> Entries;
    std::unordered_map<std::uint64_t, std::uint32_t> EntryOf;
    std::uint64_t LastKey = ~std::uint64_t{0};
    std::uint32_t LastEntry = 0;
    // Bounded by the shorter of the two, so FileOf is never read past its end.
    const std::size_t Count = std::min(Errors.size(), FileOf.size());
    for (std::size_t C = 0; C < Errors.ChunkCount(); ++C) {
        ThrowIfStopped(Stop);
        const std::span<const std::int32_t> Days = Errors.DayChunk(C);
        const std::span<const std::uint32_t> Groups = Errors.GroupChunk(C);
        const std::size_t Base = C << TErrorList::ChunkBits;
        for (std::size_t J = 0; J < Days.size() && Base + J < Count; ++J) {
            const std::int32_t Day = Days[J];
            if (Day < Range.FromDay || Day > Range.ToDay)
                continue;
            const std::size_t Record = Base + J;
            const std::uint32_t Machine = Set.Files[FileOf[Record]].MachineIndex;
            // Group in the upper 32 bits, machine in the lower: group 3 and machine 5 give 3 *
            // 2^32 + 5 = 12884901893, so two different pairs never share a key.
            const std::uint64_t Key = std::uint64_t{Groups[J]} << 32 | Machine;
            // A run of records with the same code and machine reuses the last entry without a hash
            // lookup.
            if (Key != LastKey) {
                const auto [At, Added] =
                    EntryOf.try_emplace(Key, static_cast<std::uint32_t>(Entries.size()));
                // Count starts at 0 because the shared step below also counts this first record.
                if (Added)
                    Entries.push_back({Groups[J], {Machine, 0, Day, Day, {}, {}}, Record});
                LastKey = Key;
                LastEntry = At->second;
            }
            TEntry& Entry = Entries[LastEntry];
            ++Entry.Counted.Count;
            Entry.Counted.FirstDay = std::min(Entry.Counted.FirstDay, Day);
            Entry.Counted.LastDay = std::max(Entry.Counted.LastDay, Day);
            // The set's records stand in time order: the last one met is the machine's last.
            Entry.LastRecord = Record;
        }
    }
    std::vector<std::vector<TMachineCount>> Machines(Errors.GroupCount());
    for (TEntry& Entry : Entries) {
        // Read once per entry, after the pass, so only the last record's texts are fetched, not
        // those of each record counted.
        const TErrorRec Last = Errors[Entry.LastRecord];
        Entry.Counted.Source = Last.Source;
        Entry.Counted.Description = Last.Description;
        Machines[Entry.Group].push_back(Entry.Counted);
    }
    for (std::vector<TMachineCount>& Group : Machines)
        RankMachineCounts(Group);
    return Machines;
}

} // namespace vok
