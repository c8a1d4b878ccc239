// SPDX-License-Identifier: GPL-3.0-or-later
#include "text.h"

namespace vok {

// Trims and capitalises text byte by byte, whatever the locale; TrimBlanks returns a view into the
// caller's bytes, which must outlive it.
std::string_view TrimBlanks(std::string_view Text) noexcept {
    std::size_t First = 0;
    std::size_t End = Text.size();
    // Unsigned, or UTF-8 bytes above 127 could compare as negative and be trimmed.
    while (First < End && static_cast<unsigned char>(Text[First]) <= 32)
        ++First;
    while (End > First && static_cast<unsigned char>(Text[End - 1]) <= 32)
        --End;
    return Text.substr(First, End - First);
}

std::string AsciiUpper(std::string_view Text) {
    std::string Upper(Text);
    for (char& C : Upper) {
        if (C >= 'a' && C <= 'z')
            C = static_cast<char>(C - ('a' - 'A'));
    }
    return Upper;
}

} // namespace vok
