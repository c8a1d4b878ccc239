// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the window asks of the world outside it: a person's answers (message boxes, file dialogs),
// the calendar and the clock, and the disk. The program uses the desktop; tests put in their own.

#include "log/day_number.h"
#include "log/error_list.h"
#include "log/loader.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

class QWidget;

namespace vok {

// The symbol a message box shows.
enum class TMessageKind { Information, Warning, Error };

// How a file dialog is to open. The window keeps one for opening a log and one for saving a
// report, and changes them between uses as a person would see it.
struct TFileDialogSettings {
    QString Title;
    QStringList Filters;   // "Name (patterns)", the first one selected
    QString DefaultSuffix; // added to a typed name that has none
    QString Directory;     // where the dialog opens; empty: its own choice
    QString FileName;      // the name proposed
};

class TWindowSeams {
public:
    virtual ~TWindowSeams() = default;

    // A modal box captioned "VOK GUI" with one OK button; returns when the person closed it.
    virtual void ShowMessage(QWidget* Parent, TMessageKind Kind, const QString& Text) = 0;
    // An existing file to open, or nothing when the person cancelled.
    virtual std::optional<QString> ChooseFileToOpen(QWidget* Parent,
                                                    const TFileDialogSettings& Dialog) = 0;
    // One or several existing files to open, or nothing when the person cancelled. Unless a
    // seam says otherwise, the one file of ChooseFileToOpen.
    virtual std::optional<QStringList> ChooseFilesToOpen(QWidget* Parent,
                                                         const TFileDialogSettings& Dialog) {
        std::optional<QString> One = ChooseFileToOpen(Parent, Dialog);
        if (!One)
            return std::nullopt;
        return QStringList{*One};
    }
    // An existing folder, or nothing when the person cancelled. Dialog gives the title and where
    // to start.
    virtual std::optional<QString> ChooseFolderToOpen(QWidget* Parent,
                                                      const TFileDialogSettings& Dialog) = 0;
    // A file to write, the person having agreed to replace it if it exists; nothing on cancel.
    virtual std::optional<QString> ChooseFileToSave(QWidget* Parent,
                                                    const TFileDialogSettings& Dialog) = 0;
    // Today's local date.
    virtual TCalendarDate Today() = 0;
    // The report's "Generated:" time stamp for now.
    virtual std::string ReportTimestamp() = 0;
    // The local time of day now, as "hh:mm:ss".
    virtual std::string ClockTime() = 0;
    // A clock that only goes forward, for how long something has been waited for.
    virtual std::chrono::steady_clock::time_point SteadyNow() {
        return std::chrono::steady_clock::now();
    }
    // Reads a log as LoadErrorsFile does, stopping when Stop is set, with the reason for a file
    // not opened in Refusal. Called on the thread that loads, not on the window's.
    virtual bool LoadErrors(const std::string& FileName, TErrorList& Errors, std::string& ErrMsg,
                            const TLoadProgress& Progress, const std::atomic<bool>* Stop,
                            TLoadMode Mode, TOpenRefusal* Refusal) = 0;
};

// Real dialogs, message boxes, clock and files.
std::unique_ptr<TWindowSeams> MakeDesktopSeams();

} // namespace vok
