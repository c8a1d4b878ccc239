// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows_process.h"

#ifdef _WIN32
#include <filesystem>
#include <system_error>

namespace vok::test {

namespace {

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

} // namespace

void FailWithLastError(const char* What) {
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), What);
}

std::wstring Widen(const std::string& Utf8) {
    return std::filesystem::path(std::u8string(Utf8.begin(), Utf8.end())).wstring();
}

void MakePipe(THandle& Read, THandle& Write) {
    SECURITY_ATTRIBUTES Inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (!CreatePipe(Read.Out(), Write.Out(), &Inherit, 0))
        FailWithLastError("CreatePipe");
    if (!SetHandleInformation(Read.Get(), HANDLE_FLAG_INHERIT, 0))
        FailWithLastError("SetHandleInformation");
}

PROCESS_INFORMATION StartVok(const std::vector<std::string>& Args, HANDLE Out, HANDLE Err,
                             DWORD Flags, const std::wstring& Folder) {
    std::wstring CommandLine = Quoted(Widen(VOK_CLI_PATH));
    for (const std::string& Argument : Args)
        CommandLine += L" " + Quoted(Widen(Argument));
    SECURITY_ATTRIBUTES Inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    THandle Nul(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &Inherit,
                            OPEN_EXISTING, 0, nullptr));
    if (!Nul.Open())
        FailWithLastError("CreateFileW NUL");
    STARTUPINFOW Startup{};
    Startup.cb = sizeof Startup;
    Startup.dwFlags = STARTF_USESTDHANDLES;
    Startup.hStdInput = Nul.Get();
    Startup.hStdOutput = Out;
    Startup.hStdError = Err;
    PROCESS_INFORMATION Process{};
    // Wine under a heavy load now and then refuses to start a process with ERROR_INTERNAL_ERROR,
    // before any of vok runs: that is tried again, anything else fails the test.
    for (int Attempt = 1;; ++Attempt) {
        if (CreateProcessW(nullptr, CommandLine.data(), nullptr, nullptr, TRUE, Flags, nullptr,
                           Folder.empty() ? nullptr : Folder.c_str(), &Startup, &Process))
            return Process;
        if (GetLastError() != ERROR_INTERNAL_ERROR || Attempt == 5)
            FailWithLastError("CreateProcessW");
        Sleep(100 * Attempt);
    }
}

} // namespace vok::test
#endif
