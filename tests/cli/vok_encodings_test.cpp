// SPDX-License-Identifier: GPL-3.0-or-later
// `vok` answers the same, byte for byte, for a log written with a UTF-8 byte-order mark or in
// UTF-16 as for the same log in UTF-8, through the streamed readers and the loader alike; other
// encodings get a message that names them.

#include "run_vok.h"
#include "tests/support/encoded_copies.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vok::test {
namespace {

using namespace std::string_literals;

std::string SampleText() {
    // A description beyond ASCII, in two-, three- and four-byte characters.
    return ReadFileBytes(std::string(VOK_FIXTURES_DIR) + "/../../examples/ERRORS.log") +
           "421\t2026-09-30 23:59:59.999\t205\tTRUE\tFALSE\tAchse\t\xc3\x9c"
           "bertemperatur \xe6\xb8\xa9\xe5\xba\xa6 \xf0\x9f\x94\xa5\r\n";
}

TEST(VokEncodings, EveryEncodingPrintsTheSameBytesAsUtf8) {
    const std::vector<std::vector<std::string>> Commands = {
        {"summary", "--all-dates"},              // streamed
        {"summary", "--all-dates", "--context"}, // loaded
        {"search", "--all-dates"},               // streamed, every row
        {"search", "--all-dates", "--keyword", "temperatur"},
        {"search", "--all-dates", "--regex", "slave .* state"}, // loaded
        {"trend", "--all-dates", "--by", "week"},
        {"health", "--all-dates"}, // streamed
    };
    const TScratchFolder Folder;
    const std::string Text = SampleText();
    for (const std::vector<std::string>& Command : Commands) {
        std::vector<std::string> Args = Command;
        const auto Run = [&](TCopyEncoding Encoding) {
            const std::string Path =
                (Folder.Path() / (std::string(NameOf(Encoding)) + ".log")).string();
            WriteFileBytes(Path, EncodedCopy(Text, Encoding));
            std::vector<std::string> WithFile = Args;
            WithFile.insert(WithFile.begin() + 1, Path);
            TVokResult Result = RunVok(WithFile);
            // The answer names no file, but a message would.
            EXPECT_EQ(Result.Stderr.find(Path), std::string::npos) << Result.Stderr;
            return Result;
        };
        const TVokResult Expected = Run(TCopyEncoding::Utf8);
        ASSERT_EQ(Expected.ExitCode, 0) << Command[0] << ": " << Expected.Stderr;
        ASSERT_FALSE(Expected.Stdout.empty()) << Command[0];
        for (const TCopyEncoding Encoding : CopyEncodings) {
            const TVokResult Result = Run(Encoding);
            EXPECT_EQ(Result.ExitCode, 0) << Command[0] << " " << NameOf(Encoding);
            EXPECT_EQ(Result.Stdout, Expected.Stdout) << Command[0] << " " << NameOf(Encoding);
            EXPECT_EQ(Result.Stderr, Expected.Stderr) << Command[0] << " " << NameOf(Encoding);
        }
    }
}

TEST(VokEncodings, UnsupportedEncodingsAreNamedNotCalledBadlyFormatted) {
    const std::string Line = "1\t2026-09-01 07:01:40.221\t1105\tTRUE\tFALSE\tMotion\tVelocity\r\n";
    const TScratchFolder Folder;
    const std::string Path = (Folder.Path() / "wide.log").string();
    WriteFileBytes(Path, Utf16Bytes(Line + Line, false));
    for (const std::vector<std::string>& Command :
         std::vector<std::vector<std::string>>{{"summary", Path, "--all-dates"},
                                               {"search", Path, "--all-dates"},
                                               {"trend", Path, "--all-dates"},
                                               {"health", Path, "--all-dates"}}) {
        const TVokResult Result = RunVok(Command);
        EXPECT_NE(Result.ExitCode, 0) << Command[0];
        EXPECT_NE(Result.Stderr.find("UTF-16 without a byte-order mark is not supported"),
                  std::string::npos)
            << Command[0] << ": " << Result.Stderr;
        EXPECT_EQ(Result.Stderr.find("Improperly formatted"), std::string::npos) << Result.Stderr;
        EXPECT_TRUE(Result.Stdout.empty()) << Command[0];
    }
}

} // namespace
} // namespace vok::test
