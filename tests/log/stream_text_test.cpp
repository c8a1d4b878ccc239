// SPDX-License-Identifier: GPL-3.0-or-later
// The text of a stream read only from its start: each encoding a plain log may have is read the
// same way, however few bytes the stream hands out at a time, and the others are named.

#include "log/stream_text.h"

#include "support/encoded_copies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace vok::detail {
namespace {

using namespace std::string_literals;

// Bytes handed out at most Chunk at a time, as an archive's small members are.
class TChunkedBytes final : public TByteSource {
public:
    // Chunk must be above zero: a Read that gives 0 bytes means the end to ReadAll.
    TChunkedBytes(std::string Bytes, std::size_t Chunk) : Bytes_(std::move(Bytes)), Chunk_(Chunk) {}
    std::uint64_t Size() const noexcept override { return Bytes_.size(); }
    std::size_t Read(char* Buffer, std::size_t Count) override {
        // At_ never passes the size, so the subtraction cannot wrap; once all is handed out it
        // gives 0, and so does Read.
        const std::size_t Given = std::min({Count, Chunk_, Bytes_.size() - At_});
        std::memcpy(Buffer, Bytes_.data() + At_, Given);
        At_ += Given;
        return Given;
    }

private:
    std::string Bytes_;
    std::size_t Chunk_;
    std::size_t At_ = 0;
};

std::string ReadAll(TByteSource& Source, std::size_t Buffer) {
    std::string Text;
    std::string Piece(Buffer, '\0');
    // A short read is not the end, only a read of 0 bytes is. Buffer must therefore be at least 1,
    // or the loop would stop before any text.
    while (const std::size_t Got = Source.Read(Piece.data(), Piece.size()))
        Text.append(Piece, 0, Got);
    return Text;
}

// The literal is split after \x9C and \xB0 because a hex escape takes in every hex digit that
// follows, here the b and the C. The text holds characters of two bytes and one of four, which
// UTF-16 writes as a surrogate pair.
const std::string Text = "1\t2026-09-01 07:01:40.221\t1105\tTRUE\tFALSE\tMotion\t"
                         "\xC3\x9C"
                         "bertemperatur 85 \xC2\xB0"
                         "C \xF0\x9F\x98\x80\r\n"
                         "2\t2026-09-01 07:26:52.947\t2003\tTRUE\tTRUE\tEtherCAT\tSlave\r\n";

TEST(StreamText, EveryReadEncodingGivesTheUtf8Text) {
    // Chunks of 1 and 3 bytes cut byte-order marks and characters apart on the way in; buffers of
    // 1 and 5 cut the UTF-8 on the way out, so the four-byte character has to be handed over in
    // parts.
    for (const test::TCopyEncoding Encoding : test::CopyEncodings)
        for (const std::size_t Chunk : {std::size_t{1}, std::size_t{3}, std::size_t{1} << 20})
            for (const std::size_t Buffer : {std::size_t{1}, std::size_t{5}, std::size_t{65536}}) {
                std::string ErrMsg;
                const std::unique_ptr<TStreamText> Stream = TStreamText::Of(
                    std::make_unique<TChunkedBytes>(test::EncodedCopy(Text, Encoding), Chunk),
                    "a.log.gz", ErrMsg);
                ASSERT_TRUE(Stream) << ErrMsg;
                EXPECT_EQ(ReadAll(*Stream, Buffer), Text)
                    << test::NameOf(Encoding) << " chunk " << Chunk << " buffer " << Buffer;
                // The size is only checked as an upper bound, since the encoded copy can take more
                // bytes than its UTF-8 text.
                EXPECT_GE(Stream->Size(), Text.size()) << test::NameOf(Encoding);
            }
}

TEST(StreamText, ShortAndEmptyStreamsAreReadAsTheyStand) {
    // A byte-order mark with nothing after it gives empty text, and a single byte, too short for
    // any mark, must still come through.
    for (const std::string& Bytes : {""s, "\xEF\xBB\xBF"s, "\xFF\xFE"s, "x"s}) {
        std::string ErrMsg;
        const std::unique_ptr<TStreamText> Stream =
            TStreamText::Of(std::make_unique<TChunkedBytes>(Bytes, 1), "a.gz", ErrMsg);
        ASSERT_TRUE(Stream) << ErrMsg;
        EXPECT_EQ(ReadAll(*Stream, 16), Bytes == "x" ? "x" : "");
    }
}

TEST(StreamText, OtherEncodingsAreNamedWithTheFile) {
    std::string ErrMsg;
    EXPECT_FALSE(TStreamText::Of(std::make_unique<TChunkedBytes>(test::Utf16Bytes(Text, false), 2),
                                 "logs/a.log.gz", ErrMsg));
    // Searching backwards from position 0 can match only at the start, so this checks how the
    // message begins; the path may stand anywhere in it.
    EXPECT_EQ(ErrMsg.rfind("UTF-16 without a byte-order mark is not supported", 0), 0u) << ErrMsg;
    EXPECT_NE(ErrMsg.find("logs/a.log.gz"), std::string::npos) << ErrMsg;
}

} // namespace
} // namespace vok::detail
