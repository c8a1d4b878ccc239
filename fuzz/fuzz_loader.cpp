// SPDX-License-Identifier: GPL-3.0-or-later
// The loader over bytes in memory, against a line splitter written the slow, obvious way.
#include "fuzz_check.h"
#include "log/error_record.h"
#include "log/line_splitter.h"
#include "log/loader.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// LF, CR LF and a lone CR end a line; Ctrl-Z ends the file; a final line end adds no line.
std::vector<std::string_view> SplitLines(std::string_view Bytes) {
    if (const std::size_t Stop = Bytes.find('\x1a'); Stop != std::string_view::npos)
        Bytes = Bytes.substr(0, Stop);
    std::vector<std::string_view> Lines;
    std::size_t Start = 0;
    for (std::size_t I = 0; I < Bytes.size(); ++I) {
        if (Bytes[I] == '\n' || Bytes[I] == '\r') {
            Lines.push_back(Bytes.substr(Start, I - Start));
            if (Bytes[I] == '\r' && I + 1 < Bytes.size() && Bytes[I + 1] == '\n')
                ++I;
            Start = I + 1;
        }
    }
    if (Start < Bytes.size())
        Lines.push_back(Bytes.substr(Start));
    return Lines;
}

bool IsBlank(std::string_view Line) {
    for (const char C : Line)
        if (static_cast<unsigned char>(C) > 32)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const std::string_view Bytes(reinterpret_cast<const char*>(Data), Size);
    vok::TErrorList Errors;
    std::string ErrMsg;
    const bool Loaded = vok::LoadErrorsBytes(Bytes, "F", Errors, ErrMsg);

    const std::vector<std::string_view> Lines = SplitLines(Bytes);
    std::size_t FirstBad = 0; // 1-based; 0 when every non-blank line parses
    std::vector<std::string_view> Records;
    for (std::size_t I = 0; I < Lines.size() && FirstBad == 0; ++I) {
        if (IsBlank(Lines[I]))
            continue;
        vok::TErrorRec Rec;
        if (vok::ParseErrorLine(Lines[I], Rec))
            Records.push_back(Lines[I]);
        else
            FirstBad = I + 1;
    }

    if (FirstBad != 0) {
        FUZZ_CHECK(!Loaded && Errors.empty());
        // The quoting of the line is the loader's own (tested on its own); the line is the
        // obvious splitter's.
        const std::string Expected = vok::BadLineMessage(FirstBad, Lines[FirstBad - 1]);
        FUZZ_CHECK(ErrMsg == Expected);
    } else if (Records.empty()) {
        FUZZ_CHECK(!Loaded && Errors.empty());
        FUZZ_CHECK(ErrMsg == "No error records found in file: F");
    } else {
        FUZZ_CHECK(Loaded && ErrMsg.empty());
        FUZZ_CHECK(Errors.size() == Records.size());
        for (std::size_t I = 0; I < Records.size(); ++I) {
            vok::TErrorRec Expected;
            vok::ParseErrorLine(Records[I], Expected);
            const vok::TErrorRec Got = Errors[I];
            FUZZ_CHECK(Got.Column1 == Expected.Column1 && Got.DateText == Expected.DateText &&
                       Got.TimeText == Expected.TimeText && Got.CodeText == Expected.CodeText &&
                       Got.Code == Expected.Code && Got.Flag4 == Expected.Flag4 &&
                       Got.Flag5 == Expected.Flag5 && Got.Source == Expected.Source &&
                       Got.Description == Expected.Description &&
                       Got.DayNumber == Expected.DayNumber);
            FUZZ_CHECK(Errors.CodeTextAt(I) == Expected.CodeText);
            FUZZ_CHECK(Errors.DescriptionAt(I) == Expected.Description);
            FUZZ_CHECK(Errors.DayNumberAt(I) == Expected.DayNumber);
            FUZZ_CHECK(Errors.FindGroup(Expected.CodeText) == Errors.GroupAt(I));
        }
    }
    return 0;
}
