// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The health figures of a period straight from an ERRORS file, read once in constant memory: what
// `vok health` needs, without loading the file.

#include "health.h"

#include "log/loader.h"

#include <atomic>
#include <string>

namespace vok {

// What LoadErrorsFile and then BuildHealth(Errors, Period, Options) give, the same figures, but
// the file is read once through a few buffers and only the tally is kept. True when the file
// loaded; otherwise ErrMsg holds the loader's message, byte for byte. Throws TReadError as the
// loader does, TLoadCancelled when Stop is set.
bool HealthOfErrorsFile(const std::string& FileName, const TTrendPeriod& Period,
                        const THealthOptions& Options, THealth& Result, std::string& ErrMsg,
                        const std::atomic<bool>* Stop = nullptr,
                        TLoadMode Mode = TLoadMode::Snapshot);

} // namespace vok
