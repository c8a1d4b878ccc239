// SPDX-License-Identifier: GPL-3.0-or-later
#include "machine_report.h"

#include "calendar.h"
#include "decimal.h"

namespace vok {

namespace {

// Right-justified in Width bytes, as the ranked table's code and count; a longer cell is written
// whole, never cut.
void AppendPadded(std::string& Line, std::string_view Cell, std::size_t Width) {
    if (Cell.size() < Width)
        Line.append(Width - Cell.size(), ' ');
    Line += Cell;
}

} // namespace

std::vector<std::string> MachineReportLines(const TSetSummary& Summary,
                                            const std::vector<std::size_t>& Shown,
                                            const std::vector<std::string>& Machines) {
    std::vector<std::string> Lines;
    Lines.emplace_back();
    Lines.emplace_back("By machine (the codes above, each machine's records)");
    // The code and count stand where the ranked table has them; the machine's name, of any
    // length, comes last as the table's description does.
    Lines.emplace_back("Err#  Freq.  First seen  Last seen   Machine");
    Lines.emplace_back(59, '-');
    for (const std::size_t Row : Shown) {
        const TSummaryRec& Rec = Summary.Summary[Row];
        for (const TMachineCount& Machine : Summary.Machines[Row]) {
            std::string Line;
            AppendPadded(Line, Rec.CodeText, 5);
            AppendPadded(Line, DecimalText(Machine.Count), 6);
            Line += "  ";
            Line += DayText(Machine.FirstDay);
            Line += "  ";
            Line += DayText(Machine.LastDay);
            Line += "  ";
            Line += Machines[Machine.Machine];
            Lines.push_back(std::move(Line));
        }
    }
    return Lines;
}

std::string MachineReportText(const TSetSummary& Summary, const std::vector<std::size_t>& Shown,
                              const std::vector<std::string>& Machines) {
    std::string Text;
    for (const std::string& Line : MachineReportLines(Summary, Shown, Machines)) {
        Text += Line;
        Text += "\r\n";
    }
    return Text;
}

} // namespace vok
