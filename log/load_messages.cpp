// SPDX-License-Identifier: GPL-3.0-or-later
#include "load_messages.h"

#include <algorithm>

namespace vok {

namespace {

// Control bytes would garble a terminal or a message box; a tab is a column's end and stays.
bool IsControlByte(char C) noexcept {
    // Where char is signed, bytes from 0x80 up are negative and would pass for control bytes
    // without the cast.
    const auto Byte = static_cast<unsigned char>(C);
    return (Byte < 0x20 && C != '\t') || Byte == 0x7f;
}

// The length of Head without a UTF-8 character that its end cuts in two.
std::size_t WholeCharacters(std::string_view Head) noexcept {
    // Walks back over continuation bytes to the last character's first byte. Three steps are
    // enough, as a cut character has at most three bytes left.
    for (std::size_t Back = 1; Back <= 3 && Back <= Head.size(); ++Back) {
        const auto Byte = static_cast<unsigned char>(Head[Head.size() - Back]);
        if ((Byte & 0xc0) == 0x80)
            continue;
        // A Head ending in E2 82 finds E2 at Back 2 with Length 3, so both bytes go; one ending in
        // C3 A9 has Length 2 and keeps them.
        const std::size_t Length = Byte >= 0xf0 ? 4 : Byte >= 0xe0 ? 3 : Byte >= 0xc0 ? 2 : 1;
        return Length > Back ? Head.size() - Back : Head.size();
    }
    return Head.size();
}

void AppendQuoted(std::string& Message, std::string_view Line, std::uint64_t LineSize) {
    // Line may hold only the start of the bad line, which its size against LineSize shows.
    const bool Whole = Line.size() == LineSize && LineSize <= QuotedLineBytes;
    if (Whole && std::none_of(Line.begin(), Line.end(), IsControlByte)) {
        Message.append(Line);
        return;
    }
    std::string_view Head = Line.substr(0, QuotedLineBytes);
    if (!Whole)
        Head = Head.substr(0, WholeCharacters(Head));
    static constexpr char Hex[] = "0123456789abcdef";
    for (const char C : Head) {
        if (IsControlByte(C)) {
            const auto Byte = static_cast<unsigned char>(C);
            // High half first: byte 0x1b is written as \x1b.
            Message.append({'\\', 'x', Hex[Byte >> 4], Hex[Byte & 0xf]});
        } else {
            Message += C;
        }
    }
    if (!Whole)
        Message.append("...");
    // A short line quoted whole for its control bytes gets its length too, but no dots.
    Message.append(" (").append(std::to_string(LineSize)).append(" bytes)");
}

} // namespace

std::string UnableToOpenMessage(std::string_view FileName) {
    std::string Message = "Unable to open file: ";
    return Message.append(FileName);
}

std::string BadLineMessage(std::uint64_t LineNumber, std::string_view Line,
                           std::uint64_t LineSize) {
    static constexpr std::string_view Text =
        "Improperly formatted ERRORS file, or file corrupted!\r\nLine ";
    std::string Message;
    Message.append(Text).append(std::to_string(LineNumber)).append(": ");
    AppendQuoted(Message, Line, LineSize);
    return Message;
}

std::string NoRecordsMessage(std::string_view FileName) {
    std::string Message = "No error records found in file: ";
    return Message.append(FileName);
}

} // namespace vok
