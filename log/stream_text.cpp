// SPDX-License-Identifier: GPL-3.0-or-later
#include "stream_text.h"

#include <algorithm>
#include <cstring>

namespace vok::detail {

// Reads a probe from a source that cannot be rewound, picks the encoding from it, and refuses one
// it cannot read before any object exists. The mark is cut from the probe, and what is left is
// served before the source is read again, so no byte is lost or repeated. Plain and UTF-16 reads
// both draw on ReadRaw; UTF-16 then passes through the converter.
std::unique_ptr<TStreamText> TStreamText::Of(std::unique_ptr<TByteSource> Raw,
                                             const std::string& FileName, std::string& ErrMsg) {
    // A stream may hand out its first bytes a few at a time (an archive's first member may be
    // tiny): the probe is filled up to its size or the stream's end.
    std::string Probe(EncodingProbeBytes, '\0');
    std::size_t Seen = 0;
    while (Seen < Probe.size()) {
        const std::size_t Got = Raw->Read(Probe.data() + Seen, Probe.size() - Seen);
        if (Got == 0)
            break;
        Seen += Got;
    }
    Probe.resize(Seen);
    const TTextEncoding Encoding = DetectEncoding(Probe);
    ErrMsg = UnreadEncodingMessage(Encoding, FileName);
    if (!ErrMsg.empty())
        return nullptr;
    Probe.erase(0, std::min(MarkBytesOf(Encoding), Probe.size()));
    return std::unique_ptr<TStreamText>(
        new TStreamText(std::move(Raw), Encoding, std::move(Probe)));
}

TStreamText::TStreamText(std::unique_ptr<TByteSource> Raw, TTextEncoding Encoding,
                         std::string Probe)
    : Raw_(std::move(Raw)), Encoding_(Encoding), Probe_(std::move(Probe)) {
    // Of has already turned away unmarked UTF-16, so the byte order is known here. Read tests the
    // converter's presence, not the encoding.
    if (IsUtf16(Encoding_))
        Converter_.emplace(Encoding == TTextEncoding::Utf16Be);
}

std::uint64_t TStreamText::Size() const noexcept {
    const std::uint64_t Bytes = Raw_->Size();
    if (!IsUtf16(Encoding_))
        return Bytes;
    return TUtf16Reader::MostConverted(Bytes);
}

std::size_t TStreamText::ReadRaw(char* Buffer, std::size_t Count) {
    if (ProbeAt_ < Probe_.size()) {
        // A read stops at the probe's end instead of topping up from the source: with 10 probed
        // bytes left and Count 64 it gives 10, and the next call reads the source.
        const std::size_t Given = std::min(Count, Probe_.size() - ProbeAt_);
        std::memcpy(Buffer, Probe_.data() + ProbeAt_, Given);
        ProbeAt_ += Given;
        return Given;
    }
    return Raw_->Read(Buffer, Count);
}

std::size_t TStreamText::Read(char* Buffer, std::size_t Count) {
    if (!Converter_)
        return ReadRaw(Buffer, Count);
    return Converter_->Read(Buffer, Count,
                            [this](char* Raw, std::size_t Bytes) { return ReadRaw(Raw, Bytes); });
}

} // namespace vok::detail
