// SPDX-License-Identifier: GPL-3.0-or-later
#include "report.h"

#include "log/day_number.h"

#include "decimal.h"

#include <algorithm>
#include <optional>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <langinfo.h>
#include <locale.h>
#endif

namespace vok {

namespace {

void AppendPadded(std::string& Text, std::string_view Cell, std::size_t Width) {
    // Right-justified in Width bytes; a longer cell is written whole, never cut.
    if (Cell.size() < Width)
        Text.append(Width - Cell.size(), ' ');
    Text += Cell;
}

// Pads 0 to 9 with one zero, so 7 becomes "07"; any other value is written as it is, without being
// cut to two digits.
void AppendTwoDigits(std::string& Text, int Value) {
    if (Value >= 0 && Value < 10)
        Text += '0';
    AppendDecimal(Text, Value);
}

// Adds to Line without clearing it, which lets ReportText build its rows directly in the whole
// text. The widths follow the heading in HeadLines: 5 and 6 bytes end under the last character of
// "Freq.", and after two blanks the source starts under "Source". The source is not padded, so
// descriptions need not line up.
void AppendTableLine(std::string& Line, const TReportRow& Row) {
    AppendPadded(Line, Row.CodeText, 5);
    AppendPadded(Line, Row.Count, 6);
    Line += "  ";
    Line += Row.Source;
    Line += "  ";
    Line += Row.Description;
}

// The same line into pieces, the long texts referred to; Line is the room to make the rest in.
void AppendTableLine(TReportBytes& Bytes, std::string& Line, const TReportRowView& Row) {
    // Line is reused from row to row, so it must be emptied first; Append copies it, which makes
    // that harmless to earlier rows.
    Line.clear();
    AppendPadded(Line, Row.CodeText, 5);
    AppendPadded(Line, Row.Count, 6);
    Line += "  ";
    Bytes.Append(Line);
    // Source and description may be kept as views, so the memory they point to must outlive Bytes.
    // Code and count are copied by way of Line.
    Bytes.AppendHeld(Row.Source);
    Bytes.Append("  ");
    Bytes.AppendHeld(Row.Description);
}

// The lines above the table's rows, a table of RowCount rows.
std::vector<std::string> HeadLines(const TReportInput& Input, std::size_t RowCount) {
    std::vector<std::string> Lines;
    // Ten is the number of lines made here; the room for RowCount more serves ReportLines, which
    // adds its rows to the same vector.
    Lines.reserve(10 + RowCount);
    Lines.emplace_back(ReportTitle);
    Lines.push_back("File: " + Input.LoadedFile);
    Lines.push_back("Generated: " + Input.Generated);
    Lines.emplace_back();
    Lines.push_back("Num of Errors: " + DecimalText(Input.Total));
    Lines.push_back("Unique Errors: " + DecimalText(Input.UniqueCount));
    std::string Scope = Input.NonRecoverableOnly ? "Showing top " : "Displaying top ";
    AppendDecimal(Scope, RowCount);
    Scope += Input.NonRecoverableOnly ? " non-recoverable errors from " : " errors from ";
    Scope += Input.FirstDate;
    Scope += " to ";
    Scope += Input.LastDate;
    Scope += '.';
    Lines.push_back(std::move(Scope));
    Lines.emplace_back();
    Lines.emplace_back("Err#  Freq.  Source  Error Description");
    // A string of 59 dashes, from the constructor that takes a count and a character.
    Lines.emplace_back(59, '-');
    return Lines;
}

} // namespace

std::vector<std::string> ReportLines(const TReportInput& Input) {
    std::vector<std::string> Lines = HeadLines(Input, Input.Rows.size());
    for (const TReportRow& Row : Input.Rows)
        AppendTableLine(Lines.emplace_back(), Row);
    return Lines;
}

std::string ReportText(const TReportInput& Input) {
    // The rows go straight into the text, not through lines of their own: a description may be
    // a gigabyte.
    const std::vector<std::string> Head = HeadLines(Input, Input.Rows.size());
    // The size is summed first so that the text is allocated once, rather than grown and copied
    // again while large descriptions are added.
    std::size_t Size = 0;
    for (const std::string& Line : Head)
        Size += Line.size() + 2;
    // Each cell counts with at least its padded width. The 8 bytes more cover the two gaps of two
    // blanks and the line end, which take 6.
    for (const TReportRow& Row : Input.Rows)
        Size += std::max<std::size_t>(Row.CodeText.size(), 5) +
                std::max<std::size_t>(Row.Count.size(), 6) + Row.Source.size() +
                Row.Description.size() + 8;
    std::string Text;
    Text.reserve(Size);
    for (const std::string& Line : Head) {
        Text += Line;
        Text += "\r\n";
    }
    for (const TReportRow& Row : Input.Rows) {
        AppendTableLine(Text, Row);
        Text += "\r\n";
    }
    return Text;
}

void TReportBytes::Append(std::string_view Text) {
    if (Text.empty())
        return;
    // Copied text joins the last piece if that one is owned, so a run of short appends stays one
    // piece. After a referred piece a new string is started, which keeps the order of the output.
    if (Order_.empty() || !Order_.back().Owned) {
        // The index is taken before the string is added, so it is the new string's own. Indexes,
        // unlike pointers, stay right when Owned_ grows.
        Order_.push_back({true, Owned_.size()});
        Owned_.emplace_back();
    }
    Owned_.back() += Text;
}

void TReportBytes::AppendHeld(std::string_view Text) {
    // Short texts are copied, as a piece of their own would gain little; only texts of
    // ReferredBytes or more are referred to, and those must stay alive and unchanged as long as
    // the pieces are used.
    if (Text.size() < ReferredBytes) {
        Append(Text);
        return;
    }
    Order_.push_back({false, Held_.size()});
    Held_.push_back(Text);
}

// The views point into this object's own strings as well as the callers' texts, so they must not
// be used after a further Append or after the object is gone.
std::vector<std::string_view> TReportBytes::Pieces() const {
    std::vector<std::string_view> Pieces;
    Pieces.reserve(Order_.size());
    for (const TPiece& Piece : Order_)
        Pieces.push_back(Piece.Owned ? std::string_view(Owned_[Piece.Index]) : Held_[Piece.Index]);
    return Pieces;
}

std::string TReportBytes::Joined() const {
    const std::vector<std::string_view> All = Pieces();
    std::size_t Size = 0;
    for (const std::string_view Piece : All)
        Size += Piece.size();
    std::string Text;
    Text.reserve(Size);
    for (const std::string_view Piece : All)
        Text += Piece;
    return Text;
}

TReportBytes ReportBytesOf(const TReportInput& Input, std::span<const TReportRowView> Rows) {
    TReportBytes Bytes;
    // The head lines live only as long as this loop, so they have to go through Append, which
    // copies, and not AppendHeld.
    for (const std::string& Line : HeadLines(Input, Rows.size())) {
        Bytes.Append(Line);
        Bytes.Append("\r\n");
    }
    std::string Line;
    for (const TReportRowView& Row : Rows) {
        AppendTableLine(Bytes, Line, Row);
        Bytes.Append("\r\n");
    }
    return Bytes;
}

std::string ReportTimestamp(const std::tm& LocalTime, std::string_view TimeSeparator) {
    std::string Text;
    // tm_year counts from 1900 and tm_mon, below, from 0.
    const int Year = LocalTime.tm_year + 1900;
    // Fills the year up to four digits: 7 gets three zeros, 85 two and 999 one.
    if (Year >= 0 && Year < 1000)
        Text.append(Year < 10 ? 3 : Year < 100 ? 2 : 1, '0');
    AppendDecimal(Text, Year);
    Text += '-';
    AppendTwoDigits(Text, LocalTime.tm_mon + 1);
    Text += '-';
    AppendTwoDigits(Text, LocalTime.tm_mday);
    Text += ' ';
    AppendTwoDigits(Text, LocalTime.tm_hour);
    Text += TimeSeparator;
    AppendTwoDigits(Text, LocalTime.tm_min);
    Text += TimeSeparator;
    AppendTwoDigits(Text, LocalTime.tm_sec);
    return Text;
}

std::string TimeSeparatorOfFormat(std::string_view TimeFormat) {
    // Walk the conversions; remember the literal text after the hour and after the minutes.
    std::optional<std::string_view> AfterHour;
    std::optional<std::string_view> AfterMinute;
    bool HasSeconds = false;
    std::size_t Pos = 0;
    while (Pos < TimeFormat.size()) {
        if (TimeFormat[Pos] != '%') {
            ++Pos;
            continue;
        }
        std::size_t ConversionAt = Pos + 1;
        // An E or O modifier is passed over, so "%OH" is read as "%H".
        if (ConversionAt < TimeFormat.size() &&
            (TimeFormat[ConversionAt] == 'E' || TimeFormat[ConversionAt] == 'O'))
            ++ConversionAt;
        // A lone '%' at the end has no conversion to read; what was found so far is still judged
        // below.
        if (ConversionAt >= TimeFormat.size())
            break;
        const char Conversion = TimeFormat[ConversionAt];
        const std::size_t LiteralStart = ConversionAt + 1;
        std::size_t LiteralEnd = TimeFormat.find('%', LiteralStart);
        if (LiteralEnd == std::string_view::npos)
            LiteralEnd = TimeFormat.size();
        const std::string_view Literal = TimeFormat.substr(LiteralStart, LiteralEnd - LiteralStart);
        switch (Conversion) {
        case 'T': // %H:%M:%S
        case 'R': // %H:%M
        case 'r': // %I:%M:%S %p
            return ":";
        case 'H':
        case 'I':
        case 'k':
        case 'l':
            // Only the first hour counts, and minutes only once an hour has been seen.
            if (!AfterHour)
                AfterHour = Literal;
            break;
        case 'M':
            if (AfterHour && !AfterMinute)
                AfterMinute = Literal;
            break;
        case 'S':
            HasSeconds = true;
            break;
        default:
            break;
        }
        Pos = LiteralEnd;
    }
    // Without an hour, a text after it and minutes there is no separator to take.
    if (!AfterHour || AfterHour->empty() || !AfterMinute)
        return ":";
    // One separator has to serve both places, so "%H.%M.%S" gives "." but "%H.%M:%S" falls back to
    // ":". Without seconds the text after the minutes is no separator and is not compared.
    if (HasSeconds && *AfterMinute != *AfterHour)
        return ":";
    // A letter or digit marks a unit rather than a separator: "%Hh%M" gives ":".
    for (const char C : *AfterHour) {
        const bool AsciiAlnum =
            (C >= '0' && C <= '9') || (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z');
        if (AsciiAlnum)
            return ":";
    }
    return std::string(*AfterHour);
}

std::string LocaleTimeSeparator() {
#ifdef _WIN32
    wchar_t Wide[8] = {};
    const int WideLength = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_STIME, Wide, 8);
    // The length includes the closing null, so 1 means an empty separator and 0 a failed call.
    if (WideLength <= 1)
        return ":";
    char Narrow[32] = {};
    // Passing WideLength - 1 leaves the null out, so the result holds only the separator. At most
    // 7 UTF-16 units of up to 3 bytes each make 21 bytes, which fit in Narrow.
    const int NarrowLength = WideCharToMultiByte(CP_UTF8, 0, Wide, WideLength - 1, Narrow,
                                                 static_cast<int>(sizeof Narrow), nullptr, nullptr);
    if (NarrowLength <= 0)
        return ":";
    return std::string(Narrow, static_cast<std::size_t>(NarrowLength));
#else
    // A locale object of its own rather than setlocale, so the process's locale stays untouched.
    const locale_t UserLocale = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
    if (UserLocale == static_cast<locale_t>(0))
        return ":";
    const char* Format = nl_langinfo_l(T_FMT, UserLocale);
    // The format belongs to UserLocale, so the separator is copied out of it before the locale is
    // freed.
    std::string Separator = TimeSeparatorOfFormat(Format ? Format : "");
    freelocale(UserLocale);
    return Separator;
#endif
}

std::string ReportTimestampNow() {
    return ReportTimestamp(LocalTimeNow(), LocaleTimeSeparator());
}

// The rows follow the order of Shown, whose indexes must be valid in Summary. The texts are
// copied, so the rows can be used after Summary is gone.
std::vector<TReportRow> ReportRowsOf(const TSummaryList& Summary,
                                     const std::vector<std::size_t>& Shown) {
    std::vector<TReportRow> Rows;
    Rows.reserve(Shown.size());
    for (const std::size_t Index : Shown) {
        const TSummaryRec& Rec = Summary[Index];
        Rows.push_back(TReportRow{std::string(Rec.CodeText), DecimalText(Rec.Count),
                                  std::string(Rec.Source), std::string(Rec.Description)});
    }
    return Rows;
}

// Like ReportRowsOf but without making copies of the long texts here, for ReportBytesOf; keep
// Summary alive and unchanged while the rows or the bytes made from them are in use.
std::vector<TReportRowView> ReportRowViewsOf(const TSummaryList& Summary,
                                             const std::vector<std::size_t>& Shown) {
    std::vector<TReportRowView> Rows;
    Rows.reserve(Shown.size());
    for (const std::size_t Index : Shown) {
        const TSummaryRec& Rec = Summary[Index];
        Rows.push_back(
            TReportRowView{Rec.CodeText, DecimalText(Rec.Count), Rec.Source, Rec.Description});
    }
    return Rows;
}

} // namespace vok
