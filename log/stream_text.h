// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text of a stream that can only be read from its start (an archive inflated as it is read):
// its first bytes decide the encoding as a plain log's do, a byte-order mark is skipped and UTF-16
// is converted to UTF-8 on the way, so a rotated log keeps its encoding once it is compressed.

#include "byte_source.h"
#include "text_encoding.h"
#include "utf16_reader.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vok::detail {

class TStreamText final : public TByteSource {
public:
    // The text of Raw (named FileName in messages). Null when Raw is written in an encoding that
    // is not read; ErrMsg then says which. Throws what Raw's first read throws.
    static std::unique_ptr<TStreamText> Of(std::unique_ptr<TByteSource> Raw,
                                           const std::string& FileName, std::string& ErrMsg);
    TStreamText(const TStreamText&) = delete;
    TStreamText& operator=(const TStreamText&) = delete;

    std::uint64_t Size() const noexcept override;
    std::size_t Read(char* Buffer, std::size_t Count) override;
    void CheckUnchanged() override { Raw_->CheckUnchanged(); }
    bool SizeIsUpperBound() const noexcept override {
        return Raw_->SizeIsUpperBound() || IsUtf16(Encoding_);
    }
    TTextEncoding Encoding() const noexcept { return Encoding_; }
    TByteSource& Raw() noexcept { return *Raw_; }

private:
    TStreamText(std::unique_ptr<TByteSource> Raw, TTextEncoding Encoding, std::string Probe);
    // Up to Count of the stream's bytes after its mark: the probed ones first.
    std::size_t ReadRaw(char* Buffer, std::size_t Count);

    std::unique_ptr<TByteSource> Raw_;
    const TTextEncoding Encoding_;
    std::string Probe_; // bytes read to tell the encoding, not yet handed out
    std::size_t ProbeAt_ = 0;
    std::optional<TUtf16Reader> Converter_; // for a UTF-16 stream
};

} // namespace vok::detail
