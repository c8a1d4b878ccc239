// SPDX-License-Identifier: GPL-3.0-or-later
#include "list_builder.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace vok {

// Packs parsed records into flat columns per part, then joins the parts into a list's chunked
// columns. Add numbers code groups within its own part, so filling a part needs no shared
// numbering; Append translates those numbers to the list's and has to be called in file order. A
// builder starts from an emptied list or continues a built one, whose last chunks and group index
// are made ready first.
void TListPart::Clear() {
    Places.clear();
    Days.clear();
    Groups.clear();
    Codes.clear();
    Index.Reset();
}

bool TListPart::Add(const char* Bytes, std::string_view Line, const TErrorRec& Rec) {
    // Tested before the first push, so a refused record leaves no column longer than the others.
    if (Rec.Description.size() > std::numeric_limits<std::uint32_t>::max())
        return false;
    const auto Offset = [&Line](std::string_view Column) {
        return static_cast<std::size_t>(Column.data() - Line.data());
    };
    constexpr std::size_t Near = TErrorList::FarOffset; // offsets below it fit
    const std::size_t DescriptionOffset = Offset(Rec.Description);
    const std::size_t CodeOffset = Offset(Rec.CodeText);
    // Offset and length go together: if either does not fit, the offset becomes the FarOffset
    // marker and the length 0, so no truncated value is stored.
    const bool CodeNear = CodeOffset < Near && Rec.CodeText.size() < Near;
    TErrorList::TPackedRec P;
    // The low PlaceBits bits hold where the line starts in the bytes, the bits above them the
    // description's offset in the line: a line at byte 1000 with its description 40 bytes in gives
    // 1000 | (40 << PlaceBits).
    P.Place = static_cast<std::uint64_t>(Line.data() - Bytes) |
              (std::uint64_t{DescriptionOffset < Near ? DescriptionOffset : Near}
               << TErrorList::PlaceBits);
    P.DescriptionLength = static_cast<std::uint32_t>(Rec.Description.size());
    P.CodeOffset = static_cast<std::uint16_t>(CodeNear ? CodeOffset : Near);
    P.CodeLength = static_cast<std::uint16_t>(CodeNear ? Rec.CodeText.size() : 0);
    Places.push_back(P);
    Days.push_back(Rec.DayNumber);
    bool Added = false;
    Groups.push_back(Index.FindOrAddRecordCode(Rec.CodeText, Added));
    // Keeps Codes[G] belonging to group G of Index, as Append expects.
    if (Added)
        Codes.push_back(Rec.Code);
    return true;
}

TErrorListBuilder::TErrorListBuilder(TErrorList& Target, TByteBlock Bytes, std::size_t MaxRecords)
    : Target_(Target), MaxRecords_(MaxRecords) {
    Target_.clear();
    Target_.Bytes_ = std::move(Bytes);
}

namespace {

// Replaces the last chunk of Chunks, holding Used elements, with one of Full elements.
template <typename TChunk>
void WidenLast(std::vector<std::unique_ptr<TChunk>>& Chunks, std::size_t Used, std::size_t Full) {
    if (Chunks.empty() || Chunks.back()->size() >= Full)
        return;
    auto Wide = std::make_unique<TChunk>(Full);
    std::memcpy(Wide->data(), Chunks.back()->data(), Used * sizeof((*Wide)[0]));
    Chunks.back() = std::move(Wide);
}

// Drops the chunks that hold no record once only Count are left.
template <typename TChunk>
void DropEmpty(std::vector<std::unique_ptr<TChunk>>& Chunks, std::size_t Count, std::size_t Bits) {
    // Rounds up to whole chunks: with Bits 2, 5 records need (5 + 3) >> 2 = 2 chunks, and 0
    // records need none.
    const std::size_t Needed = (Count + (std::size_t{1} << Bits) - 1) >> Bits;
    if (Chunks.size() > Needed)
        Chunks.resize(Needed);
}

} // namespace

// The huge MaxRecords_ makes Append allocate full chunks. The last ones are widened because Append
// opens a new chunk only when the count reaches a multiple of the chunk size.
TErrorListBuilder::TErrorListBuilder(TErrorList& Target, TAppending)
    : Target_(Target), MaxRecords_(static_cast<std::size_t>(-1)) {
    const std::size_t Count = Target_.Count_;
    WidenLast(Target_.DayChunks_, Count & (TErrorList::ChunkSize - 1), TErrorList::ChunkSize);
    WidenLast(Target_.GroupChunks_, Count & (TErrorList::ChunkSize - 1), TErrorList::ChunkSize);
    WidenLast(Target_.RecordChunks_, Count & (TErrorList::RecordChunkSize - 1),
              TErrorList::RecordChunkSize);
    IndexGroups();
}

