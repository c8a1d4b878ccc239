// SPDX-License-Identifier: GPL-3.0-or-later
// The report writer on Windows: the same rules with the Windows calls.
#ifdef _WIN32

#include "file_messages.h"
#include "report_writer.h"
#include "report_writer_names.h"

#include <cerrno>
#include <optional>
#include <system_error>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace vok {

namespace {

using THow = TReportWriteResult::THow;

std::string SystemReason(DWORD Error) {
    std::string Reason = std::system_category().message(static_cast<int>(Error));
    while (!Reason.empty() &&
           (Reason.back() == '\n' || Reason.back() == '\r' || Reason.back() == ' '))
        Reason.pop_back();
    return Reason;
}

TReportWriteResult Failed(std::string Message) {
    return {THow::Failed, std::move(Message)};
}

std::wstring Wide(const std::string& Utf8) {
    if (Utf8.empty())
        return {};
    const int Length =
        MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), static_cast<int>(Utf8.size()), nullptr, 0);
    std::wstring Text(static_cast<std::size_t>(Length > 0 ? Length : 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), static_cast<int>(Utf8.size()), Text.data(),
                        Length);
    return Text;
}

// Closes a handle when it goes; Release() when the caller closes it and checks the result.
class THandle {
public:
    explicit THandle(HANDLE Handle) noexcept : Handle_(Handle) {}
    THandle(THandle&& Other) noexcept : Handle_(Other.Release()) {}
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;
    THandle& operator=(THandle&& Other) noexcept {
        if (this != &Other) {
            if (Valid())
                CloseHandle(Handle_);
            Handle_ = Other.Release();
        }
        return *this;
    }
    ~THandle() {
        if (Valid())
            CloseHandle(Handle_);
    }
    bool Valid() const noexcept { return Handle_ != INVALID_HANDLE_VALUE && Handle_ != nullptr; }
    HANDLE Get() const noexcept { return Handle_; }
    HANDLE Release() noexcept {
        const HANDLE Handle = Handle_;
        Handle_ = INVALID_HANDLE_VALUE;
        return Handle;
    }

private:
    HANDLE Handle_;
};

