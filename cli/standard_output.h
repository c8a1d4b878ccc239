// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Standard output as bytes, unchanged, through one buffer.

#include <cstddef>
#include <string>
#include <string_view>

namespace vok::cli {

// A reader that went away (`vok search ... | head`) is remembered as Closed, not reported: the
// run then ends quietly. Any other write error is Failed, with the system's reason. After either,
// further writes are dropped.
class TStandardOutput {
public:
    enum class TState { Open, Closed, Failed };

    explicit TStandardOutput(int FileDescriptor = 1);
    TStandardOutput(const TStandardOutput&) = delete;
    TStandardOutput& operator=(const TStandardOutput&) = delete;
    ~TStandardOutput() = default; // unflushed bytes are dropped: Flush reports what happened

    void Write(std::string_view Bytes);
    void Flush();
    // Whether the output can still take bytes, without writing any: a pipe whose reader went away
    // becomes Closed here (a command that waits on its input learns it before it has rows).
    bool CheckReader();

    TState State() const noexcept { return State_; }
    const std::string& Reason() const noexcept { return Reason_; }

private:
    void WriteThrough(std::string_view Bytes);

    static constexpr std::size_t BufferSize = 1 << 16;
    int FileDescriptor_;
    std::string Buffer_;
    TState State_ = TState::Open;
    std::string Reason_;
};

} // namespace vok::cli
