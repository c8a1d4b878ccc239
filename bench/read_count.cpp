// SPDX-License-Identifier: GPL-3.0-or-later
// vok-readcount: the plain read-and-count that the command line is measured against. Reads a file
// through a 256 KiB buffer and counts its line feeds with memchr, as `wc -l` would; prints the
// count. The floor for any program that must look at every byte of the file.

#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

int main(int Argc, char** Argv) {
    if (Argc != 2 || std::string_view(Argv[1]) == "--help") {
        std::fputs("Usage: vok-readcount FILE\n", stderr);
        return 2;
    }
    const int File = ::open(Argv[1], O_RDONLY);
    if (File < 0) {
        std::perror(Argv[1]);
        return 1;
    }
    std::vector<char> Buffer(262144);
    unsigned long long Lines = 0;
    for (;;) {
        const ssize_t Got = ::read(File, Buffer.data(), Buffer.size());
        if (Got < 0) {
            std::perror(Argv[1]);
            return 1;
        }
        if (Got == 0)
            break;
        const char* At = Buffer.data();
        const char* const End = At + Got;
        while (const void* Hit = std::memchr(At, '\n', static_cast<std::size_t>(End - At))) {
            ++Lines;
            At = static_cast<const char*>(Hit) + 1;
        }
    }
    ::close(File);
    std::printf("%llu\n", Lines);
    return 0;
}
