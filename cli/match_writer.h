// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rows of `vok search`: date, time, code, source, description, in the format asked for.

#include "request.h"
#include "standard_output.h"

#include "log/error_list.h"
#include "query/table_format.h"

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace vok::cli {

// Writes the matches as one table: the header once, before the first row or, with no row, at the
// end; nothing at all when the command fails before its rows are known.
class TMatchWriter {
public:
    TMatchWriter(const TRequest& Request, TStandardOutput& Out);

    void Rows(const TErrorList& Errors, const std::vector<std::size_t>& Shown);
    void Rows(std::span<const TErrorRec> Records);
    void Header();

private:
    void Row(const TErrorRec& Rec);

    const TTableWriter Writer_;
    TStandardOutput& Out_;
    std::string Line_;
    bool HeaderWritten_ = false;
};

} // namespace vok::cli
