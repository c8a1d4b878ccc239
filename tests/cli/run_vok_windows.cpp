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

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace vok::test {

namespace {

[[noreturn]] void Fail(const char* What) {
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), What);
}

std::wstring Widen(const std::string& Utf8) {
    if (Utf8.empty())
        return {};
    const int Length =
        MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), static_cast<int>(Utf8.size()), nullptr, 0);
    std::wstring Wide(static_cast<std::size_t>(Length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), static_cast<int>(Utf8.size()), Wide.data(),
                        Length);
    return Wide;
}

// One argument quoted so that CommandLineToArgvW gives it back unchanged: backslashes are
// literal except before a quote, where they and the quote are escaped.
std::wstring Quoted(const std::wstring& Argument) {
    if (!Argument.empty() && Argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return Argument;
    std::wstring Out = L"\"";
    std::size_t Backslashes = 0;
    for (const wchar_t C : Argument) {
        if (C == L'\\') {
            ++Backslashes;
            continue;
        }
        Out.append(C == L'"' ? Backslashes * 2 + 1 : Backslashes, L'\\');
        Backslashes = 0;
        Out += C;
    }
    Out.append(Backslashes * 2, L'\\');
    Out += L'"';
    return Out;
}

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
    void Close() {
        if (Handle_ && Handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(Handle_);
        Handle_ = nullptr;
    }

private:
    HANDLE Handle_ = nullptr;
};

// A pipe whose write end the child inherits and whose read end stays here.
void MakePipe(THandle& Read, THandle& Write) {
    SECURITY_ATTRIBUTES Inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (!CreatePipe(Read.Out(), Write.Out(), &Inherit, 0))
        Fail("CreatePipe");
    if (!SetHandleInformation(Read.Get(), HANDLE_FLAG_INHERIT, 0))
        Fail("SetHandleInformation");
}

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
    std::wstring CommandLine = Quoted(Widen(VOK_CLI_PATH));
    for (const std::string& Argument : Run.Args)
        CommandLine += L" " + Quoted(Widen(Argument));

    THandle OutRead, OutWrite, ErrRead, ErrWrite;
    MakePipe(ErrRead, ErrWrite);
    if (Run.StdoutFile) {
        SECURITY_ATTRIBUTES Inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        *OutWrite.Out() =
            CreateFileW(Widen(*Run.StdoutFile).c_str(), GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, &Inherit, OPEN_EXISTING, 0, nullptr);
        if (OutWrite.Get() == INVALID_HANDLE_VALUE)
            Fail("CreateFileW");
    } else {
        MakePipe(OutRead, OutWrite);
    }
    if (Run.CloseStdoutAtOnce)
        OutRead.Close();
    SECURITY_ATTRIBUTES Inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    THandle Null(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &Inherit,
                             OPEN_EXISTING, 0, nullptr));
    if (Null.Get() == INVALID_HANDLE_VALUE)
        Fail("CreateFileW NUL");

    STARTUPINFOW Startup{};
    Startup.cb = sizeof Startup;
    Startup.dwFlags = STARTF_USESTDHANDLES;
    Startup.hStdInput = Null.Get();
    Startup.hStdOutput = OutWrite.Get();
    Startup.hStdError = ErrWrite.Get();
    const std::wstring Folder = Widen(Run.WorkingFolder.string());
    PROCESS_INFORMATION Process{};
    // A memory limit is a job's: the child starts suspended, joins the job, then runs.
    THandle Job;
    const DWORD Flags = CREATE_NO_WINDOW | (Run.AddressSpace ? CREATE_SUSPENDED : 0);
    if (!CreateProcessW(nullptr, CommandLine.data(), nullptr, nullptr, TRUE, Flags, nullptr,
                        Folder.empty() ? nullptr : Folder.c_str(), &Startup, &Process))
        Fail("CreateProcessW");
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
            Fail("a job with a memory limit");
        ResumeThread(Process.hThread);
    }
    CloseHandle(Process.hThread);
    // Only the child holds the write ends now: the reads end when it does.
    OutWrite.Close();
    ErrWrite.Close();
    Null.Close();

    TVokResult Result;
    std::thread ErrReader([&] { ReadAll(ErrRead, Result.Stderr); });
    if (OutRead.Get())
        ReadAll(OutRead, Result.Stdout, Run.CloseStdoutAfter);
    ErrReader.join();

    WaitForSingleObject(Child.Get(), INFINITE);
    DWORD Code = 0;
    if (!GetExitCodeProcess(Child.Get(), &Code))
        Fail("GetExitCodeProcess");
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
            Fail("CreateDirectoryW");
    }
    throw std::runtime_error("no free name for a scratch folder");
}

} // namespace vok::test
