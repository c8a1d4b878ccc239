// SPDX-License-Identifier: GPL-3.0-or-later
#include "gzip_source.h"

#include "loader.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace vok::detail {

namespace {

// Turns the compressed bytes of a file into plain text, one piece per call. Read loops over
// Inflate, which refills the input buffer when zlib has used it up, steps from one gzip member to
// the next and hands back what was inflated. The zlib state and the input buffer live on between
// calls, so a call goes on where the last one stopped, and Rewind must reset both together with
// the flags.
constexpr std::size_t InputBytes = std::size_t{256} << 10;
// Deflate's best ratio, and room for a member's header.
constexpr std::uint64_t MostInflatedPerByte = 1032;

[[noreturn]] void ThrowDamaged(const char* What) {
    throw TReadError(std::string("damaged gzip archive (") + What + ")");
}

} // namespace

struct TGzipSource::TStream {
    z_stream Z{};
    bool Ready = false;

    TStream() {
        // 16 + MAX_WBITS: a gzip header and trailer around the deflate data.
        if (inflateInit2(&Z, 16 + MAX_WBITS) != Z_OK)
            throw std::bad_alloc();
        Ready = true;
    }
    ~TStream() {
        if (Ready)
            inflateEnd(&Z);
    }
    // zlib's internal state points back to its z_stream, and a copy would also end the same state
    // twice.
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;
};

bool IsGzipName(std::string_view Name) noexcept {
    if (Name.size() < 3)
        return false;
    const std::string_view End = Name.substr(Name.size() - 3);
    return End[0] == '.' && (End[1] == 'g' || End[1] == 'G') && (End[2] == 'z' || End[2] == 'Z');
}

TGzipSource::TGzipSource(std::unique_ptr<TInputFile> File)
    : File_(std::move(File)), Stream_(std::make_unique<TStream>()), In_(InputBytes) {}

TGzipSource::~TGzipSource() = default;

// An upper bound that saturates instead of wrapping: 1000 packed bytes give 1032000.
std::uint64_t TGzipSource::Size() const noexcept {
    const std::uint64_t Packed = File_->Size();
    if (Packed > std::numeric_limits<std::uint64_t>::max() / MostInflatedPerByte)
        return std::numeric_limits<std::uint64_t>::max();
    return Packed * MostInflatedPerByte;
}

void TGzipSource::Rewind() {
    File_->Rewind();
    inflateReset(&Stream_->Z);
    // inflateReset leaves the input fields alone; without this, leftover bytes from the old place
    // would be inflated before the file's first ones.
    Stream_->Z.avail_in = 0;
    FileBytes_ = 0;
    InputEnded_ = Finished_ = MemberEnded_ = false;
}

std::size_t TGzipSource::Read(char* Buffer, std::size_t Count) {
    std::size_t Done = 0;
    // One Inflate may make nothing, after a header or padding say, but a 0 from here means the end
    // of the text, so it tries again.
    while (Done == 0 && !Finished_ && Count > 0)
        Done = Inflate(Buffer, Count);
    return Done;
}

std::size_t TGzipSource::Inflate(char* Buffer, std::size_t Count) {
    z_stream& Z = Stream_->Z;
    if (Z.avail_in == 0 && !InputEnded_) {
        const std::size_t Got = File_->Read(In_.data(), In_.size());
        FileBytes_ += Got;
        if (Got == 0) {
            InputEnded_ = true;
        } else {
            Z.next_in = reinterpret_cast<Bytef*>(In_.data());
            Z.avail_in = static_cast<uInt>(Got);
        }
    }
    if (Z.avail_in == 0 && InputEnded_) {
        // Input may end only between members; anywhere else the trailer with its check sum has not
        // been seen.
        if (!MemberEnded_)
            ThrowDamaged(FileBytes_ == 0 ? "empty file" : "cut short");
        Finished_ = true;
        return 0;
    }
    if (MemberEnded_) {
        // Another member after the last, or zeros that some tools pad an archive with.
        if (Z.next_in[0] == 0) {
            while (Z.avail_in > 0 && Z.next_in[0] == 0) {
                ++Z.next_in;
                --Z.avail_in;
            }
            // MemberEnded_ stays set, so more zeros, a new member or the file's end may follow.
            return 0;
        }
        if (inflateReset(&Z) != Z_OK)
            ThrowDamaged("cannot restart");
        MemberEnded_ = false;
    }
    // avail_out is a 32-bit count, so a Count of 3 GiB gets at most 1 GiB per call.
    const uInt Want = static_cast<uInt>(std::min<std::size_t>(Count, 1u << 30));
    Z.next_out = reinterpret_cast<Bytef*>(Buffer);
    Z.avail_out = Want;
    const int Result = inflate(&Z, Z_NO_FLUSH);
    const std::size_t Made = Want - Z.avail_out;
    switch (Result) {
    case Z_OK:
        break;
    case Z_STREAM_END:
        MemberEnded_ = true;
        break;
    case Z_BUF_ERROR:
        // No progress possible: more input is needed, and the loop above reads it.
        break;
    case Z_MEM_ERROR:
        throw std::bad_alloc();
    case Z_NEED_DICT:
        ThrowDamaged("needs a preset dictionary");
    default:
        ThrowDamaged(Z.msg ? Z.msg : "invalid data");
    }
    return Made;
}

} // namespace vok::detail
