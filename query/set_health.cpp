// SPDX-License-Identifier: GPL-3.0-or-later
#include "set_health.h"

#include "set_records.h"

#include "log/code_groups.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <limits>
#include <string_view>
#include <unordered_map>

namespace vok {

namespace {

// Up to eight bytes of Text from At as a number that orders as the bytes do, shorter runs padded
// with zeros (which sort first as long as no byte is zero).
std::uint64_t BytesKey(std::string_view Text, std::size_t At) noexcept {
    std::uint64_t Key = 0;
    for (std::size_t I = At; I < At + 8; ++I)
        Key = Key << 8 | (I < Text.size() ? static_cast<unsigned char>(Text[I]) : 0u);
    return Key;
}

// A record of the period with what health takes of it, and its place in the set's time order:
// its day, its time text (up to 16 bytes, as two keys), then the set's order of files and lines.
struct TTimedRecord {
    std::uint64_t Head = 0;
    std::uint64_t Tail = 0;
    std::int32_t Day = 0;
    std::int32_t Second = 0;
    std::uint32_t Text = 0; // its code text, in TCodeTexts
    std::uint32_t Seq = 0;  // in the set's order of files, then in file order
};

bool TimeBefore(const TTimedRecord& A, const TTimedRecord& B) noexcept {
    if (A.Day != B.Day)
        return A.Day < B.Day;
    if (A.Head != B.Head)
        return A.Head < B.Head;
    if (A.Tail != B.Tail)
        return A.Tail < B.Tail;
    return A.Seq < B.Seq;
}

// A code text as written (codes that differ only in letter case are one code, but the text
// shown is that of the code's first record).
struct TCodeText {
    std::string_view Text;
    std::int32_t Code = 0;
};

// One part's records of the period, as they come; their texts view the part's bytes until the
// part is committed.
struct TPart {
    std::int32_t FromDay = 0;
    std::int32_t ToDay = 0;
    detail::TCodeGroupIndex Index;
    std::vector<std::vector<std::uint32_t>> TextsOfGroup; // indexes into Texts
    std::vector<TCodeText> Texts;
    std::vector<TTimedRecord> Records;
    bool Keyable = true; // every time text fits the keys

    void Clear() {
        Index.Reset();
        TextsOfGroup.clear();
        Texts.clear();
        Records.clear();
        Keyable = true;
    }

    bool Record(std::string_view, const TErrorRec& Rec) {
        if (Rec.DayNumber < FromDay || Rec.DayNumber > ToDay)
            return true;
        const std::string_view Time = Rec.TimeText;
        if (Time.size() > 16 || Time.find('\0') != std::string_view::npos)
            Keyable = false;
        bool Added = false;
        const std::uint32_t G = Index.FindOrAddRecordCode(Rec.CodeText, Added);
        if (Added)
            TextsOfGroup.emplace_back();
        std::uint32_t Text = std::numeric_limits<std::uint32_t>::max();
        for (const std::uint32_t T : TextsOfGroup[G])
            if (Texts[T].Text == Rec.CodeText) {
                Text = T;
                break;
            }
        if (Text == std::numeric_limits<std::uint32_t>::max()) {
            Text = static_cast<std::uint32_t>(Texts.size());
            Texts.push_back({Rec.CodeText, Rec.Code});
            TextsOfGroup[G].push_back(Text);
        }
        Records.push_back(
            {BytesKey(Time, 0), BytesKey(Time, 8), Rec.DayNumber, SecondOfDay(Time), Text, 0});
        return true;
    }
};

// The code texts of the set, each with its code (by the loader's grouping).
struct TCodeTexts {
    std::unordered_map<std::string, std::uint32_t> OfText;
    std::deque<std::string> Texts;
    std::vector<std::int32_t> Codes;
    std::vector<std::uint32_t> Groups;
    detail::TCodeGroupIndex Index; // views Texts
    std::vector<std::uint32_t> OfPart;

