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

// Starts VOK_CLI_PATH with Args (each quoted so that CommandLineToArgvW gives it back
// unchanged), the NUL device as its input, Out and Err as its output and error, in Folder (empty:
// this process's own).
PROCESS_INFORMATION StartVok(const std::vector<std::string>& Args, HANDLE Out, HANDLE Err,
                             DWORD Flags, const std::wstring& Folder = {});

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

} // namespace vok::test
#endif
