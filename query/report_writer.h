// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writing a report file where the person points, for the window and the command line alike.
//
// The bytes go into a new file beside the target, reach the disk, and are then renamed over the
// target, so that a failure at any point leaves an earlier file whole and no half report behind.
// Around that:
// - A symbolic link (or a chain of them) is followed: the file it ends at is replaced, the links
//   stay links. On POSIX systems a link in a sticky folder that every user may write (/tmp) is
//   followed only when it belongs to this process's user or to the folder's owner, as the
//   kernel's protection of such links has it; otherwise nothing is written.
// - An existing target that is not a regular file (a FIFO, a terminal, a device) is written to
//   directly, as a shell redirection would; nothing is renamed over it.
// - An existing file is replaced only when this process may write it (its permissions, or on
//   Windows its read-only attribute, decide, not its folder's), and only when the new file can
//   have its owner, group and permissions; otherwise nothing is written.
// - When the folder allows no new file but the target may be written, the target is overwritten
//   where it stands (room for the bytes is reserved first where the system can), and the result
//   says so.
// - The file being reported on is never written, under whatever name or link it is given.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace vok {

struct TReportWriteResult {
    enum class THow {
        Failed,   // nothing written; Message says why
        Replaced, // a new file renamed over the target (or made under its name)
        InPlace,  // the folder refused a new file: the existing target was overwritten
        Direct,   // the target is a FIFO, a terminal or a device: the bytes were written to it
    };
    THow How = THow::Failed;
    std::string Message; // when Failed: the message for the person, naming Target

    bool Saved() const noexcept { return How != THow::Failed; }
};

// Writes Bytes as the whole of the file Target names. Protected names a file that must not be
// written (the log the report is about), compared by identity (device and file number, or the
// volume and file id), not by name; empty for none. The failure messages are those of
// query/file_messages.h, naming Target as given.
TReportWriteResult WriteReportFile(const std::string& Target, std::string_view Bytes,
                                   const std::string& Protected);
// The same with the file's bytes given as pieces, written one after the other: a long text goes
// into the file from where it is held, without a copy of it joined to the rest.
using TReportPieces = std::span<const std::string_view>;
TReportWriteResult WriteReportFile(const std::string& Target, TReportPieces Bytes,
                                   const std::string& Protected);
// The number of bytes of the pieces together.
std::size_t SizeOf(TReportPieces Pieces) noexcept;

// What the window's status bar and the command line say once a report is saved:
// "Report saved to " + Target, with a note when it was written in place.
std::string ReportSavedText(const std::string& Target, const TReportWriteResult& Result);

// The refusal to follow Link, a link another user planted in a shared sticky folder, on the way
// from Target.
std::string SharedLinkText(const std::string& Target, const std::string& Link);

// The refusal to write over the log the report is about.
std::string SameAsInputText(const std::string& Target, const std::string& Protected);

} // namespace vok
