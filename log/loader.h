#pragma once
// Reading a whole ERRORS file into a TErrorList.

#include "error_list.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vok {

// An input/output error after the file was opened; what() is the system's text.
class TReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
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

// Loads FileName into Errors. True when at least one record was read and every non-blank line
// parsed; otherwise Errors is empty and ErrMsg holds, byte for byte, one of
//   "Unable to open file: " + FileName
//   "Improperly formatted ERRORS file, or file corrupted!\r\nLine N: " + the line as read
//   "No error records found in file: " + FileName
// Lines end at LF, CR LF or a lone CR; a Ctrl-Z ends the file; blank lines (nothing left once the
// bytes <= 32 are cut from both ends) are counted but not parsed. The file is opened read-only and
// refused while another process has it open for writing, where the system can tell.
// A read error after opening throws TReadError, with Errors left empty.
// Stop, when given, may be set from another thread: the load then ends within one piece of reading
// (a quarter of a megabyte) by throwing TLoadCancelled, with Errors left empty.
bool LoadErrorsFile(const std::string& FileName, TErrorList& Errors, std::string& ErrMsg,
                    const TLoadProgress& Progress = {}, const std::atomic<bool>* Stop = nullptr);

// The same rules over bytes already in memory (tests and fuzzing); FileName only names the file in
// messages.
bool LoadErrorsBytes(std::string_view Bytes, const std::string& FileName, TErrorList& Errors,
                     std::string& ErrMsg);

} // namespace vok
