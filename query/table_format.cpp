// SPDX-License-Identifier: GPL-3.0-or-later
#include "table_format.h"

#include <algorithm>
#include <utility>

namespace vok {

std::optional<TTableFormat> TableFormatNamed(std::string_view Name) noexcept {
    if (Name == "tsv")
        return TTableFormat::Tsv;
    if (Name == "csv")
        return TTableFormat::Csv;
    if (Name == "jsonl")
        return TTableFormat::Jsonl;
    return std::nullopt;
}

void AppendCsvField(std::string& Out, std::string_view Text) {
    if (Text.find_first_of(std::string_view(",\"\r\n", 4)) == std::string_view::npos) {
        Out += Text;
        return;
    }
    Out += '"';
    for (const char C : Text) {
        if (C == '"')
            Out += '"';
        Out += C;
    }
    Out += '"';
}

namespace {

// What a lead byte promises: the length of its sequence (0 for a byte that cannot lead one) and
// the bounds of the byte after it, which rule out overlong forms, surrogates and code points
// above U+10FFFF.
struct TUtf8Lead {
    std::size_t Length = 0;
    unsigned char Low = 0x80;
    unsigned char High = 0xBF;
};

TUtf8Lead Utf8Lead(unsigned char Lead) noexcept {
    if (Lead >= 0xC2 && Lead <= 0xDF)
        return {2, 0x80, 0xBF};
    if (Lead >= 0xE0 && Lead <= 0xEF)
        return {3, static_cast<unsigned char>(Lead == 0xE0 ? 0xA0 : 0x80),
                static_cast<unsigned char>(Lead == 0xED ? 0x9F : 0xBF)};
    if (Lead >= 0xF0 && Lead <= 0xF4)
        return {4, static_cast<unsigned char>(Lead == 0xF0 ? 0x90 : 0x80),
                static_cast<unsigned char>(Lead == 0xF4 ? 0x8F : 0xBF)};
    return {};
}

// How many bytes at the start of Bytes continue the sequence their lead byte begins, the lead
// byte included (1 when the byte after it already does not fit).
std::size_t FittingPrefix(const unsigned char* Bytes, std::size_t Size,
                          const TUtf8Lead& Lead) noexcept {
    std::size_t Length = 1;
    while (Length < Lead.Length && Length < Size) {
        const unsigned char Next = Bytes[Length];
        const bool Fits =
            Length == 1 ? (Next >= Lead.Low && Next <= Lead.High) : (Next >= 0x80 && Next <= 0xBF);
        if (!Fits)
            break;
        ++Length;
    }
    return Length;
}

// The length of the valid UTF-8 sequence at the start of Bytes, or 0.
std::size_t Utf8SequenceLength(const unsigned char* Bytes, std::size_t Size) noexcept {
    const TUtf8Lead Lead = Utf8Lead(Bytes[0]);
    if (Lead.Length == 0)
        return 0;
    return FittingPrefix(Bytes, Size, Lead) == Lead.Length ? Lead.Length : 0;
}

// How many bytes of an invalid sequence one U+FFFD stands for: the lead byte and the
// continuation bytes that could still have followed it.
std::size_t InvalidRunLength(const unsigned char* Bytes, std::size_t Size) noexcept {
    return FittingPrefix(Bytes, Size, Utf8Lead(Bytes[0]));
}

} // namespace

void AppendJsonString(std::string& Out, std::string_view Text) {
    static constexpr char Hex[] = "0123456789abcdef";
    Out += '"';
    const auto* Bytes = reinterpret_cast<const unsigned char*>(Text.data());
    std::size_t I = 0;
    while (I < Text.size()) {
        const unsigned char C = Bytes[I];
        if (C < 0x80) {
            switch (C) {
            case '"':
                Out += "\\\"";
                break;
            case '\\':
                Out += "\\\\";
                break;
            case '\n':
                Out += "\\n";
                break;
            case '\r':
                Out += "\\r";
                break;
            case '\t':
                Out += "\\t";
                break;
            default:
                if (C < 0x20 || C == 0x7F) {
                    Out += "\\u00";
                    Out += Hex[C >> 4];
                    Out += Hex[C & 15];
                } else {
                    Out += static_cast<char>(C);
                }
            }
            ++I;
            continue;
        }
        const std::size_t Length = Utf8SequenceLength(Bytes + I, Text.size() - I);
        if (Length > 0) {
            Out.append(Text.data() + I, Length);
            I += Length;
        } else {
            Out += "\xEF\xBF\xBD";
            I += InvalidRunLength(Bytes + I, Text.size() - I);
        }
    }
    Out += '"';
}

TTableWriter::TTableWriter(TTableFormat Format, std::vector<std::string> Names, bool TsvHeader)
    : Format_(Format), Names_(std::move(Names)), TsvHeader_(TsvHeader) {}

std::string TTableWriter::Header() const {
    std::string Line;
    if (Format_ == TTableFormat::Jsonl || (Format_ == TTableFormat::Tsv && !TsvHeader_))
        return Line;
    for (std::size_t K = 0; K < Names_.size(); ++K) {
        std::string_view Name = Names_[K];
        if (const std::size_t Slash = Name.find('/'); Slash != std::string_view::npos)
            Name.remove_prefix(Slash + 1);
        if (K > 0)
            Line += Format_ == TTableFormat::Csv ? ',' : '\t';
        if (Format_ == TTableFormat::Csv)
            AppendCsvField(Line, Name);
        else
            Line += Name;
    }
    Line += Format_ == TTableFormat::Csv ? "\r\n" : "\n";
    return Line;
}

void TTableWriter::AppendRow(std::string& Out, const std::vector<TCell>& Cells) const {
    // Room for the row at once: a cell of a gigabyte must not be copied into a string that then
    // doubles for the line end.
    std::size_t Bytes = Out.size() + 2 * Cells.size() + 2;
    for (const TCell& Cell : Cells)
        Bytes += Cell.Text.size();
    if (Bytes > Out.capacity())
        Out.reserve(std::max(Bytes, 2 * Out.capacity()));
    switch (Format_) {
    case TTableFormat::Tsv:
        for (std::size_t K = 0; K < Cells.size(); ++K) {
            if (K > 0)
                Out += '\t';
            Out += Cells[K].Text;
        }
        Out += '\n';
        return;
    case TTableFormat::Csv:
        for (std::size_t K = 0; K < Cells.size(); ++K) {
            if (K > 0)
                Out += ',';
            AppendCsvField(Out, Cells[K].Text);
        }
        Out += "\r\n";
        return;
    case TTableFormat::Jsonl:
        break;
    }
    Out += '{';
    std::string_view OpenGroup;
    bool FirstField = true;   // of the row's object
    bool FirstInGroup = true; // of the nested object now open
    for (std::size_t K = 0; K < Cells.size() && K < Names_.size(); ++K) {
        std::string_view Name = Names_[K];
        std::string_view Group;
        if (const std::size_t Slash = Name.find('/'); Slash != std::string_view::npos) {
            Group = Name.substr(0, Slash);
            Name.remove_prefix(Slash + 1);
        }
        if (Group != OpenGroup) {
            if (!OpenGroup.empty())
                Out += '}';
            if (!Group.empty()) {
                if (!FirstField)
                    Out += ',';
                FirstField = false;
                AppendJsonString(Out, Group);
                Out += ":{";
                FirstInGroup = true;
            }
            OpenGroup = Group;
        }
        bool& First = Group.empty() ? FirstField : FirstInGroup;
        if (!First)
            Out += ',';
        First = false;
        AppendJsonString(Out, Name);
        Out += ':';
        const TCell& Cell = Cells[K];
        if (!Cell.Number)
            AppendJsonString(Out, Cell.Text);
        else if (Cell.Text.empty())
            Out += "null";
        else
            Out += Cell.Text.front() == '+' ? Cell.Text.substr(1) : Cell.Text; // JSON has no '+'
    }
    if (!OpenGroup.empty())
        Out += '}';
    Out += "}\n";
}

} // namespace vok
