// SPDX-License-Identifier: GPL-3.0-or-later
#include "set_reading.h"

#include "file_messages.h"

#include "log/file_text.h"
#include "log/gzip_source.h"
#include "log/loader.h"

#include <algorithm>
#include <mutex>
#include <thread>

namespace vok {

namespace {

class TPlainText final : public TSetText {
public:
    explicit TPlainText(detail::TOpenedText Opened) : Opened_(std::move(Opened)) {}
    detail::TByteSource& Source() override { return *Opened_.Text; }

private:
    detail::TOpenedText Opened_;
};

class TGzipText final : public TSetText {
public:
    explicit TGzipText(std::unique_ptr<detail::TInputFile> File) : Source_(std::move(File)) {}
    detail::TByteSource& Source() override { return Source_; }

private:
    detail::TGzipSource Source_;
};

} // namespace

std::unique_ptr<TSetText> TSetText::Open(const std::string& Path, std::string& ErrMsg) {
    ErrMsg.clear();
    if (detail::IsGzipName(Path)) {
        std::unique_ptr<detail::TInputFile> File = detail::TInputFile::Open(Path);
        if (!File) {
            ErrMsg = "Unable to open file: " + Path;
            return nullptr;
        }
        return std::make_unique<TGzipText>(std::move(File));
    }
    detail::TOpenedText Opened = detail::OpenText(Path, false, ErrMsg);
    if (!Opened.Text)
        return nullptr;
    return std::make_unique<TPlainText>(std::move(Opened));
}

std::string FileMessage(const std::string& Path, const std::string& Message) {
    if (Message.find(Path) != std::string::npos)
        return Message;
    return Path + ": " + Message;
}

std::optional<std::string> ReadSetFiles(const TLogSet& Set, const TSetReadOptions& Options,
                                        const TReadSetFile& Read,
                                        std::vector<TSkippedFile>& Skipped) {
    Skipped.clear();
    std::mutex Guard;
    std::size_t NextFile = 0;           // guarded by Guard
    bool Failed = false;                // guarded by Guard: no new file is started
    std::vector<TSkippedFile> Failures; // guarded by Guard
    std::exception_ptr Cancelled;       // guarded by Guard

    const auto Work = [&] {
        for (;;) {
            std::size_t File = 0;
            {
                const std::lock_guard Lock(Guard);
                if (NextFile == Set.Files.size() || Cancelled || (Failed && !Options.KeepGoing))
                    return;
                File = NextFile++;
            }
            if (Options.Only && !(*Options.Only)[File])
                continue;
            const std::string& Path = Set.Files[File].Path;
            std::string ErrMsg;
            bool Done = false;
            try {
                if (std::unique_ptr<TSetText> Text = TSetText::Open(Path, ErrMsg))
                    Done = Read(File, Text->Source(), ErrMsg);
            } catch (const TLoadCancelled&) {
                const std::lock_guard Lock(Guard);
                Cancelled = std::current_exception();
                return;
            } catch (const std::exception& Error) {
                ErrMsg = LoadFailureText(Path, Error);
            }
            if (!Done) {
                const std::lock_guard Lock(Guard);
                Failures.push_back({File, FileMessage(Path, ErrMsg)});
                Failed = true;
            }
        }
    };
    const std::size_t Workers = std::min(SetFilesAtOnce, Set.Files.size());
    std::vector<std::thread> Helpers;
    for (std::size_t W = 1; W < Workers; ++W)
        Helpers.emplace_back(Work);
    Work();
    for (std::thread& Helper : Helpers)
        Helper.join();
    if (Cancelled)
        std::rethrow_exception(Cancelled);
    std::sort(Failures.begin(), Failures.end(),
              [](const TSkippedFile& A, const TSkippedFile& B) { return A.File < B.File; });
    if (!Failures.empty() && !Options.KeepGoing)
        return Failures.front().Reason;
    Skipped = std::move(Failures);
    return std::nullopt;
}

} // namespace vok