    void Join(const TPart& Part) {
        OfPart.resize(Part.Texts.size());
        for (std::size_t P = 0; P < Part.Texts.size(); ++P) {
            const auto [At, New] = OfText.try_emplace(std::string(Part.Texts[P].Text),
                                                      static_cast<std::uint32_t>(Texts.size()));
            if (New) {
                const std::string& Text = Texts.emplace_back(At->first);
                Codes.push_back(Part.Texts[P].Code);
                bool Added = false;
                Groups.push_back(Index.FindOrAdd(Text, Added));
            }
            OfPart[P] = At->second;
        }
    }
};

} // namespace

std::optional<std::string> HealthOfLogSet(const TLogSet& Set, const TTrendPeriod& Period,
                                          const THealthOptions& Options,
                                          const TSetReadOptions& ReadOptions, THealth& Result,
                                          std::vector<TSkippedFile>& Skipped,
                                          std::optional<std::uint32_t> Machine) {
    Result = THealth{};
    Result.Options = Options;
    Skipped.clear();
    TSetReadOptions Read = ReadOptions;
    std::vector<bool> Only;
    if (Machine) {
        Only.resize(Set.Files.size());
        for (std::size_t F = 0; F < Set.Files.size(); ++F)
            Only[F] = Set.Files[F].MachineIndex == *Machine &&
                      (!ReadOptions.Only || (*ReadOptions.Only)[F]);
        Read.Only = &Only;
    }

    // Each record's time, code and place, a few bytes each, sorted into the set's time order once
    // every file is read; a file's records are let go when the file proves bad.
    TCodeTexts Codes;
    std::vector<TTimedRecord> Records;
    std::size_t FileStart = 0;
    std::size_t FileNow = std::numeric_limits<std::size_t>::max();
    bool Keyable = true;
    const auto Begin = [&](TPart& Part) {
        Part.FromDay = Period.Range.FromDay;
        Part.ToDay = Period.Range.ToDay;
        Part.Clear();
    };
    const auto Commit = [&](const TPart& Part, std::size_t File) {
        if (File != FileNow) {
            FileNow = File;
            FileStart = Records.size();
        }
        Keyable = Keyable && Part.Keyable &&
                  Records.size() + Part.Records.size() < std::numeric_limits<std::uint32_t>::max();
        if (!Keyable)
            return;
        Codes.Join(Part);
        for (TTimedRecord Rec : Part.Records) {
            Rec.Text = Codes.OfPart[Rec.Text];
            Rec.Seq = static_cast<std::uint32_t>(Records.size());
            Records.push_back(Rec);
        }
    };
    const auto FileDone = [&](std::size_t File, bool FileRead) {
        if (!FileRead && File == FileNow)
            Records.resize(FileStart);
    };
    if (std::optional<std::string> Failure =
            StreamLogSet<TPart>(Set, Read, Begin, Commit, FileDone, Skipped))
        return Failure;

    if (!Keyable) {
        // A time text too long for the keys (or a set too large for them): the records loaded
        // whole, merged by their full time texts. Only the files read above are read again.
        std::vector<bool> Again(Set.Files.size(), true);
        if (Read.Only)
            Again = *Read.Only;
        for (const TSkippedFile& Skip : Skipped)
            Again[Skip.File] = false;
        TSetReadOptions Whole = Read;
        Whole.Only = &Again;
        TLoadedSet Loaded;
        std::vector<TSkippedFile> Ignored = std::move(Skipped);
        if (std::optional<std::string> Failure = LoadLogSet(Set, Whole, Loaded))
            return Failure;
        Skipped = std::move(Ignored);
        Skipped.insert(Skipped.end(), Loaded.Skipped.begin(), Loaded.Skipped.end());
        std::sort(Skipped.begin(), Skipped.end(),
                  [](const TSkippedFile& A, const TSkippedFile& B) { return A.File < B.File; });
        Result = BuildHealth(Loaded.Errors, Period, Options);
        return std::nullopt;
    }

    if (!std::is_sorted(Records.begin(), Records.end(), TimeBefore))
        std::sort(Records.begin(), Records.end(), TimeBefore);
    // The merged records counted a part at a time, so that a part's lists stay small however
    // many records the set has: the tally joins the parts as one.
    THealthTally Tally(Options);
    THealthPart Part;
    constexpr std::uint32_t None = std::numeric_limits<std::uint32_t>::max();
    std::vector<std::uint32_t> TallyOfGroup(Codes.Index.size(), None);
    std::vector<std::uint32_t> PartOfGroup(Codes.Index.size(), None);
    std::vector<std::uint32_t> Groups; // of the part's codes
    std::vector<std::uint32_t> CodeOf;
    for (std::size_t From = 0; From < Records.size(); From += HealthPartRecords) {
        const std::size_t End = std::min(Records.size(), From + HealthPartRecords);
        Part.Reset(Options);
        Groups.clear();
        CodeOf.clear();
        for (std::size_t R = From; R < End; ++R) {
            const TTimedRecord& Rec = Records[R];
            const std::uint32_t Group = Codes.Groups[Rec.Text];
            std::uint32_t& Code = PartOfGroup[Group];
            if (Code == None) {
                Code = Part.AddCode();
                Groups.push_back(Group);
                std::uint32_t& InTally = TallyOfGroup[Group];
                if (InTally == None)
                    InTally = Tally.AddCode(Codes.Texts[Rec.Text], Codes.Codes[Rec.Text]);
                CodeOf.push_back(InTally);
            }
            Part.Add(Code, Rec.Day, Rec.Second);
        }
        Part.Close();
        Tally.Join(Part, CodeOf);
        for (const std::uint32_t Group : Groups)
            PartOfGroup[Group] = None;
    }
    Result = Tally.Finish(Period);
    return std::nullopt;
}

} // namespace vok
