// SPDX-License-Identifier: GPL-3.0-or-later
// A gzip log read in place: its text whole, whatever the reader's buffer, members one after
// another as one text, and a damaged archive a read error that says so, never a crash.

#include "log/gzip_source.h"
#include "log/loader.h"

#include "support/gzip_bytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace vok::detail {
namespace {

// Packs known text with test::GzipBytes, writes it to a temporary file and checks what TGzipSource
// gives back. The fixture hands out the paths and keeps a list of the files written, which it
// removes after each test. ReadAll is the shared way through the source: it drains it to the end
// and returns the text, or lets the source's exception pass to the test that expects it.
class GzipSourceTest : public ::testing::Test {
protected:
    // The running test's name keeps tests apart in the shared temporary directory; within one
    // test, Name must differ or the second file overwrites the first.
    std::string Path(const std::string& Name) const {
        return (std::filesystem::temp_directory_path() /
                ("vok-gzip-test-" +
                 std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + Name))
            .string();
    }
    std::string Write(const std::string& Name, const std::string& Bytes) {
        const std::string File = Path(Name);
        // The stream is a temporary, so the file is flushed and closed before its path is
        // returned. The explicit length keeps zero bytes.
        std::ofstream(File, std::ios::binary)
            .write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
        Made_.push_back(File);
        return File;
    }
    void TearDown() override {
        for (const std::string& File : Made_)
            std::filesystem::remove(File);
    }
    std::vector<std::string> Made_;
};

// Everything the source gives, read Chunk bytes at a time.
std::string ReadAll(const std::string& File, std::size_t Chunk) {
    TGzipSource Source(TInputFile::Open(File));
    std::string Text;
    std::string Buffer(Chunk, '\0');
    for (;;) {
        // Only a count of 0 means the end; a short read just goes round again.
        const std::size_t Got = Source.Read(Buffer.data(), Buffer.size());
        if (Got == 0)
            break;
        Text.append(Buffer, 0, Got);
    }
    EXPECT_TRUE(Source.SizeIsUpperBound());
    // Size() is only a bound here, so equality with the text's length would be too strict.
    EXPECT_GE(Source.Size(), Text.size());
    return Text;
}

std::string SomeText(std::size_t Lines) {
    // A fixed seed, so that a failure repeats with the same text.
    std::mt19937 Random(5);
    std::string Text;
    for (std::size_t I = 0; I < Lines; ++I)
        Text += std::to_string(I) + "\t2026-09-01 10:00:00\t" + std::to_string(Random() % 999) +
                "\tTRUE\tFALSE\tS\td " + std::to_string(Random()) + "\r\n";
    return Text;
}

TEST_F(GzipSourceTest, GivesTheTextWhateverTheBuffer) {
    const std::string Text = SomeText(20000);
    const std::string File = Write(".gz", test::GzipBytes(Text));
    // 20000 lines of at most 57 bytes stay below the 2 MiB of the last buffer, which thus has room
    // for the whole text.
    for (const std::size_t Chunk :
         {std::size_t{1}, std::size_t{7}, std::size_t{4096}, std::size_t{2} << 20})
        EXPECT_EQ(ReadAll(File, Chunk), Text) << Chunk;
}

// The archive's bytes as they are, a mark included: what they say is the text's to tell.
TEST_F(GzipSourceTest, ReadsMembersOneAfterAnother) {
    // The literal is split because a hex escape takes every hex digit that follows: "\xBF1" would
    // be read as one escape.
    const std::string First = "\xEF\xBB\xBF"
                              "1\t2026-09-01 10:00:00\t5\tTRUE\tFALSE\tS\ta\r\n";
    const std::string Second = "2\t2026-09-01 10:00:01\t6\tTRUE\tFALSE\tS\tb\r\n";
    // Zero bytes after the last member are padding and must end the text quietly, unlike the
    // "garbage" of the damaged cases.
    const std::string File =
        Write(".gz", test::GzipBytes(First) + test::GzipBytes(Second) + std::string(16, '\0'));
    EXPECT_EQ(ReadAll(File, 4096), First + Second);
}

TEST_F(GzipSourceTest, ADamagedArchiveIsAReadErrorThatSaysSo) {
    const std::string Packed = test::GzipBytes(SomeText(5000));
    std::string Flipped = Packed;
    // A gzip member ends with a 4-byte check sum and a 4-byte length, so the sixth byte from the
    // end lies in the check sum; the packed data before it stays intact.
    Flipped[Flipped.size() - 6] =
        static_cast<char>(Flipped[Flipped.size() - 6] ^ 0x55); // check sum
    struct TCase {
        const char* Name;
        std::string Bytes;
        const char* Reason;
    };
    // CutInTrailer leaves 5 of the 8 trailer bytes: the packed data is complete, yet the archive
    // must still be refused.
    const std::vector<TCase> Cases = {
        {"CutShort", Packed.substr(0, Packed.size() / 2), "cut short"},
        {"CutInTrailer", Packed.substr(0, Packed.size() - 3), "cut short"},
        {"BadCheckSum", Flipped, "incorrect data check"},
        {"NotGzip", SomeText(3), "incorrect header check"},
        {"Empty", "", "empty file"},
        {"GarbageAfter", Packed + "garbage", "incorrect header check"},
    };
    for (const TCase& Case : Cases) {
        const std::string File = Write(std::string(Case.Name) + ".gz", Case.Bytes);
        try {
            ReadAll(File, 65536);
            ADD_FAILURE() << Case.Name << ": no error";
        } catch (const TReadError& Error) {
            EXPECT_NE(
                std::string(Error.what()).find(std::string("damaged gzip archive (") + Case.Reason),
                std::string::npos)
                << Case.Name << ": " << Error.what();
        }
    }
}

TEST_F(GzipSourceTest, ReadsAgainFromTheStart) {
    const std::string Text = SomeText(3000);
    TGzipSource Source(TInputFile::Open(Write(".gz", test::GzipBytes(Text))));
    std::string Buffer(1000, '\0');
    // Stops at most 1000 bytes into a far longer text, so the rewind happens in the middle of
    // unpacking.
    ASSERT_GT(Source.Read(Buffer.data(), Buffer.size()), 0u);
    Source.Rewind();
    std::string Again;
    while (const std::size_t Got = Source.Read(Buffer.data(), Buffer.size()))
        Again.append(Buffer, 0, Got);
    EXPECT_EQ(Again, Text);
}

TEST(GzipName, IsToldByItsEnd) {
    EXPECT_TRUE(IsGzipName("ERRORS.log.2.gz"));
    EXPECT_TRUE(IsGzipName("A.GZ"));
    EXPECT_FALSE(IsGzipName("ERRORS.log"));
    // The dot is needed: neither a bare "gz" nor the ending "tgz" counts.
    EXPECT_FALSE(IsGzipName("gz"));
    EXPECT_FALSE(IsGzipName("file.tgz"));
}

} // namespace
} // namespace vok::detail
