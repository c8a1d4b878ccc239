// SPDX-License-Identifier: GPL-3.0-or-later
#include "standard_output.h"

#include <cerrno>
#include <system_error>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <io.h>
#include <windows.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

namespace vok::cli {

namespace {

// Bytes gather in Buffer_ and leave through WriteThrough, which calls WriteSome until all are
// written or the state is no longer Open. ReaderWentAway sorts a failed write into Closed or
// Failed; CheckReader asks ReaderClosed and can reach Closed without writing. The state does not
// return to Open. The last bytes leave only on Flush, so State tells how the output ended only
// after that call.
bool ReaderWentAway(int Error) {
#ifdef _WIN32
    const DWORD LastError = GetLastError();
    return Error == EPIPE || LastError == ERROR_BROKEN_PIPE || LastError == ERROR_NO_DATA;
#else
    return Error == EPIPE;
#endif
}

// Bytes written, or -1 with errno set.
long long WriteSome(int FileDescriptor, const char* Data, std::size_t Size) {
#ifdef _WIN32
    // _write takes an unsigned count and returns an int, so one part is at most 1 GiB; the loop in
    // WriteThrough sends the rest.
    const unsigned Part = Size > (1u << 30) ? (1u << 30) : static_cast<unsigned>(Size);
    return _write(FileDescriptor, Data, Part);
#else
    return ::write(FileDescriptor, Data, Size);
#endif
}

// A pipe whose reading end was closed; anything else (a file, a terminal, a live pipe) is not.
bool ReaderClosed(int FileDescriptor) {
#ifdef _WIN32
    const HANDLE Handle = reinterpret_cast<HANDLE>(_get_osfhandle(FileDescriptor));
    if (Handle == INVALID_HANDLE_VALUE || GetFileType(Handle) != FILE_TYPE_PIPE)
        return false;
    // PeekNamedPipe needs read access, which the writing end lacks, and a zero-byte write would
    // reach a live reader as an empty read, which many take for the end: the pipe's own state is
    // asked instead (FilePipeLocalInformation, which needs only the attributes).
    struct TPipeLocalInformation {
        ULONG NamedPipeType, NamedPipeConfiguration, MaximumInstances, CurrentInstances,
            InboundQuota, ReadDataAvailable, OutboundQuota, WriteQuotaAvailable, NamedPipeState,
            NamedPipeEnd;
    };
    struct TIoStatus {
        union {
            LONG Status;
            void* Pointer;
        };
        ULONG_PTR Information;
    };
    using TQuery = LONG(WINAPI*)(HANDLE, TIoStatus*, void*, ULONG, int);
    constexpr int FilePipeLocalInformation = 24;
    constexpr ULONG PipeClosingState = 4;
    static const auto Query = reinterpret_cast<TQuery>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationFile")));
    if (!Query)
        return false;
    TPipeLocalInformation Information{};
    TIoStatus Io{};
    return Query(Handle, &Io, &Information, sizeof Information, FilePipeLocalInformation) >= 0 &&
           Information.NamedPipeState == PipeClosingState;
#else
    // The writing end of a pipe reports an error condition once no reader is left.
    pollfd Entry{FileDescriptor, 0, 0};
    return poll(&Entry, 1, 0) == 1 && (Entry.revents & POLLERR) != 0;
#endif
}

} // namespace

TStandardOutput::TStandardOutput(int FileDescriptor) : FileDescriptor_(FileDescriptor) {
    Buffer_.reserve(BufferSize);
}

void TStandardOutput::Write(std::string_view Bytes) {
    if (State_ != TState::Open)
        return;
    // With 65,000 bytes held, 1,000 more would pass 65,536, so the held ones go first and the
    // order is kept.
    if (Buffer_.size() + Bytes.size() > BufferSize) {
        Flush();
        if (Bytes.size() >= BufferSize) {
            WriteThrough(Bytes);
            return;
        }
    }
    Buffer_ += Bytes;
}

void TStandardOutput::Flush() {
    if (State_ == TState::Open)
        WriteThrough(Buffer_);
    Buffer_.clear();
}

bool TStandardOutput::CheckReader() {
    if (State_ == TState::Open && ReaderClosed(FileDescriptor_))
        State_ = TState::Closed;
    return State_ == TState::Open;
}

void TStandardOutput::WriteThrough(std::string_view Bytes) {
    while (!Bytes.empty() && State_ == TState::Open) {
        const long long Written = WriteSome(FileDescriptor_, Bytes.data(), Bytes.size());
        if (Written >= 0) {
            // A write may take only part of the bytes; the rest goes round again.
            Bytes.remove_prefix(static_cast<std::size_t>(Written));
            continue;
        }
        const int Error = errno;
        if (Error == EINTR)
            continue;
        if (ReaderWentAway(Error)) {
            State_ = TState::Closed;
        } else {
            State_ = TState::Failed;
            Reason_ = std::generic_category().message(Error);
        }
    }
}

} // namespace vok::cli
