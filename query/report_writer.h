#pragma once
// Writing a report file where the person points, for the window and the command line alike.
//
// The bytes go into a new file beside the target, reach the disk, and are then renamed over the
// target, so that a failure at any point leaves an earlier file whole and no half report behind.
// Around that:
// - A symbolic link (or a chain of them) is followed: the file it ends at is replaced, the links
//   stay links.
// - An existing target that is not a regular file (a FIFO, a terminal, a device) is written to
//   directly, as a shell redirection would; nothing is renamed over it.
// - A replaced file keeps its permissions, and its owner and group where the process may set them.
// - When the folder allows no new file but the target may be written, the target is overwritten
//   where it stands (room for the bytes is reserved first where the system can), and the result
//   says so.
// - The file being reported on is never written, under whatever name or link it is given.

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

// What the window's status bar and the command line say once a report is saved:
// "Report saved to " + Target, with a note when it was written in place.
std::string ReportSavedText(const std::string& Target, const TReportWriteResult& Result);

// The refusal to write over the log the report is about.
std::string SameAsInputText(const std::string& Target, const std::string& Protected);

} // namespace vok
