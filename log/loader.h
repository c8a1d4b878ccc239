// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading a whole ERRORS file into a TErrorList.

#include "error_list.h"
#include "load_messages.h"
#include "open_refusal.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vok {

// Why a load ended after the file was opened. The kinds are told apart by type as well, so that
// a caller can word each for the person (query/file_messages.h does, for both front ends).
class TLoadError : public std::runtime_error {
public:
    enum class TKind {
        Read,     // the system failed a read; what() is its text alone
        NoMemory, // no memory for the file's bytes or its records; what() is the whole message
        TooLarge, // the file, or one of its columns, is more than the list can hold; likewise
        Changed,  // the file shrank or was replaced while it was read; what() says so
    };
    TKind Kind() const noexcept { return Kind_; }

protected:
    TLoadError(TKind Kind, const std::string& Text) : std::runtime_error(Text), Kind_(Kind) {}

private:
    TKind Kind_;
};

// An input/output error after the file was opened; what() is the system's text.
class TReadError final : public TLoadError {
public:
    explicit TReadError(const std::string& SystemText) : TLoadError(TKind::Read, SystemText) {}
};

// Not enough memory to hold the file; what() names the file and its size.
class TNoMemoryError final : public TLoadError {
public:
    explicit TNoMemoryError(const std::string& Text) : TLoadError(TKind::NoMemory, Text) {}
};

// The file, or a column of one of its lines, is too large to be held; what() names the file.
class TTooLargeError final : public TLoadError {
public:
    explicit TTooLargeError(const std::string& Text) : TLoadError(TKind::TooLarge, Text) {}
};

// The file shrank, was replaced, or lacked bytes its size promised while it was read: what was
// read may be any mix of old and new, so nothing of it is answered.
class TFileChangedError final : public TLoadError {
public:
    TFileChangedError() : TLoadError(TKind::Changed, "The file changed while it was read") {}
};

// Thrown by a load whose stop flag was set; the list it was filling is left empty.
class TLoadCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "The load was cancelled."; }
};

// Called now and then during a load (at most every few megabytes, and once at the end) with the
// bytes read so far, the file's size when it was opened and the records parsed so far.
using TLoadProgress =
    std::function<void(std::uint64_t BytesRead, std::uint64_t FileSize, std::size_t Records)>;

// How LoadErrorsFile takes the file.
enum class TLoadMode {
    Snapshot, // as it stands, as described below
    // A log being written, to be followed (follow.h): shared with the writer, which may hold it
    // open, and read up to the end of its last complete line (the writer may be in the middle of
    // the next one); the other rules are the same.
    Live,
};

// Loads FileName into Errors. True when at least one record was read and every non-blank line
// parsed; otherwise Errors is empty and ErrMsg holds, byte for byte, one of (load_messages.h)
//   "Unable to open file: " + FileName
//   "Improperly formatted ERRORS file, or file corrupted!\r\nLine N: " + the line as read
//   (a line longer than 200 bytes, or holding control bytes other than tabs, is quoted in short:
//   its first 200 bytes at most, control bytes escaped as \xHH, then its length, as
//   "<bytes>... (N bytes)")
//   "No error records found in file: " + FileName
// Lines end at LF, CR LF or a lone CR; a Ctrl-Z ends the file; blank lines (nothing left once the
// bytes <= 32 are cut from both ends) are counted but not parsed. The file is opened read-only and
// refused while another process has it open for writing, where the system can tell.
// After opening, a read error throws TReadError, a file that shrank or was replaced while it was
// read (one that only grew is read as it was when opened) TFileChangedError, too little memory
// TNoMemoryError and a file or column too large for the list TTooLargeError, each with Errors left
// empty. Stop, when given, may be set from another thread: the load then ends within one piece of
// reading (a quarter of a megabyte) by throwing TLoadCancelled, with Errors left empty. The list's
// origin (error_list.h) tells which file it read and how many lines.
// Refusal, when given, tells why the file was not opened (TOpenRefusal::None when it was), so that
// a front end can say more than the message does about a file that another program is writing.
bool LoadErrorsFile(const std::string& FileName, TErrorList& Errors, std::string& ErrMsg,
                    const TLoadProgress& Progress = {}, const std::atomic<bool>* Stop = nullptr,
                    TLoadMode Mode = TLoadMode::Snapshot, TOpenRefusal* Refusal = nullptr);

// The same rules over bytes already in memory (tests and fuzzing); FileName only names the file in
// messages.
bool LoadErrorsBytes(std::string_view Bytes, const std::string& FileName, TErrorList& Errors,
                     std::string& ErrMsg);
// The same, the list's block keeping address space beyond its bytes, as a live load's does: the
// records of a log set that is followed join it without moving what is there
// (AppendErrorRecords).
bool LoadErrorsBytesWithRoom(std::string_view Bytes, const std::string& FileName,
                             TErrorList& Errors, std::string& ErrMsg);

} // namespace vok
