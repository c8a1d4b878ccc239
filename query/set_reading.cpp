// SPDX-License-Identifier: GPL-3.0-or-later
#include "set_reading.h"

#include "file_messages.h"

#include "log/file_text.h"
#include "log/gzip_source.h"
#include "log/loader.h"
#include "log/stream_text.h"

namespace vok {

namespace {

// Opens a set's files as byte sources and words the failure of those that cannot be read. The
// path's name alone picks gzip or plain handling, and both kinds come back behind one interface.
// The opener hands out each source tied to the text that owns it, so a reader holds a single
// pointer. A failed open gives null and a message; a failure during reading arrives later as an
// outcome and is turned into text here.
class TPlainText final : public TSetText {
public:
    TPlainText(detail::TOpenedText Opened, bool Live)
        : File_(std::move(Opened.File)), Text_(std::move(Opened.Text)), Live_(Live) {}
    detail::TByteSource& Source() override { return *Text_; }
    std::shared_ptr<detail::TInputFile> LiveFile() const override {
        return Live_ ? File_ : nullptr;
    }

private:
    // Declared before Text_, so destroyed after it: the text never outlives this hold on the file.
    std::shared_ptr<detail::TInputFile> File_; // the text reads through it
    std::unique_ptr<detail::TFileText> Text_;
    bool Live_ = false;
};

std::unique_ptr<TSetText> OpenSetText(const std::string& Path, bool Live, std::string& ErrMsg);

class TGzipText final : public TSetText {
public:
    explicit TGzipText(std::unique_ptr<detail::TStreamText> Text) : Text_(std::move(Text)) {}
    detail::TByteSource& Source() override { return *Text_; }

private:
    std::unique_ptr<detail::TStreamText> Text_;
};

} // namespace

std::unique_ptr<TSetText> TSetText::Open(const std::string& Path, std::string& ErrMsg) {
    return OpenSetText(Path, false, ErrMsg);
}

std::unique_ptr<TSetText> TSetText::OpenLive(const std::string& Path, std::string& ErrMsg) {
    return OpenSetText(Path, true, ErrMsg);
}

namespace {

std::unique_ptr<TSetText> OpenSetText(const std::string& Path, bool Live, std::string& ErrMsg) {
    ErrMsg.clear();
    // Live goes no further on this branch: a gzip text keeps the base class's null LiveFile, so
    // there is nothing to follow.
    if (detail::IsGzipName(Path)) {
        std::unique_ptr<detail::TInputFile> File = detail::TInputFile::Open(Path);
        if (!File) {
            ErrMsg = UnableToOpenMessage(Path);
            return nullptr;
        }
        std::unique_ptr<detail::TStreamText> Text = detail::TStreamText::Of(
            std::make_unique<detail::TGzipSource>(std::move(File)), Path, ErrMsg);
        if (!Text)
            return nullptr;
        return std::make_unique<TGzipText>(std::move(Text));
    }
    detail::TOpenedText Opened = detail::OpenText(Path, Live, ErrMsg);
    if (!Opened.Text)
        return nullptr;
    return std::make_unique<TPlainText>(std::move(Opened), Live);
}

} // namespace

std::string FileMessage(const std::string& Path, const std::string& Message) {
    if (Message.find(Path) != std::string::npos)
        return Message;
    return Path + ": " + Message;
}

// The opener keeps a reference to Set and copies of two pointers from Options. Set and the vectors
// pointed to must outlive it; Options itself need not.
detail::TFilesReader::TOpen SetOpener(const TLogSet& Set, const TSetReadOptions& Options) {
    const std::vector<bool>* const Only = Options.Only;
    std::vector<std::shared_ptr<detail::TInputFile>>* const LiveFiles = Options.LiveFiles;
    return [&Set, Only, LiveFiles](std::size_t File,
                                   std::string& ErrMsg) -> std::shared_ptr<detail::TByteSource> {
        // Null with ErrMsg untouched. StreamLogSet checks the same mark again, so a file left out
        // is not reported as skipped.
        if (Only && !(*Only)[File])
            return nullptr;
        const std::string& Path = Set.Files[File].Path;
        std::shared_ptr<TSetText> Text =
            LiveFiles ? TSetText::OpenLive(Path, ErrMsg) : TSetText::Open(Path, ErrMsg);
        if (!Text)
            return nullptr;
        if (LiveFiles)
            (*LiveFiles)[File] = Text->LiveFile();
        detail::TByteSource& Source = Text->Source();
        // The pointer addresses the source but shares ownership of the whole text, which is
        // therefore freed with the last copy.
        return std::shared_ptr<detail::TByteSource>(std::move(Text), &Source);
    };
}

std::string OutcomeMessage(const std::string& Path, const detail::TFileOutcome& Outcome) {
    switch (Outcome.Kind) {
    case detail::TFileOutcome::TKind::Read:
        return {};
    case detail::TFileOutcome::TKind::BadLine:
        return FileMessage(Path, Outcome.ErrMsg);
    case detail::TFileOutcome::TKind::NoRecords:
        return NoRecordsMessage(Path);
    case detail::TFileOutcome::TKind::Failed:
        break;
    }
    // With no exception stored, ErrMsg is the whole message and no path is added to it.
    if (!Outcome.Error)
        return Outcome.ErrMsg;
    try {
        std::rethrow_exception(Outcome.Error);
    } catch (const std::exception& Error) {
        return LoadFailureText(Path, Error);
    } catch (...) {
        return ReadFailureText(Path, "unknown error");
    }
}

} // namespace vok
