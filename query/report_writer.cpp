// SPDX-License-Identifier: GPL-3.0-or-later
#include "report_writer.h"

#include "report_writer_names.h"

#include <atomic>
#include <chrono>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace vok {

namespace detail {

// Holds the platform-neutral half of report saving: path and temporary-name helpers, an overload
// that forwards to the platform's piecewise writer, and the sentences shown for success or
// refusal. The writers put a FolderOf result straight in front of a temporary name, so the
// separator stays on. The only state kept between calls is the name counter.
std::string FolderOf(const std::string& Path) {
#ifdef _WIN32
    // A colon also ends the folder part, so "C:a.txt" gives "C:".
    const std::size_t Last = Path.find_last_of("\\/:");
#else
    const std::size_t Last = Path.rfind('/');
#endif
    return Last == std::string::npos ? std::string() : Path.substr(0, Last + 1);
}

std::string TemporaryNameIn(const std::string& Folder, unsigned Attempt) {
    // Shared by all threads; the atomic step gives simultaneous calls different numbers even on
    // the same clock tick.
    static std::atomic<unsigned> Counter{0};
    const auto Ticks = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
#ifdef _WIN32
    const unsigned long Process = GetCurrentProcessId();
#else
    const auto Process = static_cast<unsigned long>(getpid());
#endif
    // The remainder keeps at most six digits: ticks 12345678 with attempt 2 give 345680.
    return Folder + ".vok-report-" + std::to_string(Process) + "-" +
           std::to_string(Counter.fetch_add(1)) + "-" +
           std::to_string((Ticks + Attempt) % 1000000) + ".tmp";
}

} // namespace detail

TReportWriteResult WriteReportFile(const std::string& Target, std::string_view Bytes,
                                   const std::string& Protected) {
    // The one-element span points at the parameter Bytes, which lives until the call returns.
    return WriteReportFile(Target, TReportPieces(&Bytes, 1), Protected);
}

// The POSIX in-place writer cuts the file to this size, so it must match the bytes written.
std::size_t SizeOf(TReportPieces Pieces) noexcept {
    std::size_t Size = 0;
    for (const std::string_view Piece : Pieces)
        Size += Piece.size();
    return Size;
}

// Failed is not told apart here, so check Saved() first.
std::string ReportSavedText(const std::string& Target, const TReportWriteResult& Result) {
    std::string Text = "Report saved to " + Target;
    if (Result.How == TReportWriteResult::THow::InPlace)
        Text += " (written in place: its folder allows no new file)";
    return Text;
}

std::string SharedLinkText(const std::string& Target, const std::string& Link) {
    std::string Text = "The report cannot be saved ";
    if (Target != Link)
        Text += "to \"" + Target + "\" ";
    return Text + "through the link \"" + Link +
           "\": in a folder that every user may write, a link is followed only when it belongs "
           "to you or to the folder's owner.";
}

std::string SameAsInputText(const std::string& Target, const std::string& Protected) {
    std::string Text = "The report cannot be saved over the log file it reports on: \"" + Target;
    // Closes the quote opened above and opens another, which the return closes: "a.txt" is
    // "b.log".
    if (Target != Protected)
        Text += "\" is \"" + Protected;
    return Text + "\".";
}

} // namespace vok
