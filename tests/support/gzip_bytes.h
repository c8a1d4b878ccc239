// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text packed as a gzip file is, for tests of the logs read compressed.

#include <zlib.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace vok::test {

inline std::string GzipBytes(std::string_view Text) {
    z_stream Z{};
    // 16 + MAX_WBITS: a gzip header and trailer, as gzip(1) writes them.
    if (deflateInit2(&Z, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    std::string Packed(deflateBound(&Z, static_cast<uLong>(Text.size())), '\0');
    Z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Text.data()));
    Z.avail_in = static_cast<uInt>(Text.size());
    Z.next_out = reinterpret_cast<Bytef*>(Packed.data());
    Z.avail_out = static_cast<uInt>(Packed.size());
    const int Result = deflate(&Z, Z_FINISH);
    Packed.resize(Z.total_out);
    deflateEnd(&Z);
    if (Result != Z_STREAM_END)
        throw std::runtime_error("deflate");
    return Packed;
}

} // namespace vok::test
