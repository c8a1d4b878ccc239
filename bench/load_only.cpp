// SPDX-License-Identifier: GPL-3.0-or-later
// vok-loadonly: loads one ERRORS file and does nothing else, so that the cost of a whole program
// can be set against the load alone and the peak memory of a load can be read.
//
// --threads N parses on N threads in place of one a core.
//
// Prints to stderr: records, load time, the list's own count of bytes held, and the process's
// peak resident set size next to the file size. Exit 0 when the file loaded, 1 otherwise.

#include "log/block_parse.h"
#include "log/loader.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include <sys/resource.h>
#include <sys/stat.h>

int main(int Argc, char** Argv) {
    const bool ThreadsGiven = Argc == 4 && std::string_view(Argv[2]) == "--threads";
    if ((Argc != 2 && !ThreadsGiven) || std::string_view(Argv[1]) == "--help") {
        std::fputs("Usage: vok-loadonly FILE [--threads N]\n", stderr);
        return 2;
    }
    const std::string FileName = Argv[1];
    const int Threads = ThreadsGiven ? std::atoi(Argv[3]) : 0;
    vok::TErrorList Errors;
    std::string ErrMsg;
    const auto Start = std::chrono::steady_clock::now();
    bool Loaded = false;
    try {
        Loaded = Threads > 0 ? vok::detail::LoadErrorsFileOn(FileName, Errors, ErrMsg,
                                                             static_cast<std::size_t>(Threads))
                             : vok::LoadErrorsFile(FileName, Errors, ErrMsg);
    } catch (const std::exception& Failure) {
        std::fprintf(stderr, "%s\n", Failure.what());
        return 1;
    }
    const std::chrono::duration<double> Took = std::chrono::steady_clock::now() - Start;
    if (!Loaded) {
        std::fprintf(stderr, "%s\n", ErrMsg.c_str());
        return 1;
    }
    struct stat Info {};
    const double FileBytes =
        ::stat(FileName.c_str(), &Info) == 0 ? static_cast<double>(Info.st_size) : 0.0;
    struct rusage Usage {};
    ::getrusage(RUSAGE_SELF, &Usage);
    const double PeakBytes = static_cast<double>(Usage.ru_maxrss) * 1024.0;
    std::fprintf(stderr,
                 "records %zu  load %.3f s  list holds %.1f MiB  peak RSS %.1f MiB  "
                 "file %.1f MiB  peak/file %.3f\n",
                 Errors.size(), Took.count(), static_cast<double>(Errors.MemoryBytes()) / 1048576.0,
                 PeakBytes / 1048576.0, FileBytes / 1048576.0,
                 FileBytes > 0 ? PeakBytes / FileBytes : 0.0);
    return 0;
}
