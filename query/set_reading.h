// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading every file of a log set: each opened as its kind wants (plain, UTF-16 converted,
// gzip inflated), all through one pipeline parsed on every core, and a file that cannot be read
// either ending the answer or, when the caller keeps going, left out and named.

#include "log_set.h"

#include "log/byte_source.h"
#include "log/file_reader.h"
#include "log/set_stream.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace vok {

// An opened log's text, whatever its kind.
class TSetText {
public:
    // Null with ErrMsg the loader's message when Path cannot be opened or its encoding is not read.
    static std::unique_ptr<TSetText> Open(const std::string& Path, std::string& ErrMsg);
    virtual ~TSetText() = default;
    // Opened Live, as a log its machine still writes: read up to the end of its last complete
    // line, shared with its writer. A compressed file is read as it stands all the same.
    static std::unique_ptr<TSetText> OpenLive(const std::string& Path, std::string& ErrMsg);
    virtual detail::TByteSource& Source() = 0;
    // The file opened Live, kept open as long as anyone holds it: following it goes on through
    // it. Null for a compressed file, or one not opened Live.
    virtual std::shared_ptr<detail::TInputFile> LiveFile() const { return nullptr; }
};

struct TSkippedFile {
    std::size_t File = 0; // in the set
    std::string Reason;
};

struct TSetReadOptions {
    bool KeepGoing = false;
    const std::atomic<bool>* Stop = nullptr;
    // When given, only the files it marks are read (the others as if they were not in the set).
    const std::vector<bool>* Only = nullptr;
    // When given, one per file of the set: the plain files are opened Live (TSetText::OpenLive)
    // and each kept here, to be followed from where its reading stopped.
    std::vector<std::shared_ptr<detail::TInputFile>>* LiveFiles = nullptr;
    // For LoadLogSet: the files are read Live, and the loaded set says where following each of
    // them goes on (TLoadedSet::Ends).
    bool Live = false;
};

// The opener of the set's files for StreamErrorFiles: a file that Options leave out is not
// opened.
detail::TFilesReader::TOpen SetOpener(const TLogSet& Set, const TSetReadOptions& Options);
// What to say of a file whose reading did not end in Read: the loader's words, naming the file.
std::string OutcomeMessage(const std::string& Path, const detail::TFileOutcome& Outcome);

// Streams every file of Set, in the set's order, through parts of type TPart, as
// detail::StreamErrorFiles does: Begin(Part), Part.Record(Line, Rec), Commit(Part, File); then
// FileDone(File, Read) once a file's parts are all committed, Read telling whether the file
// proved valid (only then may what its parts came to be kept); a FileDone that takes a third
// argument is given the file's whole outcome too (its lines, a Ctrl-Z). Without KeepGoing the first
// file that cannot be read ends the reading: its message is returned. With it, such files are
// listed in Skipped, in the set's order, and the others read. Throws TLoadCancelled when Stop is
// set.
template <typename TPart, typename TBegin, typename TCommit, typename TFileDone>
std::optional<std::string> StreamLogSet(const TLogSet& Set, const TSetReadOptions& Options,
                                        TBegin&& Begin, TCommit&& Commit, TFileDone&& FileDone,
                                        std::vector<TSkippedFile>& Skipped) {
    Skipped.clear();
    std::optional<std::string> Failure;
    const auto End = [&](std::size_t File, detail::TFileOutcome Outcome) {
        const bool Read = Outcome.Kind == detail::TFileOutcome::TKind::Read;
        if constexpr (std::is_invocable_v<TFileDone&, std::size_t, bool,
                                          const detail::TFileOutcome&>)
            FileDone(File, Read, Outcome);
        else
            FileDone(File, Read);
        if (Read || (Options.Only && !(*Options.Only)[File]))
            return true;
        std::string Message = OutcomeMessage(Set.Files[File].Path, Outcome);
        if (!Options.KeepGoing) {
            Failure = std::move(Message);
            return false;
        }
        Skipped.push_back({File, std::move(Message)});
        return true;
    };
    detail::StreamErrorFiles<TPart>(Set.Files.size(), SetOpener(Set, Options), Begin, Commit, End,
                                    Options.Stop);
    return Failure;
}

// "PATH: message", unless the message names the file already.
std::string FileMessage(const std::string& Path, const std::string& Message);

} // namespace vok
