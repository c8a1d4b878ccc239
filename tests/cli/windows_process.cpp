// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows_process.h"

#ifdef _WIN32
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
    if (Utf8.empty())
        return {};
    const int Length =
        MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), static_cast<int>(Utf8.size()), nullptr, 0);
    std::wstring Wide(static_cast<std::size_t>(Length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), static_cast<int>(Utf8.size()), Wide.data(),
                        Length);
    return Wide;
}

std::wstring VokCommandLine(const std::vector<std::string>& Args) {
    std::wstring CommandLine = Quoted(Widen(VOK_CLI_PATH));
    for (const std::string& Argument : Args)
        CommandLine += L" " + Quoted(Widen(Argument));
    return CommandLine;
}

void MakePipe(THandle& Read, THandle& Write) {
    SECURITY_ATTRIBUTES Inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (!CreatePipe(Read.Out(), Write.Out(), &Inherit, 0))
        FailWithLastError("CreatePipe");
    if (!SetHandleInformation(Read.Get(), HANDLE_FLAG_INHERIT, 0))
        FailWithLastError("SetHandleInformation");
}

HANDLE InheritableNul() {
    SECURITY_ATTRIBUTES Inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE Nul = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   &Inherit, OPEN_EXISTING, 0, nullptr);
    if (Nul == INVALID_HANDLE_VALUE)
        FailWithLastError("CreateFileW NUL");
    return Nul;
}

} // namespace vok::test
#endif
