// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text of an opened log as the readers take it: the file's bytes after a UTF-8 byte-order
// mark, or a UTF-16 file converted to UTF-8 as it is read. Every reader of a whole file (the
// loader, the streamed answers of the command line) reads through this, so each encoding is
// decided in one place, from the file's first bytes.

#include "byte_source.h"
#include "file_reader.h"
#include "text_encoding.h"
#include "utf16_reader.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vok::detail {

class TFileText final : public TByteSource {
public:
    // The text of File (named FileName in messages), opened Live or not as Live says. Null when
    // the file is written in an encoding that is not read; ErrMsg then says which. Throws
    // TReadError when the first bytes cannot be read.
    static std::unique_ptr<TFileText> Of(TInputFile& File, const std::string& FileName, bool Live,
                                         std::string& ErrMsg);

    TFileText(const TFileText&) = delete;
    TFileText& operator=(const TFileText&) = delete;

    // UTF-8 text: the file's size less the mark. Converted text: the most the file's bytes can
    // come to, the reading ends earlier.
    std::uint64_t Size() const noexcept override;
    std::size_t Read(char* Buffer, std::size_t Count) override;
    // The file's own check: the text read is the file as it was opened.
    void CheckUnchanged() override { File_.CheckUnchanged(); }
    bool SizeIsUpperBound() const noexcept override { return IsUtf16(Encoding_); }
    // Reads again from the start of the text. Throws TReadError with the system's text.
    void Rewind();

    TTextEncoding Encoding() const noexcept { return Encoding_; }
    // The file's bytes before its text: a byte-order mark.
    std::uint64_t MarkBytes() const noexcept { return Begin_; }
    // The file's bytes read so far, from any thread: how far converted text has come, whose own
    // size is known only at its end.
    std::uint64_t FileBytesRead() const noexcept {
        return Progress_.load(std::memory_order_relaxed);
    }

private:
    TFileText(TInputFile& File, TTextEncoding Encoding, std::uint64_t Begin, std::uint64_t End,
              bool ReadAtOffsets);
    // Up to Count of the file's bytes of text; fewer only at its end.
    std::size_t ReadFile(char* Buffer, std::size_t Count);

    TInputFile& File_;
    const TTextEncoding Encoding_;
    const std::uint64_t Begin_; // the first byte of text
    const std::uint64_t End_;   // just after the last
    // A live UTF-16 file ends at its last complete line in characters, not in bytes: it is read
    // at offsets up to there instead of as the file reader cuts it.
    const bool ReadAtOffsets_;
    std::uint64_t At_ = 0; // the next byte of the file to read
    std::atomic<std::uint64_t> Progress_{0};
    bool MarkSkipped_ = false;
    std::optional<TUtf16Reader> Converter_; // for a UTF-16 file
};

// A log opened for one whole reading and its text: both null when it cannot be read, with ErrMsg
// the loader's message (UnableToOpenMessage, or the encoding's) and Refusal, when
// given, telling why the open was refused.
struct TOpenedText {
    std::unique_ptr<TInputFile> File;
    std::unique_ptr<TFileText> Text;
};
TOpenedText OpenText(const std::string& FileName, bool Live, std::string& ErrMsg,
                     TOpenRefusal* Refusal = nullptr);

} // namespace vok::detail
