// SPDX-License-Identifier: GPL-3.0-or-later
// The reader of several files on several threads: whatever the number of threads and buffers,
// every file's bytes come whole and in file order, each file closed by one piece that says how
// it ended, and the reading never waits forever for a buffer that files read ahead hold.
#include "log/byte_source.h"
#include "log/files_reader.h"
#include "log/loader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vok::detail {
namespace {

class TTextSource final : public TByteSource {
public:
    TTextSource(std::string Bytes, bool FailsAtHalf)
        : Bytes_(std::move(Bytes)), FailAt_(FailsAtHalf ? Bytes_.size() / 2 : Bytes_.size()) {}
    std::uint64_t Size() const noexcept override { return Bytes_.size(); }
    std::size_t Read(char* Buffer, std::size_t Count) override {
        if (Served_ >= FailAt_ && Served_ < Bytes_.size())
            throw TReadError("Input/output error");
        const std::size_t Give = std::min(Count, FailAt_ - Served_);
        std::memcpy(Buffer, Bytes_.data() + Served_, Give);
        Served_ += Give;
        return Give;
    }

private:
    std::string Bytes_;
    std::size_t FailAt_;
    std::size_t Served_ = 0;
};

// File F: its own bytes, of a size that puts its end anywhere in a piece; every seventh cannot
// be opened, every eleventh fails half way.
std::string BytesOf(std::size_t F) {
    std::string Bytes((F * 37) % 300 + 1, '\0');
    for (std::size_t I = 0; I < Bytes.size(); ++I)
        Bytes[I] = static_cast<char>('a' + (F + I) % 26);
    return Bytes;
}
bool Unopened(std::size_t F) {
    return F % 7 == 3;
}
bool FailsHalfWay(std::size_t F) {
    return F % 11 == 5;
}

TEST(FilesReader, EveryFileComesWholeAndInOrderOnAnyNumberOfThreads) {
    struct TCase {
        std::size_t Files, Readers, Buffers, PieceSize;
    };
    for (const TCase C : {TCase{1, 4, 2, 16}, TCase{40, 1, 2, 16}, TCase{40, 4, 2, 16},
                          TCase{200, 8, 3, 64}, TCase{200, 3, 16, 7}, TCase{5, 16, 4, 1000}}) {
        SCOPED_TRACE(testing::Message() << C.Files << " files, " << C.Readers << " readers, "
                                        << C.Buffers << " buffers of " << C.PieceSize);
        const TFilesReader::TOpen Open = [](std::size_t F,
                                            std::string& ErrMsg) -> std::shared_ptr<TByteSource> {
            if (Unopened(F)) {
                ErrMsg = "no " + std::to_string(F);
                return nullptr;
            }
            return std::make_shared<TTextSource>(BytesOf(F), FailsHalfWay(F));
        };
        TFilesReader Reader(C.Files, Open, C.PieceSize, C.Buffers, nullptr, C.Readers);
        std::size_t File = 0;
        std::string Got;
        while (std::optional<TFilesReader::TPiece> Piece = Reader.Next()) {
            ASSERT_EQ(Piece->File, File);
            if (Piece->Kind == TFilesReader::TPiece::TKind::Bytes) {
                Got.append(Piece->Data, Piece->Size);
                Reader.Release(Piece->Buffer);
                continue;
            }
            const std::string Whole = BytesOf(File);
            if (Unopened(File)) {
                EXPECT_EQ(Piece->Kind, TFilesReader::TPiece::TKind::Failed);
                EXPECT_EQ(Piece->ErrMsg, "no " + std::to_string(File));
                EXPECT_TRUE(Got.empty());
            } else if (FailsHalfWay(File)) {
                EXPECT_EQ(Piece->Kind, TFilesReader::TPiece::TKind::Failed);
                EXPECT_TRUE(Piece->Error);
                EXPECT_EQ(Got, Whole.substr(0, Got.size()));
            } else {
                EXPECT_EQ(Piece->Kind, TFilesReader::TPiece::TKind::End);
                EXPECT_EQ(Got, Whole);
            }
            Got.clear();
            ++File;
        }
        EXPECT_EQ(File, C.Files);
    }
}

// Files read ahead, their pieces not yet taken, must leave the file handed out now a buffer.
TEST(FilesReader, FilesReadAheadLeaveTheCurrentFileABuffer) {
    const TFilesReader::TOpen Open = [](std::size_t, std::string&) -> std::shared_ptr<TByteSource> {
        return std::make_shared<TTextSource>(std::string(1000, 'x'), false);
    };
    TFilesReader Reader(12, Open, 10, 4, nullptr, 6);
    std::size_t Ends = 0;
    std::size_t Bytes = 0;
    while (std::optional<TFilesReader::TPiece> Piece = Reader.Next()) {
        if (Piece->Kind == TFilesReader::TPiece::TKind::Bytes) {
            Bytes += Piece->Size;
            Reader.Release(Piece->Buffer);
        } else {
            EXPECT_EQ(Piece->Kind, TFilesReader::TPiece::TKind::End);
            ++Ends;
        }
    }
    EXPECT_EQ(Ends, 12u);
    EXPECT_EQ(Bytes, 12000u);
}

} // namespace
} // namespace vok::detail
