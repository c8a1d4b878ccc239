// SPDX-License-Identifier: GPL-3.0-or-later
#include "text_encoding.h"

namespace vok::detail {

namespace {

bool StartsWith(std::string_view Bytes, std::string_view Mark) noexcept {
    return Bytes.substr(0, Mark.size()) == Mark;
}

// The first line's bytes, as far as the probe goes: a UTF-16 line end ("\n\0" or "\0\n") ends it
// as well, so the test below never looks past it.
std::string_view FirstLine(std::string_view Bytes) noexcept {
    const std::size_t End = Bytes.find('\n');
    return End == std::string_view::npos ? Bytes : Bytes.substr(0, End);
}

// Whether Line reads as text written Width bytes a character without a mark: in nearly every
// group of Width bytes, the byte at Kept is not NUL and all the others are (a character beyond
// the first 256 may break the pattern now and then).
bool LooksWide(std::string_view Line, std::size_t Width, std::size_t Kept) noexcept {
    const std::size_t Groups = Line.size() / Width;
    // Two characters make no pattern.
    if (Groups < 3)
        return false;
    std::size_t Matching = 0;
    for (std::size_t G = 0; G < Groups; ++G) {
        bool Matches = true;
        for (std::size_t B = 0; B < Width; ++B)
            Matches = Matches && (Line[G * Width + B] == '\0') != (B == Kept);
        Matching += Matches ? 1 : 0;
    }
    return Matching * 4 >= Groups * 3;
}

} // namespace

TTextEncoding DetectEncoding(std::string_view FirstBytes) noexcept {
    using namespace std::string_view_literals;
    if (StartsWith(FirstBytes, "\xEF\xBB\xBF"sv))
        return TTextEncoding::Utf8Marked;
    // The UTF-32 little-endian mark starts with the UTF-16 one.
    if (StartsWith(FirstBytes, "\xFF\xFE\0\0"sv))
        return TTextEncoding::Utf32Le;
    if (StartsWith(FirstBytes, "\0\0\xFE\xFF"sv))
        return TTextEncoding::Utf32Be;
    if (StartsWith(FirstBytes, "\xFF\xFE"sv))
        return TTextEncoding::Utf16Le;
    if (StartsWith(FirstBytes, "\xFE\xFF"sv))
        return TTextEncoding::Utf16Be;
    // A line end written in UTF-16 or UTF-32 has its NULs on either side of the LF: the line is
    // cut before the LF, and written big-endian it keeps NULs of the line end that are left off.
    const std::string_view Line = FirstLine(FirstBytes);
    if (Line.find('\0') == std::string_view::npos)
        return TTextEncoding::Utf8;
    for (const std::size_t Width : {std::size_t{4}, std::size_t{2}}) {
        const std::string_view Whole = Line.substr(0, Line.size() - Line.size() % Width);
        if (LooksWide(Whole, Width, 0) || LooksWide(Whole, Width, Width - 1))
            return Width == 4 ? TTextEncoding::Utf32Unmarked : TTextEncoding::Utf16Unmarked;
    }
    return TTextEncoding::Utf8;
}

std::size_t MarkBytesOf(TTextEncoding Encoding) noexcept {
    switch (Encoding) {
    case TTextEncoding::Utf8Marked:
        return 3;
    case TTextEncoding::Utf16Le:
    case TTextEncoding::Utf16Be:
        return 2;
    case TTextEncoding::Utf32Le:
    case TTextEncoding::Utf32Be:
        return 4;
    case TTextEncoding::Utf8:
    case TTextEncoding::Utf16Unmarked:
    case TTextEncoding::Utf32Unmarked:
        break;
    }
    return 0;
}

bool IsUtf16(TTextEncoding Encoding) noexcept {
    return Encoding == TTextEncoding::Utf16Le || Encoding == TTextEncoding::Utf16Be;
}

std::string UnreadEncodingMessage(TTextEncoding Encoding, const std::string& FileName) {
    const std::string Advice = "; save it as UTF-8 or as UTF-16 with a byte-order mark: ";
    switch (Encoding) {
    case TTextEncoding::Utf32Le:
        return "UTF-32 (little-endian byte-order mark) is not supported" + Advice + FileName;
    case TTextEncoding::Utf32Be:
        return "UTF-32 (big-endian byte-order mark) is not supported" + Advice + FileName;
    case TTextEncoding::Utf16Unmarked:
        return "UTF-16 without a byte-order mark is not supported" + Advice + FileName;
    case TTextEncoding::Utf32Unmarked:
        return "UTF-32 without a byte-order mark is not supported" + Advice + FileName;
    case TTextEncoding::Utf8:
    case TTextEncoding::Utf8Marked:
    case TTextEncoding::Utf16Le:
    case TTextEncoding::Utf16Be:
        break;
    }
    return {};
}

std::string UnfollowedEncodingMessage(TTextEncoding Encoding, const std::string& FileName) {
    if (IsUtf16(Encoding))
        return "Following a UTF-16 file is not supported; it can be read as it stands, or "
               "followed once written as UTF-8: " +
               FileName;
    return UnreadEncodingMessage(Encoding, FileName);
}

} // namespace vok::detail
