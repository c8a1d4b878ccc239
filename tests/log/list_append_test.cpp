// SPDX-License-Identifier: GPL-3.0-or-later
// One list's records joining another's end in place: the records and their code groups as a load
// of all the lines gives them, the earlier records where they were, and a list without room left
// as it was.

#include "log/list_append.h"
#include "log/loader.h"

#include <gtest/gtest.h>

#include <string>

namespace vok {
namespace {

std::string Line(const std::string& Code, const std::string& Text, const char* End = "\n") {
    return "1\t2026-09-01 10:00:00\t" + Code + "\tTRUE\tFALSE\tS\t" + Text + End;
}

TErrorList Loaded(const std::string& Bytes, bool WithRoom) {
    TErrorList Errors;
    std::string ErrMsg;
    const bool Done = WithRoom ? LoadErrorsBytesWithRoom(Bytes, "list", Errors, ErrMsg)
                               : LoadErrorsBytes(Bytes, "list", Errors, ErrMsg);
    EXPECT_TRUE(Done) << ErrMsg;
    return Errors;
}

TEST(AppendErrorRecords, TheRecordsJoinAsALoadOfEveryLineGivesThem) {
    TErrorList Errors = Loaded(Line("5", "first") + Line("0x1f", "second"), true);
    const char* const FirstLine = Errors.LineStartAt(0);
    // CR line ends, a blank line, a last line without its end, a group met before in another case.
    const TErrorList More =
        Loaded(Line("7", "third", "\r\n") + "\r\n" + Line("0X1F", "fourth", ""), false);
    ASSERT_TRUE(AppendErrorRecords(Errors, More));

    const TErrorList Whole = Loaded(Line("5", "first") + Line("0x1f", "second") +
                                        Line("7", "third") + Line("0X1F", "fourth"),
                                    false);
    ASSERT_EQ(Errors.size(), Whole.size());
    ASSERT_EQ(Errors.GroupCount(), Whole.GroupCount());
    for (std::size_t R = 0; R < Whole.size(); ++R) {
        EXPECT_EQ(Errors[R].CodeText, Whole[R].CodeText) << R;
        EXPECT_EQ(Errors[R].Description, Whole[R].Description) << R;
        EXPECT_EQ(Errors.GroupAt(R), Whole.GroupAt(R)) << R;
        EXPECT_EQ(Errors.DayNumberAt(R), Whole.DayNumberAt(R)) << R;
    }
    // What viewed the list before still does.
    EXPECT_EQ(Errors.LineStartAt(0), FirstLine);
}

TEST(AppendErrorRecords, AListWithoutRoomIsLeftAsItWas) {
    TErrorList Errors = Loaded(Line("5", "first"), false);
    const std::string Before(Errors.Bytes());
    EXPECT_FALSE(AppendErrorRecords(Errors, Loaded(Line("7", "more"), false)));
    EXPECT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Errors.Bytes(), Before);
    EXPECT_EQ(Errors.GroupCount(), 1u);
}

} // namespace
} // namespace vok
