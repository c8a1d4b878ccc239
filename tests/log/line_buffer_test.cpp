// SPDX-License-Identifier: GPL-3.0-or-later
// A line that straddles the pieces of a streamed reading is held once: a long one grows where it
// lies instead of being copied into ever larger buffers.
#include "log/line_buffer.h"

#include <gtest/gtest.h>

#include <string>

namespace vok::detail {
namespace {

TEST(LineBuffer, ALongLineGrowsInPlaceAndKeepsEveryByte) {
    const std::size_t Piece = std::size_t{1} << 20;
    std::string Expected;
    TLineBuffer Line(64 * Piece);
    const char* LongAt = nullptr;
    for (int I = 0; I < 24; ++I) {
        const std::string Bytes(Piece, static_cast<char>('a' + I));
        Line.Append(Bytes.data(), Bytes.size());
        Expected += Bytes;
        if (Line.size() > TLineBuffer::LongLineBytes) {
            if (!LongAt)
                LongAt = Line.data();
            EXPECT_EQ(Line.data(), LongAt) << "moved at " << Line.size() << " bytes";
        }
    }
    EXPECT_TRUE(Line.View() == Expected);

    // Handed on to another part and let go there.
    TLineBuffer Part = std::move(Line);
    EXPECT_TRUE(Line.empty());
    EXPECT_EQ(Part.data(), LongAt);
    Part.Release();
    EXPECT_TRUE(Part.empty());
    Line.Append("xy", 2);
    EXPECT_EQ(Line.View(), "xy");
}

} // namespace
} // namespace vok::detail
