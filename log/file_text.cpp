// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_text.h"

#include "load_messages.h"

#include <algorithm>
#include <cstring>

namespace vok::detail {

namespace {} // namespace

// Works out a log's encoding from its first bytes and serves the text between two file offsets.
// Text that needs no conversion is read sequentially, its mark skipped by the first read; UTF-16
// goes through a converter that pulls raw bytes from ReadFile. Probing by offset matters, since
// the sequential reading counts on starting at byte 0. A TFileText only refers to its file, which
// must outlive it.
std::unique_ptr<TFileText> TFileText::Of(TInputFile& File, const std::string& FileName, bool Live,
                                         std::string& ErrMsg) {
    char Probe[EncodingProbeBytes];
    const std::size_t Seen = File.ReadAt(
        0, Probe, static_cast<std::size_t>(std::min<std::uint64_t>(sizeof Probe, File.FullSize())));
    const TTextEncoding Encoding = DetectEncoding(std::string_view(Probe, Seen));
    // An empty message means the encoding is read, so success also clears whatever ErrMsg held.
    ErrMsg = UnreadEncodingMessage(Encoding, FileName);
    if (!ErrMsg.empty())
        return nullptr;
    // A live file with no complete line yet may hold no more than its mark so far.
    const std::uint64_t Begin = std::min<std::uint64_t>(MarkBytesOf(Encoding), File.Size());
    if (!IsUtf16(Encoding))
        return std::unique_ptr<TFileText>(new TFileText(File, Encoding, Begin, File.Size(), false));
    const bool BigEndian = Encoding == TTextEncoding::Utf16Be;
    if (Live) {
        // In little-endian UTF-16 a line feed is the bytes 0A 00: a cut right after the 0A would
        // leave half a character, so the end is searched for with the byte order known.
        const std::uint64_t Mark = MarkBytesOf(Encoding);
        return std::unique_ptr<TFileText>(
            new TFileText(File, Encoding, Mark, File.CompleteLinesEnd(Mark, 2, BigEndian), true));
    }
    return std::unique_ptr<TFileText>(new TFileText(File, Encoding, Begin, File.Size(), false));
}

// End_ is raised to Begin_ at least: the unsigned End_ - Begin_ in Size() and End_ - At_ in
// ReadFile would otherwise wrap to huge counts.
TFileText::TFileText(TInputFile& File, TTextEncoding Encoding, std::uint64_t Begin,
                     std::uint64_t End, bool ReadAtOffsets)
    : File_(File), Encoding_(Encoding), Begin_(Begin), End_(std::max(Begin, End)),
      ReadAtOffsets_(ReadAtOffsets), At_(ReadAtOffsets ? Begin : 0),
      MarkSkipped_(ReadAtOffsets || Begin == 0) {
    if (IsUtf16(Encoding_))
        Converter_.emplace(Encoding == TTextEncoding::Utf16Be);
}

std::uint64_t TFileText::Size() const noexcept {
    const std::uint64_t Bytes = End_ - Begin_;
    if (!IsUtf16(Encoding_))
        return Bytes;
    return TUtf16Reader::MostConverted(Bytes);
}

void TFileText::Rewind() {
    if (!ReadAtOffsets_)
        File_.Rewind();
    At_ = ReadAtOffsets_ ? Begin_ : 0;
    MarkSkipped_ = ReadAtOffsets_ || Begin_ == 0;
    if (Converter_)
        Converter_->Reset();
}

std::size_t TFileText::ReadFile(char* Buffer, std::size_t Count) {
    if (!MarkSkipped_) {
        char Mark[4];
        std::size_t Skipped = 0;
        while (Skipped < Begin_) {
            const std::size_t Got = File_.Read(Mark, static_cast<std::size_t>(Begin_ - Skipped));
            if (Got == 0)
                return 0;
            Skipped += Got;
        }
        At_ = Begin_;
        MarkSkipped_ = true;
    }
    // With Begin_ 3 and End_ 10, a first call for 100 bytes is cut to 7; the next finds At_ at 10
    // and returns 0, the end of the text.
    Count = static_cast<std::size_t>(std::min<std::uint64_t>(Count, End_ - At_));
    std::size_t Done = 0;
    while (Done < Count) {
        const std::size_t Got = ReadAtOffsets_ ? File_.ReadAt(At_, Buffer + Done, Count - Done)
                                               : File_.Read(Buffer + Done, Count - Done);
        if (Got == 0) {
            // Fewer bytes than the file held when it was opened: its last line would pass for
            // a whole one.
            if (SizeIsUpperBound())
                throw TFileChangedError();
            // Unconverted text returns the short count, which a caller can hold against Size().
            // For converted text Size() is only a bound, so the shortage has to be caught here.
            break;
        }
        Done += Got;
        At_ += Got;
    }
    Progress_.store(At_, std::memory_order_relaxed);
    return Done;
}

std::size_t TFileText::Read(char* Buffer, std::size_t Count) {
    if (!Converter_)
        return ReadFile(Buffer, Count);
    return Converter_->Read(Buffer, Count,
                            [this](char* Raw, std::size_t Bytes) { return ReadFile(Raw, Bytes); });
}

TOpenedText OpenText(const std::string& FileName, bool Live, std::string& ErrMsg,
                     TOpenRefusal* Refusal) {
    TOpenedText Opened;
    Opened.File = TInputFile::Open(FileName, Live ? TOpenMode::Live : TOpenMode::Snapshot, Refusal);
    if (!Opened.File) {
        ErrMsg = UnableToOpenMessage(FileName);
        return Opened;
    }
    Opened.Text = TFileText::Of(*Opened.File, FileName, Live, ErrMsg);
    // Text refers to File, so the two are given or withheld together.
    if (!Opened.Text)
        Opened.File.reset();
    return Opened;
}

} // namespace vok::detail
