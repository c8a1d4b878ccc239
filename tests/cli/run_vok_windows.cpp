// SPDX-License-Identifier: GPL-3.0-or-later
// Windows counterparts of the POSIX process control in run_vok.cpp: `vok.exe` is started with
// CreateProcessW, its standard output and error come back through pipes, its input is the NUL
// device.
#include "run_vok.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "windows_process.h"

namespace vok::test {

namespace {

// Reads until the writer is gone, or until CloseAfter bytes came, when the read end is closed
// so that the writer sees its reader leave.
void ReadAll(THandle& Pipe, std::string& Into, std::optional<std::size_t> CloseAfter = {}) {
    char Buffer[65536];
    for (;;) {
        DWORD Want = sizeof Buffer;
        if (CloseAfter)
            Want = static_cast<DWORD>(std::min<std::size_t>(Want, *CloseAfter - Into.size()));
        DWORD Got = 0;
        if (!ReadFile(Pipe.Get(), Buffer, Want, &Got, nullptr) || Got == 0)
            break;
        Into.append(Buffer, Got);
        if (CloseAfter && Into.size() >= *CloseAfter)
            break;
    }
    Pipe.Close();
}

} // namespace

TVokResult RunVok(const TVokRun& Run) {
    THandle OutRead, OutWrite, ErrRead, ErrWrite;
    MakePipe(ErrRead, ErrWrite);
    if (Run.StdoutFile) {
        SECURITY_ATTRIBUTES Inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        *OutWrite.Out() =
            CreateFileW(Widen(*Run.StdoutFile).c_str(), GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, &Inherit, OPEN_EXISTING, 0, nullptr);
        if (OutWrite.Get() == INVALID_HANDLE_VALUE)
            FailWithLastError("CreateFileW");
    } else {
        MakePipe(OutRead, OutWrite);
    }
    if (Run.CloseStdoutAtOnce)
        OutRead.Close();
    // A memory limit is a job's: the child starts suspended, joins the job, then runs.
    THandle Job;
    const DWORD Flags = CREATE_NO_WINDOW | (Run.AddressSpace ? CREATE_SUSPENDED : 0);
    const PROCESS_INFORMATION Process =
        StartVok(Run.Args, OutWrite.Get(), ErrWrite.Get(), Flags, Run.WorkingFolder.wstring());
    THandle Child(Process.hProcess);
    if (Run.AddressSpace) {
        *Job.Out() = CreateJobObjectW(nullptr, nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION Limit{};
        Limit.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_PROCESS_MEMORY;
        Limit.ProcessMemoryLimit = *Run.AddressSpace;
        if (!Job.Get() ||
            !SetInformationJobObject(Job.Get(), JobObjectExtendedLimitInformation, &Limit,
                                     sizeof Limit) ||
            !AssignProcessToJobObject(Job.Get(), Child.Get()))
            FailWithLastError("a job with a memory limit");
        ResumeThread(Process.hThread);
    }
    CloseHandle(Process.hThread);
    // Only the child holds the write ends now: the reads end when it does.
    OutWrite.Close();
    ErrWrite.Close();

    TVokResult Result;
    std::thread ErrReader([&] { ReadAll(ErrRead, Result.Stderr); });
    if (OutRead.Get())
        ReadAll(OutRead, Result.Stdout, Run.CloseStdoutAfter);
    ErrReader.join();

    WaitForSingleObject(Child.Get(), INFINITE);
    DWORD Code = 0;
    if (!GetExitCodeProcess(Child.Get(), &Code))
        FailWithLastError("GetExitCodeProcess");
    // An exception ended the process (the counterpart of a signal): its status code.
    if (Code >= 0xC0000000u)
        Result.Signal = static_cast<int>(Code & 0x7FFFFFFFu);
    else
        Result.ExitCode = static_cast<int>(Code);
    return Result;
}

bool RunningUnderWine() {
    const HMODULE Ntdll = GetModuleHandleW(L"ntdll.dll");
    return Ntdll && GetProcAddress(Ntdll, "wine_get_version") != nullptr;
}

TScratchFolder::TScratchFolder() {
    static std::atomic<unsigned> Counter{0};
    const std::filesystem::path Base = std::filesystem::temp_directory_path();
    for (unsigned Attempt = 0; Attempt < 1000; ++Attempt) {
        const std::filesystem::path Candidate =
            Base / ("vok-cli-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                    std::to_string(Counter.fetch_add(1)) + "-" + std::to_string(GetTickCount()));
        if (CreateDirectoryW(Candidate.wstring().c_str(), nullptr)) {
            Path_ = Candidate;
            return;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            FailWithLastError("CreateDirectoryW");
    }
    throw std::runtime_error("no free name for a scratch folder");
}

} // namespace vok::test
