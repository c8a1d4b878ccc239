// SPDX-License-Identifier: GPL-3.0-or-later
#include "row_output.h"

namespace vok::cli {

namespace {

// Rows from this long on are not worth gathering: the output writes them through unbuffered.
constexpr std::size_t LongRowBytes = std::size_t{1} << 16;

} // namespace

void WriteRow(TStandardOutput& Out, const TTableWriter& Writer, std::string& Line,
              const std::vector<TCell>& Cells) {
    if (Writer.Format() == TTableFormat::Tsv) {
        std::size_t Bytes = Cells.size();
        for (const TCell& Cell : Cells)
            Bytes += Cell.Text.size();
        if (Bytes >= LongRowBytes) {
            for (std::size_t K = 0; K < Cells.size(); ++K) {
                if (K > 0)
                    Out.Write("\t");
                Out.Write(Cells[K].Text);
            }
            Out.Write("\n");
            return;
        }
    }
    Line.clear();
    Writer.AppendRow(Line, Cells);
    Out.Write(Line);
}

} // namespace vok::cli
