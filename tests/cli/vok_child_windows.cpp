// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows counterpart of vok_child.cpp: `vok.exe` started with CreateProcessW, its pipes
// looked into with PeekNamedPipe so that a read never blocks past the deadline.
#include "vok_child.h"
#include "windows_process.h"

#include <algorithm>
#include <thread>

namespace vok::test {

namespace {

HANDLE AsHandle(void* Handle) {
    return static_cast<HANDLE>(Handle);
}

void ClosePipe(void*& Pipe) {
    if (Pipe)
        CloseHandle(AsHandle(Pipe));
    Pipe = nullptr;
}

// Appends what Pipe holds without waiting; closes it at its end. True when it read or closed.
bool Drain(void*& Pipe, std::string& Into) {
    if (!Pipe)
        return false;
    DWORD Available = 0;
    if (!PeekNamedPipe(AsHandle(Pipe), nullptr, 0, nullptr, &Available, nullptr)) {
        ClosePipe(Pipe); // the child's end is closed: nothing more comes
        return true;
    }
    if (Available == 0)
        return false;
    char Buffer[65536];
    DWORD Got = 0;
    if (!ReadFile(AsHandle(Pipe), Buffer, std::min<DWORD>(Available, sizeof Buffer), &Got,
                  nullptr)) {
        ClosePipe(Pipe);
        return true;
    }
    Into.append(Buffer, Got);
    return true;
}

constexpr std::chrono::milliseconds Poll{5};

} // namespace

TVokChild::TVokChild(const std::vector<std::string>& Args) {
    THandle OutRead, OutWrite, ErrRead, ErrWrite;
    MakePipe(OutRead, OutWrite);
    MakePipe(ErrRead, ErrWrite);
    const PROCESS_INFORMATION Process =
        StartVok(Args, OutWrite.Get(), ErrWrite.Get(), CREATE_NO_WINDOW);
    CloseHandle(Process.hThread);
    Process_ = Process.hProcess;
    OutPipe_ = OutRead.Get();
    ErrPipe_ = ErrRead.Get();
    // The read ends are this object's now; the write ends only the child holds.
    *OutRead.Out() = nullptr;
    *ErrRead.Out() = nullptr;
}

TVokChild::~TVokChild() {
    ClosePipe(OutPipe_);
    ClosePipe(ErrPipe_);
    if (Process_) {
        TerminateProcess(AsHandle(Process_), 1);
        WaitForSingleObject(AsHandle(Process_), INFINITE);
        CloseHandle(AsHandle(Process_));
    }
}

bool TVokChild::ReadSome(std::chrono::steady_clock::time_point Until) {
    for (;;) {
        if (!OutPipe_ && !ErrPipe_)
            return false;
        const bool Out = Drain(OutPipe_, Stdout_);
        const bool Err = Drain(ErrPipe_, Stderr_);
        if (Out || Err)
            return true;
        if (std::chrono::steady_clock::now() >= Until)
            return false;
        std::this_thread::sleep_for(Poll);
    }
}

void TVokChild::CloseStdout() {
    ClosePipe(OutPipe_);
}

int TVokChild::WaitForExit() {
    const auto Until = std::chrono::steady_clock::now() + Deadline;
    while (ReadSome(Until)) {
    }
    const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(
        Until - std::chrono::steady_clock::now());
    const DWORD Wait = static_cast<DWORD>(std::max<long long>(Left.count(), 0));
    int Result = -1;
    if (WaitForSingleObject(AsHandle(Process_), Wait) == WAIT_OBJECT_0) {
        DWORD Code = 0;
        if (GetExitCodeProcess(AsHandle(Process_), &Code) && Code < 0xC0000000u)
            Result = static_cast<int>(Code);
    } else {
        TerminateProcess(AsHandle(Process_), 1);
        WaitForSingleObject(AsHandle(Process_), INFINITE);
    }
    CloseHandle(AsHandle(Process_));
    Process_ = nullptr;
    return Result;
}

} // namespace vok::test
