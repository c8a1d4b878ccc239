// SPDX-License-Identifier: GPL-3.0-or-later
#include "match_writer.h"

#include "row_output.h"

namespace vok::cli {

TMatchWriter::TMatchWriter(const TRequest& Request, TStandardOutput& Out)
    : Writer_(Request.Format, {"date", "time", "code", "source", "description"}), Out_(Out) {}

void TMatchWriter::Rows(const TErrorList& Errors, const std::vector<std::size_t>& Shown) {
    // Comes before the loop, so the header is handled even when no record matched.
    Header();
    for (const std::size_t Index : Shown) {
        // Once the reader is gone or a write failed, the remaining rows are not formatted at all.
        if (Out_.State() != TStandardOutput::TState::Open)
            break;
        Row(Errors[Index]);
    }
}

void TMatchWriter::Rows(std::span<const TErrorRec> Records) {
    Header();
    for (const TErrorRec& Rec : Records) {
        if (Out_.State() != TStandardOutput::TState::Open)
            break;
        Row(Rec);
    }
}

// The cells must keep the order of the column names given in the constructor.
void TMatchWriter::Row(const TErrorRec& Rec) {
    WriteRow(Out_, Writer_, Line_,
             {TCell::Of(Rec.DateText), TCell::Of(Rec.TimeText), TCell::Of(Rec.CodeText),
              TCell::Of(Rec.Source), TCell::Of(Rec.Description)});
}

void TMatchWriter::Header() {
    if (!HeaderWritten_)
        Out_.Write(Writer_.Header());
    // Shared by both Rows overloads, so batches listed later while following add rows without a
    // second header.
    HeaderWritten_ = true;
}

} // namespace vok::cli
