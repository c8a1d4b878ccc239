// SPDX-License-Identifier: GPL-3.0-or-later
#include "set_health.h"

#include "set_records.h"

namespace vok {

std::optional<std::string> HealthOfLogSet(const TLogSet& Set, const TTrendPeriod& Period,
                                          const THealthOptions& Options,
                                          const TSetReadOptions& ReadOptions, THealth& Result,
                                          std::vector<TSkippedFile>& Skipped,
                                          std::optional<std::uint32_t> Machine) {
    Result = THealth{};
    Result.Options = Options;
    Skipped.clear();
    TSetReadOptions Read = ReadOptions;
    std::vector<bool> Only;
    if (Machine) {
        Only.resize(Set.Files.size());
        for (std::size_t F = 0; F < Set.Files.size(); ++F)
            Only[F] = Set.Files[F].MachineIndex == *Machine &&
                      (!ReadOptions.Only || (*ReadOptions.Only)[F]);
        Read.Only = &Only;
    }
    TLoadedSet Loaded;
    if (std::optional<std::string> Failure = LoadLogSet(Set, Read, Loaded))
        return Failure;
    Skipped = std::move(Loaded.Skipped);
    Result = BuildHealth(Loaded.Errors, Period, Options);
    return std::nullopt;
}

} // namespace vok
