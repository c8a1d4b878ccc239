// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the Windows test helpers share to start `vok.exe`: its command line, owned handles and
// pipes whose read end stays with the test.

#ifdef _WIN32
#include <string>
#include <vector>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace vok::test {

[[noreturn]] void FailWithLastError(const char* What);

std::wstring Widen(const std::string& Utf8);

// VOK_CLI_PATH and the arguments, each quoted so that CommandLineToArgvW gives it back unchanged.
std::wstring VokCommandLine(const std::vector<std::string>& Args);

// Owns a handle; closes it once.
class THandle {
public:
    THandle() = default;
    explicit THandle(HANDLE Handle) : Handle_(Handle) {}
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;
    ~THandle() { Close(); }
    HANDLE Get() const { return Handle_; }
    HANDLE* Out() { return &Handle_; }
    bool Open() const { return Handle_ && Handle_ != INVALID_HANDLE_VALUE; }
    void Close() {
        if (Open())
            CloseHandle(Handle_);
        Handle_ = nullptr;
    }

private:
    HANDLE Handle_ = nullptr;
};

// A pipe whose write end the child inherits and whose read end stays here.
void MakePipe(THandle& Read, THandle& Write);

// The NUL device, inheritable, as the child's standard input.
HANDLE InheritableNul();

} // namespace vok::test
#endif
