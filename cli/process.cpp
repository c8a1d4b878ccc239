// SPDX-License-Identifier: GPL-3.0-or-later
#include "process.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

// shellapi.h uses the types windows.h declares: it must come after it.
#include <shellapi.h>
#else
#include <csignal>
#endif

namespace vok::cli {

#ifdef _WIN32

namespace {

// The console's output code page before this run, restored when the run ends.
UINT ConsoleCodePageBefore = 0;

void RestoreConsoleCodePage() {
    SetConsoleOutputCP(ConsoleCodePageBefore);
}

} // namespace

void PrepareProcess() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // Output is UTF-8 bytes, unchanged, which files and pipes take as they are; a console shows
    // bytes in its own code page (437 or 850 by default), so for the run it is switched to UTF-8.
    // GetConsoleOutputCP is 0 when the process has no console.
    const UINT Before = GetConsoleOutputCP();
    if (Before != 0 && Before != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
        ConsoleCodePageBefore = Before;
        std::atexit(RestoreConsoleCodePage);
    }
}

std::vector<std::string> CommandLineArguments(int, char**) {
    std::vector<std::string> Args;
    int Count = 0;
    wchar_t** Wide = CommandLineToArgvW(GetCommandLineW(), &Count);
    if (!Wide)
        return Args;
    for (int I = 1; I < Count; ++I) {
        const int Length =
            WideCharToMultiByte(CP_UTF8, 0, Wide[I], -1, nullptr, 0, nullptr, nullptr);
        std::string Text(static_cast<std::size_t>(Length > 0 ? Length : 1), '\0');
        WideCharToMultiByte(CP_UTF8, 0, Wide[I], -1, Text.data(), Length, nullptr, nullptr);
        Text.resize(Text.size() - 1); // the terminating NUL
        Args.push_back(std::move(Text));
    }
    LocalFree(Wide);
    return Args;
}

#else

void PrepareProcess() {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

std::vector<std::string> CommandLineArguments(int Argc, char** Argv) {
    std::vector<std::string> Args;
    for (int I = 1; I < Argc; ++I)
        Args.emplace_back(Argv[I]);
    return Args;
}

#endif

} // namespace vok::cli
