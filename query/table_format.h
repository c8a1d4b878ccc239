// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tables written for other programs: tab-separated (no header), CSV as RFC 4180 has it (a header
// line, CR LF line ends) or JSON Lines (one object a line, the columns as named fields).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vok {

enum class TTableFormat { Tsv, Csv, Jsonl };

// "tsv", "csv" or "jsonl"; nullopt for anything else.
std::optional<TTableFormat> TableFormatNamed(std::string_view Name) noexcept;

// One cell: text, or a number that JSON writes bare (an empty number is JSON's null, and an
// empty cell in the other formats; a leading '+' is left out in JSON only).
struct TCell {
    std::string_view Text;
    bool Number = false;

    static TCell Of(std::string_view Text) noexcept { return {Text, false}; }
    static TCell Num(std::string_view Text) noexcept { return {Text, true}; }
};

class TTableWriter {
public:
    // Names: the columns, as the CSV header and the JSON field names give them. A nested JSON
    // object is made by naming a column "group/field": the columns named "counts/..." in a row
    // become {"counts": {...}}; they must stand next to each other.
    TTableWriter(TTableFormat Format, std::vector<std::string> Names, bool TsvHeader = false);

    // The header line (CSV, and TSV when asked for), or nothing.
    std::string Header() const;
    // Appends one line for Cells (as many as Names) to Out.
    void AppendRow(std::string& Out, const std::vector<TCell>& Cells) const;

    TTableFormat Format() const noexcept { return Format_; }

private:
    TTableFormat Format_;
    std::vector<std::string> Names_;
    bool TsvHeader_;
};

// Text as a CSV field: quoted (with quotes doubled) when it holds a comma, quote, CR or LF.
void AppendCsvField(std::string& Out, std::string_view Text);
// Text as a JSON string, quotes included: control characters escaped, and every byte sequence
// that is not UTF-8 replaced by U+FFFD (one for each maximal invalid run's bytes, as the Unicode
// standard recommends).
void AppendJsonString(std::string& Out, std::string_view Text);

} // namespace vok
