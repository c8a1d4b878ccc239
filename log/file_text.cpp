// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_text.h"

#include "load_messages.h"

#include <algorithm>
#include <cstring>

namespace vok::detail {

namespace {

// File bytes converted at a time.
constexpr std::size_t RawBytes = std::size_t{128} << 10;

} // namespace

std::unique_ptr<TFileText> TFileText::Of(TInputFile& File, const std::string& FileName, bool Live,
                                         std::string& ErrMsg) {
    char Probe[EncodingProbeBytes];
    const std::size_t Seen = File.ReadAt(
        0, Probe, static_cast<std::size_t>(std::min<std::uint64_t>(sizeof Probe, File.FullSize())));
    const TTextEncoding Encoding = DetectEncoding(std::string_view(Probe, Seen));
    ErrMsg = UnreadEncodingMessage(Encoding, FileName);
    if (!ErrMsg.empty())
        return nullptr;
    // A live file with no complete line yet may hold no more than its mark so far.
    const std::uint64_t Begin = std::min<std::uint64_t>(MarkBytesOf(Encoding), File.Size());
    if (!IsUtf16(Encoding))
        return std::unique_ptr<TFileText>(new TFileText(File, Encoding, Begin, File.Size(), false));
    const bool BigEndian = Encoding == TTextEncoding::Utf16Be;
    if (Live) {
        const std::uint64_t Mark = MarkBytesOf(Encoding);
        return std::unique_ptr<TFileText>(
            new TFileText(File, Encoding, Mark, File.CompleteLinesEnd(Mark, 2, BigEndian), true));
    }
    return std::unique_ptr<TFileText>(new TFileText(File, Encoding, Begin, File.Size(), false));
}

TFileText::TFileText(TInputFile& File, TTextEncoding Encoding, std::uint64_t Begin,
                     std::uint64_t End, bool ReadAtOffsets)
    : File_(File), Encoding_(Encoding), Begin_(Begin), End_(std::max(Begin, End)),
      ReadAtOffsets_(ReadAtOffsets), At_(ReadAtOffsets ? Begin : 0),
      MarkSkipped_(ReadAtOffsets || Begin == 0), Decoder_(Encoding == TTextEncoding::Utf16Be) {
    if (IsUtf16(Encoding_)) {
        Raw_.resize(RawBytes);
        Converted_.resize(TUtf16Decoder::MaxOutput(RawBytes) + TUtf16Decoder::FinishBytes);
    }
}

std::uint64_t TFileText::Size() const noexcept {
    const std::uint64_t Bytes = End_ - Begin_;
    if (!IsUtf16(Encoding_))
        return Bytes;
    return Bytes == 0 ? 0 : (Bytes + 1) / 2 * 3 + TUtf16Decoder::FinishBytes;
}

void TFileText::Rewind() {
    if (!ReadAtOffsets_)
        File_.Rewind();
    At_ = ReadAtOffsets_ ? Begin_ : 0;
    MarkSkipped_ = ReadAtOffsets_ || Begin_ == 0;
    Decoder_.Reset();
    Finished_ = false;
    ConvertedAt_ = ConvertedEnd_ = 0;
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
            break;
        }
        Done += Got;
        At_ += Got;
    }
    Progress_.store(At_, std::memory_order_relaxed);
    return Done;
}

std::size_t TFileText::Read(char* Buffer, std::size_t Count) {
    if (!IsUtf16(Encoding_))
        return ReadFile(Buffer, Count);
    return ReadConverted(Buffer, Count);
}

std::size_t TFileText::ReadConverted(char* Buffer, std::size_t Count) {
    while (Count > 0) {
        if (ConvertedAt_ < ConvertedEnd_) {
            const std::size_t Given = std::min(Count, ConvertedEnd_ - ConvertedAt_);
            std::memcpy(Buffer, Converted_.data() + ConvertedAt_, Given);
            ConvertedAt_ += Given;
            return Given;
        }
        if (Finished_)
            return 0;
        // A reader asking for enough gets the text straight in its buffer.
        const std::size_t Direct =
            Count >= TUtf16Decoder::MaxOutput(4) ? std::min(RawBytes, (Count - 3) / 3 * 2 - 1) : 0;
        char* const Target = Direct > 0 ? Buffer : Converted_.data();
        const std::size_t Got = ReadFile(Raw_.data(), Direct > 0 ? Direct : RawBytes);
        std::size_t Made = 0;
        if (Got == 0) {
            Finished_ = true;
            Made = Decoder_.Finish(Target);
        } else {
            Made = Decoder_.Decode(Raw_.data(), Got, Target);
        }
        if (Direct > 0) {
            if (Made > 0)
                return Made;
        } else {
            ConvertedAt_ = 0;
            ConvertedEnd_ = Made;
        }
    }
    return 0;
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
    if (!Opened.Text)
        Opened.File.reset();
    return Opened;
}

} // namespace vok::detail
