// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the window tests share: seams that answer for the person, the clock and the disk, and
// small helpers to write logs and read the grids.

#include "ui/umain.h"
#include "ui/window_seams.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAbstractItemView;

namespace vok::test {

class TFakeSeams final : public TWindowSeams {
public:
    struct TMessage {
        TMessageKind Kind;
        QString Text;
        bool CursorBusy; // the hourglass was still up while the box was shown
    };

    void ShowMessage(QWidget* Parent, TMessageKind Kind, const QString& Text) override;
    std::optional<QString> ChooseFileToOpen(QWidget* Parent,
                                            const TFileDialogSettings& Dialog) override;
    std::optional<QStringList> ChooseFilesToOpen(QWidget* Parent,
                                                 const TFileDialogSettings& Dialog) override;
    std::optional<QString> ChooseFolderToOpen(QWidget* Parent,
                                              const TFileDialogSettings& Dialog) override;
    std::optional<QString> ChooseFileToSave(QWidget* Parent,
                                            const TFileDialogSettings& Dialog) override;
    TCalendarDate Today() override;
    std::string ReportTimestamp() override;
    std::string ClockTime() override { return Clock; }
    std::chrono::steady_clock::time_point SteadyNow() override {
        return std::chrono::steady_clock::now() + Skipped;
    }
    bool LoadErrors(const std::string& FileName, TErrorList& Errors, std::string& ErrMsg,
                    const TLoadProgress& Progress, const std::atomic<bool>* Stop, TLoadMode Mode,
                    TOpenRefusal* Refusal) override;

    std::vector<TMessage> Messages;
    std::vector<TFileDialogSettings> OpenDialogs;
    std::vector<TFileDialogSettings> SaveDialogs;
    std::optional<QString> OpenAnswer; // nothing: the person cancels
    // When set, the files the person picks in the open dialog, instead of OpenAnswer alone.
    std::optional<QStringList> OpenAnswers;
    std::vector<TFileDialogSettings> FolderDialogs;
    std::optional<QString> FolderAnswer;
    std::optional<QString> SaveAnswer;
    TCalendarDate TodayDate{2024, 3, 1};
    std::string Timestamp = "2024-03-01 12:34:56";
    std::string Clock = "12:34:56";
    TLoadMode LastLoadMode = TLoadMode::Snapshot;
    bool FailReading = false;        // the next loads read the file and then fail as a disk does
    bool ClockFails = false;         // Today() throws
    int Loads = 0;                   // files read
    std::chrono::seconds Skipped{0}; // how far the steady clock is ahead of the real one
};

// A window built as the program builds it, with fake seams.
struct TWindowUnderTest {
    TFakeSeams* Seams = nullptr;
    std::unique_ptr<TfrmMain> Window;

    // What the tests read or act on, once the window's jobs have ended (see Settle).
    template <typename T> T* Get(const char* Name) const {
        Settle();
        T* Found = Window->findChild<T*>(QString::fromLatin1(Name));
        if (!Found)
            qFatal("no control %s", Name);
        return Found;
    }
    QString Status() const;
    // Types Path into the path edit and clicks Load.
    void Load(const QString& Path) const;
    void Click(const char* Button) const;
    // The window does its loads and passes over the records on a worker and shows their results
    // when they come back through its event loop. A test step written at the top level reads the
    // window once they have come: Settle serves the event loop until the window's jobs have
    // ended. Inside the event loop (a test's slot run during a load) it does nothing, so that
    // what the window shows meanwhile can be checked.
    void Settle() const;
};

TWindowUnderTest MakeWindow(std::vector<std::string> Arguments = {}, bool Show = true);

// One ERRORS line: column 1 "WMX", "Date Time", the code, TRUE, FALSE, the source, the text.
QByteArray ErrorsLine(const QByteArray& DateTime, const QByteArray& Code,
                      const QByteArray& Source = "SRC", const QByteArray& Description = "text");
// 78 records of 12 codes dated 2024-02-01 to 2024-02-28, each code a different count: 17 (12),
// 1001 (11), 5 (10), 1000 (9), 2002 (8), 42 (7), 7 (6), 3001 (5), 8 (4), 9 (3), 10 (2), 11 (1).
// Code C has the source "S" + C and the description "Description of " + C.
QByteArray TwelveCodesLog();
inline constexpr int TwelveCodesTotal = 78;

// Writes Bytes as Name in Dir and returns its path.
QString WriteFile(const QTemporaryDir& Dir, const QString& Name, const QByteArray& Bytes);
QByteArray ReadFile(const QString& Path);

QStringList RowTexts(const QAbstractItemView* Grid, int Row);
QStringList ColumnTexts(const QAbstractItemView* Grid, int Column);
int RowCount(const QAbstractItemView* Grid);

} // namespace vok::test
