// SPDX-License-Identifier: GPL-3.0-or-later
#include "vok_child.h"

#ifndef _WIN32
#include <cerrno>
#include <csignal>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vok::test {

namespace {

[[noreturn]] void Fail(const char* What) {
    throw std::system_error(errno, std::generic_category(), What);
}

// Leaves -1 behind, so a second call does nothing and poll() in ReadSome skips the entry.
void CloseFd(int& Fd) {
    if (Fd >= 0)
        close(Fd);
    Fd = -1;
}

// Appends what Fd holds; closes it at its end.
void Drain(int& Fd, std::string& Into) {
    char Buffer[65536];
    const ssize_t Got = read(Fd, Buffer, sizeof Buffer);
    if (Got > 0)
        Into.append(Buffer, static_cast<std::size_t>(Got));
    else if (Got == 0 || errno != EINTR)
        CloseFd(Fd);
}

} // namespace

TVokChild::TVokChild(const std::vector<std::string>& Args) {
    std::vector<std::string> Words{VOK_CLI_PATH};
    Words.insert(Words.end(), Args.begin(), Args.end());
    std::vector<char*> Argv;
    // Argv points into Words, so Words must not change from here on. Both are built before fork()
    // because the child may not allocate.
    for (std::string& Word : Words)
        Argv.push_back(Word.data());
    Argv.push_back(nullptr);

    int Out[2] = {-1, -1};
    int Err[2] = {-1, -1};
    // dup2 clears close-on-exec on the copies at 0, 1 and 2, while the originals vanish at exec. A
    // second child started meanwhile therefore holds no end of these pipes, and CloseStdout really
    // leaves vok without a reader.
    if (pipe2(Out, O_CLOEXEC) != 0 || pipe2(Err, O_CLOEXEC) != 0)
        Fail("pipe");
    const int Null = open("/dev/null", O_RDONLY | O_CLOEXEC);
    Pid_ = fork();
    if (Pid_ < 0)
        Fail("fork");
    if (Pid_ == 0) {
        // Only async-signal-safe calls until exec. vok sets up its own signals.
        std::signal(SIGPIPE, SIG_DFL);
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        dup2(Null, 0);
        dup2(Out[1], 1);
        dup2(Err[1], 2);
        execv(Argv[0], Argv.data());
        // Reached only when execv fails; WaitForExit then returns 127. _exit skips the exit
        // handlers and buffered output copied from the test process.
        _exit(127);
    }
    // While the parent held a write end, reading would never come to an end.
    close(Out[1]);
    close(Err[1]);
    close(Null);
    OutFd_ = Out[0];
    ErrFd_ = Err[0];
}

TVokChild::~TVokChild() {
    CloseFd(OutFd_);
    CloseFd(ErrFd_);
    if (Pid_ > 0) {
        kill(Pid_, SIGKILL);
        int Status = 0;
        waitpid(Pid_, &Status, 0);
    }
}

bool TVokChild::ReadSome(std::chrono::steady_clock::time_point Until) {
    if (OutFd_ < 0 && ErrFd_ < 0)
        return false;
    // Rounds down to whole milliseconds: with 0.4 ms left the count is 0 and the wait is over.
    const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(
        Until - std::chrono::steady_clock::now());
    if (Left.count() <= 0)
        return false;
    pollfd Fds[2] = {{OutFd_, POLLIN, 0}, {ErrFd_, POLLIN, 0}};
    const int Ready = poll(Fds, 2, static_cast<int>(Left.count()));
    if (Ready < 0 && errno != EINTR)
        Fail("poll");
    // An interrupted poll returns true so that the caller tries again; a timeout returns false.
    if (Ready <= 0)
        return Ready < 0;
    // Any event counts, since a hang-up can come without POLLIN; Drain then reads 0 bytes and
    // closes the pipe.
    if (OutFd_ >= 0 && Fds[0].revents != 0)
        Drain(OutFd_, Stdout_);
    if (ErrFd_ >= 0 && Fds[1].revents != 0)
        Drain(ErrFd_, Stderr_);
    return true;
}

void TVokChild::CloseStdout() {
    CloseFd(OutFd_);
}

void TVokChild::Signal(int Number) {
    // kill() with -1 would signal every process it may reach.
    if (Pid_ > 0)
        kill(Pid_, Number);
}

int TVokChild::WaitForExit() {
    const auto Until = std::chrono::steady_clock::now() + Deadline;
    while (ReadSome(Until)) {
    }
    int Status = 0;
    for (;;) {
        const pid_t Done = waitpid(Pid_, &Status, WNOHANG);
        if (Done == Pid_)
            break;
        if (Done < 0 && errno != EINTR)
            Fail("waitpid");
        if (std::chrono::steady_clock::now() >= Until) {
            kill(Pid_, SIGKILL);
            waitpid(Pid_, &Status, 0);
            Pid_ = -1;
            return -1;
        }
        usleep(10000);
    }
    // The child is reaped, so its number may be reused; the destructor and Signal must not touch
    // it.
    Pid_ = -1;
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

} // namespace vok::test

#endif

namespace vok::test {

bool TVokChild::WaitFor(const std::string& Into, std::string_view Text, std::size_t From) {
    const auto Until = std::chrono::steady_clock::now() + Deadline;
    // Searches the whole text from From each time, so a match split between two reads is found.
    while (Into.find(Text, From) == std::string::npos) {
        if (!ReadSome(Until))
            return false;
    }
    return true;
}

bool TVokChild::WaitForStdout(std::string_view Text, std::size_t From) {
    return WaitFor(Stdout_, Text, From);
}

bool TVokChild::WaitForStderr(std::string_view Text, std::size_t From) {
    return WaitFor(Stderr_, Text, From);
}

} // namespace vok::test
