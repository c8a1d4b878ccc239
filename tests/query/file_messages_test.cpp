// SPDX-License-Identifier: GPL-3.0-or-later
#include "query/file_messages.h"

#include "log/loader.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace vok {
namespace {

TEST(FileMessages, NameTheFileAndTheReason) {
    EXPECT_EQ(ReadFailureText("a b.txt", "Input/output error"),
              "Unable to read file \"a b.txt\": Input/output error");
    EXPECT_EQ(CreateFailureText("r.txt", "Permission denied"),
              "Unable to create file \"r.txt\": Permission denied");
    EXPECT_EQ(WriteFailureText("r.txt", "No space left on device"),
              "Unable to write file \"r.txt\": No space left on device");
}

// Only a failed read is worded as one: a load that ran out of memory or met a file too large
// says so alone, never under "Unable to read file".
TEST(FileMessages, EachLoadFailureInItsOwnWords) {
    EXPECT_EQ(LoadFailureText("E.txt", TReadError("Input/output error")),
              "Unable to read file \"E.txt\": Input/output error");
    EXPECT_EQ(LoadFailureText("E.txt", TNoMemoryError("Not enough memory to load file.")),
              "Not enough memory to load file.");
    EXPECT_EQ(LoadFailureText("E.txt", TTooLargeError("Line 3 is too long.")),
              "Line 3 is too long.");
    EXPECT_EQ(LoadFailureText("E.txt", TFileChangedError()), "The file changed while it was read");
    EXPECT_EQ(LoadFailureText("E.txt", std::bad_alloc()),
              "Not enough memory to load file \"E.txt\".");
    EXPECT_EQ(LoadFailureText("E.txt", std::runtime_error("Resource temporarily unavailable")),
              "Unable to read file \"E.txt\": Resource temporarily unavailable");
}

} // namespace
} // namespace vok