// A handle that only asks about the file; symbolic links on the way are followed.
HANDLE OpenToAsk(const std::wstring& Path) {
    return CreateFileW(Path.c_str(), FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The path of the file a handle is open on, every link resolved.
std::optional<std::wstring> FinalPath(HANDLE Handle) {
    std::wstring Path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD Length =
            GetFinalPathNameByHandleW(Handle, Path.data(), static_cast<DWORD>(Path.size()),
                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (Length == 0)
            return std::nullopt;
        if (Length < Path.size()) {
            Path.resize(Length);
            return Path;
        }
        Path.resize(Length + 1);
    }
}

bool SameFile(const BY_HANDLE_FILE_INFORMATION& A, const BY_HANDLE_FILE_INFORMATION& B) {
    return A.dwVolumeSerialNumber == B.dwVolumeSerialNumber &&
           A.nFileIndexHigh == B.nFileIndexHigh && A.nFileIndexLow == B.nFileIndexLow;
}

std::wstring FolderOf(const std::wstring& Path) {
    const std::size_t Last = Path.find_last_of(L"\\/:");
    return Last == std::wstring::npos ? std::wstring() : Path.substr(0, Last + 1);
}

DWORD WriteAll(HANDLE File, std::string_view Bytes) {
    while (!Bytes.empty()) {
        const DWORD Part =
            Bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(Bytes.size());
        DWORD Written = 0;
        if (!WriteFile(File, Bytes.data(), Part, &Written, nullptr))
            return GetLastError();
        Bytes.remove_prefix(Written);
    }
    return ERROR_SUCCESS;
}

DWORD WriteAll(HANDLE File, TReportPieces Pieces) {
    for (const std::string_view Piece : Pieces) {
        if (const DWORD Error = WriteAll(File, Piece); Error != ERROR_SUCCESS)
            return Error;
    }
    return ERROR_SUCCESS;
}

DWORD CloseChecked(HANDLE File) {
    return CloseHandle(File) ? ERROR_SUCCESS : GetLastError();
}

// A pipe, a console or a device: written to through Writer as a shell's ">" would.
TReportWriteResult WriteDirectly(const std::string& Target, THandle Writer, TReportPieces Bytes) {
    DWORD Error = WriteAll(Writer.Get(), Bytes);
    if (Error == ERROR_SUCCESS)
        Error = CloseChecked(Writer.Release());
    if (Error != ERROR_SUCCESS)
        return Failed(WriteFailureText(Target, SystemReason(Error)));
    return {THow::Direct, {}};
}

// The folder allows no new file: the existing file is overwritten where it stands.
TReportWriteResult WriteInPlace(const std::string& Target, const std::wstring& Path,
                                TReportPieces Bytes) {
    THandle File(CreateFileW(Path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!File.Valid())
        return Failed(CreateFailureText(Target, SystemReason(GetLastError())));
    DWORD Error = WriteAll(File.Get(), Bytes);
    if (Error == ERROR_SUCCESS && !SetEndOfFile(File.Get()))
        Error = GetLastError();
    if (Error == ERROR_SUCCESS && !FlushFileBuffers(File.Get()))
        Error = GetLastError();
    if (Error == ERROR_SUCCESS)
        Error = CloseChecked(File.Release());
    if (Error != ERROR_SUCCESS)
        return Failed(WriteFailureText(Target, SystemReason(Error)));
    return {THow::InPlace, {}};
}

// Puts Temporary in Path's place. ReplaceFileW keeps the replaced file's attributes, security
// and creation time; it is given a backup name so that no failure can lose the earlier file.
DWORD PutInPlace(const std::wstring& Temporary, const std::wstring& Path, bool Exists) {
    if (!Exists)
        return MoveFileExW(Temporary.c_str(), Path.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
                   ? ERROR_SUCCESS
                   : GetLastError();
    const std::wstring Folder = FolderOf(Path);
    std::wstring Backup;
    for (unsigned Attempt = 0; Attempt < detail::TemporaryAttempts; ++Attempt) {
        Backup = Folder + L".vok-backup-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                 std::to_wstring(GetTickCount64() + Attempt) + L".tmp";
        if (GetFileAttributesW(Backup.c_str()) == INVALID_FILE_ATTRIBUTES)
            break;
    }
    if (ReplaceFileW(Path.c_str(), Temporary.c_str(), Backup.c_str(),
                     REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
        DeleteFileW(Backup.c_str());
        return ERROR_SUCCESS;
    }
    const DWORD Error = GetLastError();
    // The earlier file was moved to the backup name and the report could not take its place:
    // the earlier file goes back.
    if (Error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2)
        MoveFileExW(Backup.c_str(), Path.c_str(), MOVEFILE_REPLACE_EXISTING);
    return Error;
}

} // namespace

TReportWriteResult WriteReportFile(const std::string& Target, TReportPieces Bytes,
                                   const std::string& Protected) {
    const std::wstring Named = Wide(Target);
    if (Named.empty() || Named.find(L'\0') != std::wstring::npos)
        return Failed(CreateFailureText(Target, SystemReason(ERROR_INVALID_NAME)));

    // A pipe or a device is told by the handle a writer gets: a handle that only asked about a
    // named pipe would take the instance the writer needs. Opening a disk file to write changes
    // nothing in it.
    DWORD WriterError = ERROR_SUCCESS;
    {
        THandle Writer(CreateFileW(Named.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!Writer.Valid())
            WriterError = GetLastError();
        else if (GetFileType(Writer.Get()) != FILE_TYPE_DISK)
            return WriteDirectly(Target, std::move(Writer), Bytes);
    }

    std::wstring Path = Named;
    bool Exists = false;
    DWORD Attributes = 0;
    {
        THandle Asked(OpenToAsk(Named));
        if (!Asked.Valid()) {
            const DWORD Error = GetLastError();
            if (Error != ERROR_FILE_NOT_FOUND)
                return Failed(CreateFailureText(Target, SystemReason(Error)));
            // A link to nothing: the file it names cannot be found to replace, and a new file
            // under the link's own name would turn the link into a file.
            const DWORD Own = GetFileAttributesW(Named.c_str());
            if (Own != INVALID_FILE_ATTRIBUTES && (Own & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
                return Failed(CreateFailureText(Target, SystemReason(Error)));
        } else {
            Exists = true;
            if (GetFileType(Asked.Get()) != FILE_TYPE_DISK)
                return Failed(CreateFailureText(Target, SystemReason(WriterError)));
            BY_HANDLE_FILE_INFORMATION Info{};
            if (!GetFileInformationByHandle(Asked.Get(), &Info))
                return Failed(CreateFailureText(Target, SystemReason(GetLastError())));
            if (!Protected.empty()) {
                THandle Input(OpenToAsk(Wide(Protected)));
                BY_HANDLE_FILE_INFORMATION InputInfo{};
                if (Input.Valid() && GetFileInformationByHandle(Input.Get(), &InputInfo) &&
                    SameFile(Info, InputInfo))
                    return Failed(SameAsInputText(Target, Protected));
            }
            Attributes = Info.dwFileAttributes;
            // What the system answers when a folder is opened to be written.
            if (Info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                return Failed(CreateFailureText(Target, SystemReason(ERROR_ACCESS_DENIED)));
            // A folder open to this process does not make its files so: the file's read-only
            // attribute, or a file that refused to be opened to write, decides, in the words a
            // POSIX system uses.
            if ((Info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0 ||
                WriterError == ERROR_ACCESS_DENIED)
                return Failed(CreateFailureText(Target, std::generic_category().message(EACCES)));
            if (const std::optional<std::wstring> Final = FinalPath(Asked.Get()))
                Path = *Final;
        }
    }

    const std::wstring Folder = FolderOf(Path);
    std::wstring Temporary;
    THandle File(INVALID_HANDLE_VALUE);
    for (unsigned Attempt = 0; Attempt < detail::TemporaryAttempts && !File.Valid(); ++Attempt) {
        const std::string Name = detail::TemporaryNameIn(std::string(), Attempt);
        Temporary = Folder + std::wstring(Name.begin(), Name.end());
        File = THandle(CreateFileW(Temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!File.Valid()) {
            const DWORD Error = GetLastError();
            if (Error == ERROR_FILE_EXISTS)
                continue;
            if (Exists && Error == ERROR_ACCESS_DENIED)
                return WriteInPlace(Target, Path, Bytes);
            return Failed(CreateFailureText(Target, SystemReason(Error)));
        }
    }
    if (!File.Valid())
        return Failed(CreateFailureText(Target, SystemReason(ERROR_FILE_EXISTS)));

    DWORD Error = WriteAll(File.Get(), Bytes);
    if (Error == ERROR_SUCCESS && !FlushFileBuffers(File.Get()))
        Error = GetLastError();
    if (Error == ERROR_SUCCESS)
        Error = CloseChecked(File.Release());
    // ReplaceFileW carries the attributes over itself; not every implementation does.
    constexpr DWORD Kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                           FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    if (Error == ERROR_SUCCESS && Exists && (Attributes & Kept) != 0)
        SetFileAttributesW(Temporary.c_str(), Attributes & Kept);
    if (Error == ERROR_SUCCESS)
        Error = PutInPlace(Temporary, Path, Exists);
    if (Error != ERROR_SUCCESS) {
        File = THandle(INVALID_HANDLE_VALUE);
        DeleteFileW(Temporary.c_str());
        return Failed(WriteFailureText(Target, SystemReason(Error)));
    }
    return {THow::Replaced, {}};
}

} // namespace vok

#endif
