// SPDX-License-Identifier: GPL-3.0-or-later
#include "pattern_texts.h"

#include "decimal.h"

#include <algorithm>

namespace vok {

namespace {

// Where Offset lies in Text for a person: UTF-8 characters counted from 1 (a continuation byte
// does not start one).
std::size_t CharacterNumber(std::string_view Text, std::size_t Offset) {
    // Only the bytes before Offset count, and an offset past the end takes in the whole text.
    const std::string_view Before = Text.substr(0, std::min(Offset, Text.size()));
    const auto Continuations = std::count_if(Before.begin(), Before.end(), [](char C) {
        // UTF-8 continuation bytes have the form 10xxxxxx, so the top two bits are enough to tell
        // them.
        return (static_cast<unsigned char>(C) & 0xC0) == 0x80;
    });
    // With "é(" and Offset 2, two bytes lie before and one of them is a continuation: 2 - 1 + 1 =
    // 2, so the parenthesis is character 2.
    return Before.size() - static_cast<std::size_t>(Continuations) + 1;
}

} // namespace

std::string PatternErrorText(std::string_view Pattern, const TPatternError& Error) {
    std::string Text = "Invalid pattern \"";
    Text += Pattern;
    Text += "\": ";
    Text += Error.Reason;
    // An empty pattern also ends up here, since any offset is at least its size of 0.
    if (Error.Offset >= Pattern.size()) {
        Text += " at the end of the pattern.";
    } else {
        Text += " at character ";
        AppendDecimal(Text, CharacterNumber(Pattern, Error.Offset));
        Text += '.';
    }
    return Text;
}

std::string PatternTooComplexText(std::string_view Pattern, const TErrorList& Errors,
                                  std::size_t Index) {
    // Mind the argument order: the overload called here takes the index before the record. Index
    // must be valid in Errors.
    return PatternTooComplexText(Pattern, Index, Errors[Index]);
}

std::string PatternTooComplexText(std::string_view Pattern, std::size_t Index,
                                  const TErrorRec& Rec) {
    std::string Text = "Pattern \"";
    Text += Pattern;
    Text += "\" is too complex: matching it against record ";
    // Index counts from 0, while the message numbers records from 1.
    AppendDecimal(Text, Index + 1);
    Text += " (";
    Text += Rec.DateText;
    // A record without a time reads "(DATE, code C)", with no stray blank before the comma.
    if (!Rec.TimeText.empty()) {
        Text += ' ';
        Text += Rec.TimeText;
    }
    Text += ", code ";
    Text += Rec.CodeText;
    Text += ") took more work than allowed, so nothing was listed. Nested repetition such as "
            "\"(a+)+\" can take time that doubles with every character; write the pattern "
            "without it.";
    return Text;
}

} // namespace vok
