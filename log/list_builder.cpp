#include "list_builder.h"

#include "ascii_fold.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace vok {

TErrorListBuilder::TErrorListBuilder(TErrorList& Target, TByteBlock Bytes, std::size_t MaxRecords)
    : Target_(Target), MaxRecords_(MaxRecords) {
    Target_.clear();
    Target_.Bytes_ = std::move(Bytes);
    Slots_.resize(1024);
    Recent_.resize(std::size_t{1} << RecentBits);
}

bool TErrorListBuilder::Add(std::size_t LineStart, const TErrorRec& Rec) {
    constexpr std::size_t MaxLength = std::numeric_limits<std::uint32_t>::max();
    const char* Line = Target_.Bytes_.data() + LineStart;
    const std::size_t Column2Length =
        static_cast<std::size_t>(Rec.CodeText.data() - Line) - Rec.Column1.size() - 2;
    if (Rec.Column1.size() > MaxLength || Column2Length > MaxLength ||
        Rec.Source.size() > MaxLength || Rec.Description.size() > MaxLength)
        return false;

    const std::size_t N = Target_.Count_;
    const std::size_t Slot = N & (TErrorList::ChunkSize - 1);
    // A small file gets small chunks; a large one full chunks but for its last.
    const auto ChunkFor = [this, N](std::size_t Full) {
        return MaxRecords_ > N ? std::min(Full, MaxRecords_ - N) : Full;
    };
    if (Slot == 0) {
        const std::size_t Size = ChunkFor(TErrorList::ChunkSize);
        Target_.DayChunks_.push_back(std::make_unique<TErrorList::TDayChunk>(Size));
        Target_.GroupChunks_.push_back(std::make_unique<TErrorList::TGroupChunk>(Size));
    }
    const std::size_t RecordSlot = N & (TErrorList::RecordChunkSize - 1);
    if (RecordSlot == 0)
        Target_.RecordChunks_.push_back(
            std::make_unique<TErrorList::TRecordChunk>(ChunkFor(TErrorList::RecordChunkSize)));
    TErrorList::TPackedRec& P = (*Target_.RecordChunks_.back())[RecordSlot];
    P.Start = LineStart;
    P.Column1Length = static_cast<std::uint32_t>(Rec.Column1.size());
    P.Column2Length = static_cast<std::uint32_t>(Column2Length);
    P.CodeLength = static_cast<std::uint32_t>(Rec.CodeText.size());
    P.SourceLength = static_cast<std::uint32_t>(Rec.Source.size());
    P.DescriptionLength = static_cast<std::uint32_t>(Rec.Description.size());
    P.Flags = static_cast<std::uint8_t>((Rec.Flag4 ? 1 : 0) | (Rec.Flag5 ? 2 : 0));
    (*Target_.DayChunks_.back())[Slot] = Rec.DayNumber;
    (*Target_.GroupChunks_.back())[Slot] = GroupOf(Rec.CodeText, Rec.Code);
    ++Target_.Count_;
    return true;
}

std::uint32_t TErrorListBuilder::GroupOf(std::string_view CodeText, std::int32_t Code) {
    if (CodeText.size() > 8)
        return FindOrAddGroup(CodeText, Code);
    std::uint64_t Bytes = 0;
    std::memcpy(&Bytes, CodeText.data(), CodeText.size());
    const auto Length = static_cast<std::uint32_t>(CodeText.size());
    TRecentCode& Slot = Recent_[((Bytes * 0x9E3779B97F4A7C15ull) >> (64 - RecentBits)) ^ Length];
    if (Slot.Length == Length && Slot.Bytes == Bytes)
        return Slot.Group;
    Slot = {Bytes, Length, FindOrAddGroup(CodeText, Code)};
    return Slot.Group;
}

std::uint32_t TErrorListBuilder::FindOrAddGroup(std::string_view CodeText, std::int32_t Code) {
    // A key of up to 8 bytes is its upper-cased bytes themselves, so a slot's key settles equality
    // without a look at the text; a longer one is a hash, checked against the group's text.
    const bool Short = CodeText.size() <= 8;
    std::uint64_t Key = 0;
    if (Short) {
        for (std::size_t I = 0; I < CodeText.size(); ++I)
            Key |= std::uint64_t{detail::AsciiUpperByte(static_cast<unsigned char>(CodeText[I]))}
                   << (8 * I);
    } else {
        Key = detail::HashIgnoringAsciiCase(CodeText);
    }
    const auto Length = static_cast<std::uint32_t>(CodeText.size());
    const std::size_t Mask = Slots_.size() - 1;
    for (std::size_t I = SlotOf(Key, Length) & Mask;; I = (I + 1) & Mask) {
        TGroupSlot& Slot = Slots_[I];
        if (Slot.GroupPlus1 == 0) {
            const auto Group = static_cast<std::uint32_t>(Target_.Groups_.size());
            Target_.Groups_.push_back({CodeText, Code});
            Slot = {Key, Length, Group + 1};
            if (Target_.Groups_.size() * 2 > Slots_.size())
                GrowGroupTable();
            return Group;
        }
        if (Slot.Key == Key && Slot.Length == Length &&
            (Short || detail::EqualIgnoringAsciiCase(
                          Target_.Groups_[Slot.GroupPlus1 - 1].FirstCodeText, CodeText)))
            return Slot.GroupPlus1 - 1;
    }
}

void TErrorListBuilder::GrowGroupTable() {
    std::vector<TGroupSlot> Grown(Slots_.size() * 2);
    const std::size_t Mask = Grown.size() - 1;
    for (const TGroupSlot& Slot : Slots_) {
        if (Slot.GroupPlus1 == 0)
            continue;
        std::size_t I = SlotOf(Slot.Key, Slot.Length) & Mask;
        while (Grown[I].GroupPlus1 != 0)
            I = (I + 1) & Mask;
        Grown[I] = Slot;
    }
    Slots_ = std::move(Grown);
}

void TErrorListBuilder::Finish() {
    Target_.Groups_.shrink_to_fit();
}

} // namespace vok
