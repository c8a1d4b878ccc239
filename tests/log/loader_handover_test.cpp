// SPDX-License-Identifier: GPL-3.0-or-later
// The hand-over between the loader's reading thread and the parsing thread, repeated many times:
// a missed wake-up leaves a load waiting for ever, so the loads run under a watchdog that fails
// the test (and ends the process, since a stuck thread cannot be taken back) instead of hanging.
#include "log/byte_source.h"
#include "log/loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>

namespace vok {
namespace {

std::string Records(int Count) {
    std::string Bytes;
    for (int I = 0; I < Count; ++I)
        Bytes += "C\t2024-03-01 08:00:00\t" + std::to_string(I % 97) + "\tTRUE\tFALSE\tS\td\n";
    return Bytes;
}

// Serves its bytes a few at a time, so that every read is a hand-over to the parser.
class TTrickleSource : public detail::TByteSource {
public:
    TTrickleSource(const std::string& Bytes, std::size_t Step) : Bytes_(Bytes), Step_(Step) {}
    std::uint64_t Size() const noexcept override { return Bytes_.size(); }
    std::size_t Read(char* Buffer, std::size_t Count) override {
        const std::size_t Give = std::min({Count, Step_, Bytes_.size() - Served_});
        std::memcpy(Buffer, Bytes_.data() + Served_, Give);
        Served_ += Give;
        return Give;
    }

private:
    const std::string& Bytes_;
    const std::size_t Step_;
    std::size_t Served_ = 0;
};

// Runs Loads on a thread of its own; a run that has not ended within the limit fails the test
// and ends the process. The limit is tens of times what the loads need: it tells a hang from a
// slow machine, it measures nothing.
template <typename TLoads> void UnderWatchdog(TLoads Loads, std::chrono::seconds Limit) {
    std::packaged_task<void()> Task(std::move(Loads));
    std::future<void> Done = Task.get_future();
    std::thread Worker(std::move(Task));
    if (Done.wait_for(Limit) != std::future_status::ready) {
        ADD_FAILURE() << "the loads did not end within " << Limit.count()
                      << " s: a hand-over was missed";
        std::fprintf(stderr, "loader hand-over hung; ending the test process\n");
        std::fflush(nullptr);
        std::_Exit(EXIT_FAILURE);
    }
    Worker.join();
    Done.get();
}

TEST(LoaderHandover, ManySmallReadsNeverLeaveTheParserWaiting) {
    const std::string Bytes = Records(2000);
    UnderWatchdog(
        [&] {
            for (int Round = 0; Round < 200; ++Round) {
                TTrickleSource Source(Bytes, 1 + static_cast<std::size_t>(Round % 7) * 61);
                TErrorList Errors;
                std::string ErrMsg;
                ASSERT_TRUE(detail::LoadErrorsFromSource(Source, "F", Errors, ErrMsg, {}))
                    << ErrMsg;
                ASSERT_EQ(Errors.size(), 2000u) << "round " << Round;
            }
        },
        std::chrono::seconds(240));
}

TEST(LoaderHandover, AFileLoadedManyTimesInARowNeverHangs) {
    const auto Path =
        std::filesystem::temp_directory_path() /
        ("vok_handover_" +
         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + ".txt");
    // A few pieces of reading, so that each load hands over several times; a thousand loads in a
    // row, as a person might make in a long day.
    const int Count = 40000;
    std::ofstream(Path, std::ios::binary) << Records(Count);
    UnderWatchdog(
        [&] {
            for (int Round = 0; Round < 1000; ++Round) {
                TErrorList Errors;
                std::string ErrMsg;
                ASSERT_TRUE(LoadErrorsFile(Path.string(), Errors, ErrMsg)) << ErrMsg;
                ASSERT_EQ(Errors.size(), static_cast<std::size_t>(Count)) << "round " << Round;
            }
        },
        std::chrono::seconds(300));
    std::filesystem::remove(Path);
}

} // namespace
} // namespace vok
