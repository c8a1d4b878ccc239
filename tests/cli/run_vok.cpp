// SPDX-License-Identifier: GPL-3.0-or-later
#include "run_vok.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace vok::test {

// Starting vok and making a scratch folder on Windows: run_vok_windows.cpp.
#ifndef _WIN32
namespace {

// Takes the reason from errno, so it has to be called straight after the failing call, before
// another one can overwrite it.
[[noreturn]] void Fail(const char* What) {
    throw std::system_error(errno, std::generic_category(), What);
}

// Runs in the child between fork and exec: only async-signal-safe calls.
[[noreturn]] void StartChild(const TVokRun& Run, const std::vector<char*>& Argv, int StdoutFd,
                             int StderrFd, int StdinFd) {
    // vok must take care of a closed pipe itself, whatever the test runner inherited.
    std::signal(SIGPIPE, SIG_DFL);
    // An ignored signal stays ignored across exec. With the default action restored, a write
    // beyond the file size limit kills vok unless it deals with SIGXFSZ itself.
    std::signal(SIGXFSZ, SIG_DFL);
    if (Run.NoFileSizeAllowance) {
        // Pipes are exempt from this limit, so output still reaches the test.
        const rlimit Limit{0, 0};
        setrlimit(RLIMIT_FSIZE, &Limit);
    }
    if (Run.AddressSpace) {
        const rlimit Limit{*Run.AddressSpace, *Run.AddressSpace};
        setrlimit(RLIMIT_AS, &Limit);
    }
    // The user goes last: once root is given up, the groups could no longer be changed.
    if (Run.AsNobody && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
        _exit(125);
    // Comes after the change of user, so user 65534 must be able to enter the folder.
    if (!Run.WorkingFolder.empty() && chdir(Run.WorkingFolder.c_str()) != 0)
        _exit(126);
    // The copies made by dup2 stay open across exec, while the O_CLOEXEC originals close.
    dup2(StdinFd, 0);
    dup2(StdoutFd, 1);
    dup2(StderrFd, 2);
    execv(Argv[0], Argv.data());
    // Reached only when execv failed; the test then sees exit code 127. _exit leaves the stdio
    // buffers copied from the parent unflushed.
    _exit(127);
}

// Does one read per call and sets Fd to -1 once the stream is finished. With CloseAfter 10 and 4
// bytes already held, it asks for at most 6 and closes on reaching 10.
void ReadAvailable(int& Fd, std::string& Into, std::optional<std::size_t> CloseAfter = {}) {
    char Buffer[65536];
    std::size_t Want = sizeof Buffer;
    if (CloseAfter)
        Want = std::min(Want, *CloseAfter - Into.size());
    const ssize_t Got = read(Fd, Buffer, Want);
    if (Got > 0)
        Into.append(Buffer, static_cast<std::size_t>(Got));
    // An interrupted read leaves Fd open for the next poll round; other errors count as the end.
    if (Got == 0 || (Got < 0 && errno != EINTR) || (CloseAfter && Into.size() >= *CloseAfter)) {
        close(Fd);
        Fd = -1;
    }
}

} // namespace

TVokResult RunVok(const TVokRun& Run) {
    std::vector<std::string> Words;
    Words.emplace_back(VOK_CLI_PATH);
    Words.insert(Words.end(), Run.Args.begin(), Run.Args.end());
    std::vector<char*> Argv;
    // Argv points into the strings of Words, so Words must stay unchanged from here on. Building
    // it before the fork spares the child allocating memory.
    for (std::string& Word : Words)
        Argv.push_back(Word.data());
    Argv.push_back(nullptr);

    int Out[2] = {-1, -1};
    int Err[2] = {-1, -1};
    if (pipe2(Err, O_CLOEXEC) != 0)
        Fail("pipe");
    if (Run.StdoutFile) {
        // Without O_CREAT the file must already exist. Out[0] stays -1, so Result.Stdout remains
        // empty.
        Out[1] = open(Run.StdoutFile->c_str(), O_WRONLY | O_CLOEXEC);
        if (Out[1] < 0)
            Fail("open");
    } else if (pipe2(Out, O_CLOEXEC) != 0) {
        Fail("pipe");
    }
    // Closed before the fork, so no process holds a read end when vok first writes.
    if (Run.CloseStdoutAtOnce) {
        close(Out[0]);
        Out[0] = -1;
    }
    const int Null = open("/dev/null", O_RDONLY | O_CLOEXEC);

    const pid_t Child = fork();
    if (Child < 0)
        Fail("fork");
    if (Child == 0)
        StartChild(Run, Argv, Out[1], Err[1], Null);
    // While the parent held a write end, the pipes would never report their end and the loop below
    // would not finish.
    close(Out[1]);
    close(Err[1]);
    close(Null);

    TVokResult Result;
    int OutFd = Out[0];
    int ErrFd = Err[0];
    // Both pipes are drained together, since vok would block on a full one that nobody reads.
    while (OutFd >= 0 || ErrFd >= 0) {
        // poll skips a negative descriptor and reports no events for it.
        pollfd Fds[2] = {{OutFd, POLLIN, 0}, {ErrFd, POLLIN, 0}};
        if (poll(Fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            Fail("poll");
        }
        if (OutFd >= 0 && Fds[0].revents != 0)
            ReadAvailable(OutFd, Result.Stdout, Run.CloseStdoutAfter);
        if (ErrFd >= 0 && Fds[1].revents != 0)
            ReadAvailable(ErrFd, Result.Stderr);
    }
    int Status = 0;
    // Waits only after both streams are closed, and collects the child so that no zombie remains.
    while (waitpid(Child, &Status, 0) < 0) {
        if (errno != EINTR)
            Fail("waitpid");
    }
    if (WIFEXITED(Status))
        Result.ExitCode = WEXITSTATUS(Status);
    else if (WIFSIGNALED(Status))
        Result.Signal = WTERMSIG(Status);
    return Result;
}

#endif

TVokResult RunVok(const std::vector<std::string>& Args) {
    return RunVok(TVokRun{Args});
}

std::string ReadFileBytes(const std::filesystem::path& Path) {
    std::ifstream In(Path, std::ios::binary);
    if (!In)
        throw std::runtime_error("cannot read " + Path.string());
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Lines(const std::string& Text) {
    std::vector<std::string> Result;
    std::stringstream In(Text);
    std::string Line;
    while (std::getline(In, Line))
        Result.push_back(Line);
    return Result;
}

void WriteFileBytes(const std::filesystem::path& Path, const std::string& Bytes) {
    std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
    Out << Bytes;
    // Flushing here brings out write errors that the destructor would swallow; a failed open shows
    // up here too.
    if (!Out.flush())
        throw std::runtime_error("cannot write " + Path.string());
}

#ifndef _WIN32
bool RunningUnderWine() {
    return false;
}

TScratchFolder::TScratchFolder() {
    // mkdtemp replaces the six X in place and creates the folder for its owner alone.
    std::string Template =
        (std::filesystem::temp_directory_path() / "vok-cli-test-XXXXXX").string();
    if (!mkdtemp(Template.data()))
        Fail("mkdtemp");
    Path_ = Template;
}
#endif

TScratchFolder::~TScratchFolder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code Ignored;
    std::filesystem::remove_all(Path_, Ignored);
}

std::vector<std::string> TScratchFolder::Entries() const {
    std::vector<std::string> Names;
    for (const auto& Entry : std::filesystem::directory_iterator(Path_))
        Names.push_back(Entry.path().filename().string());
    // Directory iteration has no specified order, so sorting makes the result comparable.
    std::sort(Names.begin(), Names.end());
    return Names;
}

std::string Fixture(const char* Name) {
    return std::string(VOK_FIXTURES_DIR) + "/" + Name;
}

std::string SystemMessage(int Code) {
    std::string Text = std::system_category().message(Code);
    while (!Text.empty() && (Text.back() == '\n' || Text.back() == '\r' || Text.back() == ' '))
        Text.pop_back();
    return Text;
}

} // namespace vok::test
