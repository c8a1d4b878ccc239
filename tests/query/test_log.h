// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// ERRORS text built from a few fields, loaded the way a file is.

#include "log/loader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vok::test {

struct TLine {
    std::string Date; // YYYY-MM-DD
    std::string Code;
    std::string Source = "S";
    std::string Description = "d";
    std::string Time = "10:00:00";
};

inline std::string ErrorsText(const std::vector<TLine>& Lines) {
    std::string Text;
    for (const TLine& L : Lines) {
        Text += "C\t" + L.Date + " " + L.Time + "\t" + L.Code + "\tTRUE\tFALSE\t" + L.Source +
                "\t" + L.Description + "\r\n";
    }
    return Text;
}

inline TErrorList LoadLines(const std::vector<TLine>& Lines) {
    TErrorList Errors;
    std::string ErrMsg;
    EXPECT_TRUE(LoadErrorsBytes(ErrorsText(Lines), "ERRORS.txt", Errors, ErrMsg)) << ErrMsg;
    return Errors;
}

} // namespace vok::test
