// SPDX-License-Identifier: GPL-3.0-or-later
#include "window_seams.h"

#include <QTime>

#include "query/report.h"
#include "window_texts.h"

#include <QFileDialog>
#include <QMessageBox>

namespace vok {

namespace {

// Answers the window's requests with real Qt dialogs, the system clock and the log loader. The two
// helpers that run file dialogs turn a TFileDialogSettings into a modal QFileDialog and hand back
// the choice, and TDesktopSeams wraps them behind the TWindowSeams interface. A cancelled dialog
// reaches the caller as nullopt. The class keeps no fields, so its calls need no order among
// themselves.
QMessageBox::Icon IconOf(TMessageKind Kind) {
    switch (Kind) {
    case TMessageKind::Information:
        return QMessageBox::Information;
    case TMessageKind::Warning:
        return QMessageBox::Warning;
    case TMessageKind::Error:
        // Leaves the switch for the return below, so a value outside the enumerators also gets the
        // Critical icon.
        break;
    }
    return QMessageBox::Critical;
}

std::optional<QString> RunFileDialog(QWidget* Parent, const TFileDialogSettings& Settings,
                                     QFileDialog::AcceptMode Mode) {
    QFileDialog Dialog(Parent, Settings.Title, Settings.Directory);
    Dialog.setAcceptMode(Mode);
    // Opening needs a file that exists; saving asks before it replaces one (the default).
    Dialog.setFileMode(Mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    Dialog.setNameFilters(Settings.Filters);
    Dialog.setDefaultSuffix(Settings.DefaultSuffix);
    Dialog.setViewMode(QFileDialog::Detail);
    Dialog.setSizeGripEnabled(true);
    if (!Settings.FileName.isEmpty())
        Dialog.selectFile(Settings.FileName);
    // exec() blocks in its own event loop, so the window's timers and queued signals still run
    // meanwhile. The empty check must come before constFirst(), which needs at least one element.
    if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return Dialog.selectedFiles().constFirst();
}

// Returns an empty list on cancel, which the callers turn into nullopt. FileName and DefaultSuffix
// of Settings are not used here.
QStringList RunOpenFilesDialog(QWidget* Parent, const TFileDialogSettings& Settings,
                               QFileDialog::FileMode Mode) {
    QFileDialog Dialog(Parent, Settings.Title, Settings.Directory);
    Dialog.setAcceptMode(QFileDialog::AcceptOpen);
    Dialog.setFileMode(Mode);
    // ShowDirsOnly takes effect only in Directory mode, and name filters apply to files, so each
    // mode sets just its own.
    if (Mode == QFileDialog::Directory)
        Dialog.setOption(QFileDialog::ShowDirsOnly, true);
    else
        Dialog.setNameFilters(Settings.Filters);
    Dialog.setViewMode(QFileDialog::Detail);
    Dialog.setSizeGripEnabled(true);
    if (Dialog.exec() != QDialog::Accepted)
        return {};
    return Dialog.selectedFiles();
}

class TDesktopSeams final : public TWindowSeams {
public:
    void ShowMessage(QWidget* Parent, TMessageKind Kind, const QString& Text) override {
        QMessageBox Box(IconOf(Kind), QString::fromLatin1(ApplicationTitle), Text, QMessageBox::Ok,
                        Parent);
        // Messages quote file names and log lines: never read them as markup.
        Box.setTextFormat(Qt::PlainText);
        Box.exec();
    }

    std::optional<QString> ChooseFileToOpen(QWidget* Parent,
                                            const TFileDialogSettings& Dialog) override {
        return RunFileDialog(Parent, Dialog, QFileDialog::AcceptOpen);
    }

    std::optional<QStringList> ChooseFilesToOpen(QWidget* Parent,
                                                 const TFileDialogSettings& Dialog) override {
        QStringList Chosen = RunOpenFilesDialog(Parent, Dialog, QFileDialog::ExistingFiles);
        // A list that is returned therefore holds at least one path.
        if (Chosen.isEmpty())
            return std::nullopt;
        return Chosen;
    }

    std::optional<QString> ChooseFolderToOpen(QWidget* Parent,
                                              const TFileDialogSettings& Dialog) override {
        const QStringList Chosen = RunOpenFilesDialog(Parent, Dialog, QFileDialog::Directory);
        // Directory mode yields one folder, but a cancel yields none, and constFirst() below must
        // not meet an empty list.
        if (Chosen.isEmpty())
            return std::nullopt;
        return Chosen.constFirst();
    }

    std::optional<QString> ChooseFileToSave(QWidget* Parent,
                                            const TFileDialogSettings& Dialog) override {
        return RunFileDialog(Parent, Dialog, QFileDialog::AcceptSave);
    }

    TCalendarDate Today() override { return TodayDate(); }

    std::string ReportTimestamp() override { return ReportTimestampNow(); }

    std::string ClockTime() override {
        // Without an AM/PM mark in the format, hh counts 00 to 23: five past two in the afternoon
        // gives "14:05:00".
        return QTime::currentTime().toString(QStringLiteral("hh:mm:ss")).toStdString();
    }

    bool LoadErrors(const std::string& FileName, TErrorList& Errors, std::string& ErrMsg,
                    const TLoadProgress& Progress, const std::atomic<bool>* Stop, TLoadMode Mode,
                    TOpenRefusal* Refusal) override {
        // Runs on the loading thread, so it must touch no widget; it works only on its arguments.
        return LoadErrorsFile(FileName, Errors, ErrMsg, Progress, Stop, Mode, Refusal);
    }
};

} // namespace

// The caller owns the result; the base's virtual destructor lets it be deleted through
// TWindowSeams.
std::unique_ptr<TWindowSeams> MakeDesktopSeams() {
    return std::make_unique<TDesktopSeams>();
}

} // namespace vok
