// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A UTF-16 text handed out as UTF-8 to a reader asking for any number of bytes: the bytes come
// from whatever reads the raw text (a file at its offsets, an inflated archive), a fixed buffer
// at a time, so a text of any size is converted in constant memory.

#include "utf16_decoder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vok::detail {

class TUtf16Reader {
public:
    explicit TUtf16Reader(bool BigEndian)
        : Decoder_(BigEndian), Raw_(RawBytes),
          Converted_(TUtf16Decoder::MaxOutput(RawBytes) + TUtf16Decoder::FinishBytes) {}

    // Up to Count bytes of UTF-8, 0 at the text's end. ReadRaw(Buffer, Count) gives up to Count
    // bytes of the UTF-16 text, 0 at its end.
    template <typename TReadRaw>
    std::size_t Read(char* Buffer, std::size_t Count, TReadRaw&& ReadRaw) {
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
            const std::size_t Direct = Count >= TUtf16Decoder::MaxOutput(4)
                                           ? std::min(RawBytes, (Count - 3) / 3 * 2 - 1)
                                           : 0;
            char* const Target = Direct > 0 ? Buffer : Converted_.data();
            const std::size_t Got = ReadRaw(Raw_.data(), Direct > 0 ? Direct : RawBytes);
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

    // Forgets what was read: the text starts again.
    void Reset() noexcept {
        Decoder_.Reset();
        Finished_ = false;
        ConvertedAt_ = ConvertedEnd_ = 0;
    }

    // The most UTF-8 bytes a text of Bytes bytes of UTF-16 comes to.
    static constexpr std::uint64_t MostConverted(std::uint64_t Bytes) noexcept {
        return Bytes == 0 ? 0 : (Bytes + 1) / 2 * 3 + TUtf16Decoder::FinishBytes;
    }

private:
    // Raw bytes converted at a time.
    static constexpr std::size_t RawBytes = std::size_t{128} << 10;

    TUtf16Decoder Decoder_;
    bool Finished_ = false;
    std::vector<char> Raw_;
    std::vector<char> Converted_; // text not yet handed out, for a reader asking for little
    std::size_t ConvertedAt_ = 0;
    std::size_t ConvertedEnd_ = 0;
};

} // namespace vok::detail
