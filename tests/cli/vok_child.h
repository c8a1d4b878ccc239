// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A `vok` that keeps running (one following a log): started with pipes on its standard output
// and error, read while it runs, then stopped by the test.

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace vok::test {

class TVokChild {
public:
    // Deadlines only guard against a hang: generous, never a measure of speed.
    static constexpr std::chrono::seconds Deadline{10};

    explicit TVokChild(const std::vector<std::string>& Args);
    TVokChild(const TVokChild&) = delete;
    TVokChild& operator=(const TVokChild&) = delete;
    ~TVokChild(); // a child still running is killed

    // Reads until standard output (or error) holds Text at or after From, or the deadline passes;
    // true when it does.
    bool WaitForStdout(std::string_view Text, std::size_t From = 0);
    bool WaitForStderr(std::string_view Text, std::size_t From = 0);
    const std::string& Stdout() const noexcept { return Stdout_; }
    const std::string& Stderr() const noexcept { return Stderr_; }

    // The reader of standard output goes away.
    void CloseStdout();
#ifndef _WIN32
    // Windows has no way to send another process a signal.
    void Signal(int Number);
#endif
    // Reads standard error to its end and waits for the exit: its code, or -1 when it ended by a
    // signal or had to be killed at the deadline.
    int WaitForExit();

private:
    // Reads what either pipe holds, waiting at most until Until; false when nothing more can come.
    bool ReadSome(std::chrono::steady_clock::time_point Until);
    bool WaitFor(const std::string& Into, std::string_view Text, std::size_t From);

#ifdef _WIN32
    void* Process_ = nullptr;
    void* OutPipe_ = nullptr;
    void* ErrPipe_ = nullptr;
#else
    int Pid_ = -1;
    int OutFd_ = -1;
    int ErrFd_ = -1;
#endif
    std::string Stdout_;
    std::string Stderr_;
};

} // namespace vok::test
