#pragma once
// Opening and reading an ERRORS file through the operating system.

#include "byte_source.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace vok::detail {

class TInputFile final : public TByteSource {
public:
    // A regular file, opened read-only and shared for reading only. Null when it cannot be opened
    // for any reason: missing, not a regular file (a directory, a FIFO, a device), no access, or,
    // where the system can tell, held open for writing by another process.
    static std::unique_ptr<TInputFile> Open(const std::string& FileName);

    TInputFile(const TInputFile&) = delete;
    TInputFile& operator=(const TInputFile&) = delete;
    ~TInputFile() override;

    // The file's size when it was opened.
    std::uint64_t Size() const noexcept override { return Size_; }

    // Reads up to Count bytes; 0 at the end of the file. Throws TReadError with the system's text.
    std::size_t Read(char* Buffer, std::size_t Count) override;

    // Reads again from the first byte. Throws TReadError with the system's text.
    void Rewind();

private:
    TInputFile() = default;
#ifdef _WIN32
    void* Handle_ = nullptr;
#else
    int Fd_ = -1;
#endif
    std::uint64_t Size_ = 0;
};

} // namespace vok::detail
