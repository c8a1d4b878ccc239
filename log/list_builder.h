// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Fills a TErrorList part by part, in file order, while the parts are parsed on several threads.

#include "code_groups.h"
#include "error_list.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vok {

// The records of one part of a file, parsed on its own: their places in the list's bytes, their
// day numbers and their code groups, numbered within the part.
struct TListPart {
    std::vector<TErrorList::TPackedRec> Places;
    std::vector<std::int32_t> Days;
    std::vector<std::uint32_t> Groups; // into Index
    std::vector<std::int32_t> Codes;   // of each group of Index
    detail::TCodeGroupIndex Index;     // texts view the list's bytes

    void Clear();
    // Rec was parsed from Line, which lies in the list's bytes at Bytes. False when its
    // description is too long to be stored (4 GiB or more).
    bool Add(const char* Bytes, std::string_view Line, const TErrorRec& Rec);
};

class TErrorListBuilder {
public:
    // Target is emptied and takes Bytes; records added later must view into them. At most
    // MaxRecords records will be added: chunks are cut to that size.
    TErrorListBuilder(TErrorList& Target, TByteBlock Bytes, std::size_t MaxRecords);
    // Goes on filling Target, a list already built, whose bytes the new records view beyond its
    // last line. Its last chunks, cut short at its load, are widened to full ones.
    struct TAppending {};
    TErrorListBuilder(TErrorList& Target, TAppending);

    char* Bytes() noexcept { return Target_.Bytes_.data(); }
    std::size_t ByteCount() const noexcept { return Target_.Bytes_.size(); }
    // How far the byte count can grow without moving the bytes.
    std::size_t ByteCapacity() const noexcept { return Target_.Bytes_.capacity(); }
    void SetByteCount(std::size_t Count) { Target_.Bytes_.resize(Count); }
    std::size_t RecordCount() const noexcept { return Target_.Count_; }

    // Appends the records of the part that follows the ones already added. Its groups get the
    // list's numbers, in the order their keys first occur in the file.
    void Append(const TListPart& Part);

    // Takes back the records from First on, and the groups that first occur in them.
    void DropRecordsFrom(std::size_t First);

    // The lines read so far, blank ones included, and whether a Ctrl-Z ended them.
    void SetLines(std::uint64_t Lines, bool CtrlZ) noexcept {
        Target_.Origin_.Lines = Lines;
        Target_.Origin_.CtrlZ = CtrlZ;
    }

    // Gives back the spare room of the group list. Nothing else is trimmed: the byte block is
    // exactly the file's size, and the last chunk of each column, cut to the most records the
    // file could hold, keeps its unused tail (at most one chunk a column), which only a copy
    // could give back.
    void Finish();

private:
    void IndexGroups();

    TErrorList& Target_;
    std::size_t MaxRecords_;
    detail::TCodeGroupIndex Index_;
    std::vector<std::uint32_t> GroupOfPart_;
};

} // namespace vok
