// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the loader's bytes come from: a file, or in tests a source that fails on purpose.

#include "loader.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace vok::detail {

class TByteSource {
public:
    virtual ~TByteSource() = default;
    // The size when the source was opened; the reading stops there at the latest.
    virtual std::uint64_t Size() const noexcept = 0;
    // Reads up to Count bytes; 0 at the end. Throws TReadError with the system's text. Called
    // from the loader's reading thread.
    virtual std::size_t Read(char* Buffer, std::size_t Count) = 0;
    // Called once Size() bytes are read: throws TFileChangedError when the source no longer
    // holds what it held when it was opened, so that what was read may be a mix of old and new.
    // Bytes added after the opened size change nothing.
    virtual void CheckUnchanged() {}
    // True when Size() is only the most the source can give (text converted as it is read): its
    // end then comes with a read of 0 before Size(), which is no sign of a file cut short. The
    // source tells a cut itself, by throwing TFileChangedError from Read.
    virtual bool SizeIsUpperBound() const noexcept { return false; }
};

// LoadErrorsFile once the file is open.
bool LoadErrorsFromSource(TByteSource& Source, const std::string& FileName, TErrorList& Errors,
                          std::string& ErrMsg, const TLoadProgress& Progress,
                          const std::atomic<bool>* Stop = nullptr);
// The same on a given number of parsing threads.
bool LoadFromSourceOn(TByteSource& Source, const std::string& FileName, TErrorList& Errors,
                      std::string& ErrMsg, const TLoadProgress& Progress,
                      const std::atomic<bool>* Stop, std::size_t Threads);

} // namespace vok::detail
