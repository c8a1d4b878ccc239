// SPDX-License-Identifier: GPL-3.0-or-later
#include "health_report.h"

#include "decimal.h"
#include "health_figures.h"

namespace vok {

namespace {

// Lays out the health figures as fixed-width text: the rules, the figures with their benchmarks,
// the floods and the chattering codes, in that order. HealthReportLines builds each row by
// appending cells to one string through Pad, which puts the blanks before a right-aligned cell and
// after a left-aligned one. HealthReportText runs it and ends each line with CR LF. The widths
// used in the rows have to agree with the literal heading lines above them.
void Pad(std::string& Line, std::string_view Cell, std::size_t Width, bool Right) {
    // A longer cell is written whole, never cut.
    const std::size_t Fill = Cell.size() < Width ? Width - Cell.size() : 0;
    if (Right)
        Line.append(Fill, ' ');
    Line += Cell;
    if (!Right)
        Line.append(Fill, ' ');
}

} // namespace

std::vector<std::string> HealthReportLines(const THealth& Health) {
    std::vector<std::string> Lines;
    Lines.emplace_back();
    Lines.emplace_back("Health (alarm management: ISA-18.2 / IEC 62682, EEMUA 191)");
    Lines.push_back("Flood: " + FloodRuleText(Health.Options) +
                    ". Chattering: " + ChatterRuleText(Health.Options) + '.');
    Lines.emplace_back(59, '-');
    for (const THealthFigure& F : HealthFigures(Health)) {
        std::string Line;
        Pad(Line, F.Label, 42, false);
        Pad(Line, F.Value, 10, true);
        // A figure without a benchmark ends after its value, as there are no limits to print
        // beside it.
        if (F.Status != THealthStatus::None)
            Line += "  (acceptable " + F.Acceptable + ", manageable " + F.Manageable +
                    "): " + HealthStatusName(F.Status);
        Lines.push_back(std::move(Line));
    }

    Lines.emplace_back();
    Lines.push_back("Floods: " + DecimalText(Health.Floods.size()));
    if (!Health.Floods.empty())
        Lines.emplace_back("Start                End                  Records  Codes");
    for (const THealthFlood& Flood : Health.Floods) {
        std::string Line = MomentText(Flood.Start) + "  " + MomentText(Flood.End) + "  ";
        // 7 is the width of the heading word "Records", so the counts line up under its last
        // letter.
        Pad(Line, DecimalText(Flood.Records), 7, true);
        Line += "  ";
        Line += FloodCodesText(Flood);
        Lines.push_back(std::move(Line));
    }

    Lines.emplace_back();
    Lines.push_back("Chattering codes: " + DecimalText(Health.ChatteringCodes));
    if (Health.ChatteringCodes > 0)
        Lines.emplace_back(" Err#  Bursts  Largest  Last burst");
    for (const THealthCode& Code : Health.Codes) {
        if (Code.Bursts == 0)
            continue;
        std::string Line;
        // The widths 5, 8 and 9 are those of " Err#", "  Bursts" and "  Largest", the blanks
        // between columns included; change them together with the heading.
        Pad(Line, Code.CodeText, 5, true);
        Pad(Line, DecimalText(Code.Bursts), 8, true);
        Pad(Line, DecimalText(Code.LargestBurst), 9, true);
        Line += "  ";
        Line += MomentText(Code.LastBurst);
        Lines.push_back(std::move(Line));
    }
    return Lines;
}

std::string HealthReportText(const THealth& Health) {
    std::string Text;
    for (const std::string& Line : HealthReportLines(Health)) {
        Text += Line;
        Text += "\r\n";
    }
    return Text;
}

} // namespace vok