void TErrorListBuilder::IndexGroups() {
    Index_.Reset();
    // Adding the keys in list order gives each its position in Groups_ as its number again.
    for (const TCodeGroup& Group : Target_.Groups_) {
        bool Added = false;
        Index_.FindOrAdd(Group.FirstCodeText, Added);
    }
}

void TErrorListBuilder::DropRecordsFrom(std::size_t First) {
    if (First >= Target_.Count_)
        return;
    // Groups are numbered in the order they first occur, so those first seen in the dropped
    // records are the last ones.
    const char* const Cut = Target_.LineStartAt(First);
    // Code texts view the list's bytes, so an address at or past the start of line First marks a
    // group that began in the dropped records. Cut is taken before the count and chunks shrink.
    while (!Target_.Groups_.empty() && Target_.Groups_.back().FirstCodeText.data() >= Cut)
        Target_.Groups_.pop_back();
    Target_.Count_ = First;
    DropEmpty(Target_.DayChunks_, First, TErrorList::ChunkBits);
    DropEmpty(Target_.GroupChunks_, First, TErrorList::ChunkBits);
    DropEmpty(Target_.RecordChunks_, First, TErrorList::RecordChunkBits);
    IndexGroups();
}

void TErrorListBuilder::Append(const TListPart& Part) {
    GroupOfPart_.resize(Part.Index.size());
    for (std::uint32_t G = 0; G < Part.Index.size(); ++G) {
        bool Added = false;
        // If the list has 5 groups, and the part's group 0 is new while its group 1 is the list's
        // 3, GroupOfPart_ becomes {5, 3}.
        GroupOfPart_[G] = Index_.FindOrAdd(Part.Index.Text(G), Added);
        if (Added)
            Target_.Groups_.push_back({Part.Index.Text(G), Part.Codes[G]});
    }
    // A small file gets small chunks; a large one full chunks but for its last.
    const auto ChunkFor = [this](std::size_t N, std::size_t Full) {
        // The comparison keeps the unsigned subtraction from wrapping. With MaxRecords_ 5000 and N
        // 4096, a chunk gets at most 904 elements.
        return MaxRecords_ > N ? std::min(Full, MaxRecords_ - N) : Full;
    };
    const std::size_t Count = Part.Places.size();
    for (std::size_t Done = 0; Done < Count;) {
        const std::size_t N = Target_.Count_;
        const std::size_t Slot = N & (TErrorList::ChunkSize - 1);
        const std::size_t RecordSlot = N & (TErrorList::RecordChunkSize - 1);
        if (Slot == 0) {
            const std::size_t Size = ChunkFor(N, TErrorList::ChunkSize);
            Target_.DayChunks_.push_back(std::make_unique<TErrorList::TDayChunk>(Size));
            Target_.GroupChunks_.push_back(std::make_unique<TErrorList::TGroupChunk>(Size));
        }
        if (RecordSlot == 0)
            Target_.RecordChunks_.push_back(std::make_unique<TErrorList::TRecordChunk>(
                ChunkFor(N, TErrorList::RecordChunkSize)));
        // As many as fit in the chunks in hand (the record chunks are the smaller ones).
        const std::size_t Room = std::min(Target_.RecordChunks_.back()->size() - RecordSlot,
                                          Target_.DayChunks_.back()->size() - Slot);
        // Relies on the caller keeping to MaxRecords: in a full chunk that was cut short, Room
        // would be 0 and the loop would not advance.
        const std::size_t Take = std::min(Room, Count - Done);
        std::memcpy(Target_.RecordChunks_.back()->data() + RecordSlot, Part.Places.data() + Done,
                    Take * sizeof(TErrorList::TPackedRec));
        std::memcpy(Target_.DayChunks_.back()->data() + Slot, Part.Days.data() + Done,
                    Take * sizeof(std::int32_t));
        std::uint32_t* const Groups = Target_.GroupChunks_.back()->data() + Slot;
        // Translated one by one, since the part's group numbers mean nothing in the list.
        for (std::size_t I = 0; I < Take; ++I)
            Groups[I] = GroupOfPart_[Part.Groups[Done + I]];
        Target_.Count_ += Take;
        Done += Take;
    }
}

void TErrorListBuilder::Finish() {
    Target_.Groups_.shrink_to_fit();
}

} // namespace vok
