// SPDX-License-Identifier: GPL-3.0-or-later
#include "window_test_support.h"

#include "ui/status_line.h"

#include <QAbstractItemView>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

namespace vok::test {

// These fakes and helpers let a test drive the real window without a person, a dialog or a system
// date. The window calls the fake seams, which record each message box and most dialog requests
// and answer from fields the test has set beforehand. Loads still go through the real reader, with
// a failure added on request. Test steps reach controls by object name and pump the event loop
// until the window's jobs have ended, so a seam's records should be read after a step has settled.
// The remaining helpers build log bytes, write and read files, and turn grid models into strings
// for comparison.
void TFakeSeams::ShowMessage(QWidget*, TMessageKind Kind, const QString& Text) {
    Messages.push_back({Kind, Text, QGuiApplication::overrideCursor() != nullptr});
}

std::optional<QString> TFakeSeams::ChooseFileToOpen(QWidget*, const TFileDialogSettings& Dialog) {
    OpenDialogs.push_back(Dialog);
    return OpenAnswer;
}

std::optional<QStringList> TFakeSeams::ChooseFilesToOpen(QWidget* Parent,
                                                         const TFileDialogSettings& Dialog) {
    // An unset OpenAnswers passes the request to the base class before anything is recorded here.
    // An empty list counts as set and is returned as it is.
    if (!OpenAnswers)
        return TWindowSeams::ChooseFilesToOpen(Parent, Dialog);
    OpenDialogs.push_back(Dialog);
    return OpenAnswers;
}

std::optional<QString> TFakeSeams::ChooseFolderToOpen(QWidget*, const TFileDialogSettings& Dialog) {
    FolderDialogs.push_back(Dialog);
    return FolderAnswer;
}

std::optional<QString> TFakeSeams::ChooseFileToSave(QWidget*, const TFileDialogSettings& Dialog) {
    SaveDialogs.push_back(Dialog);
    return SaveAnswer;
}

TCalendarDate TFakeSeams::Today() {
    if (ClockFails)
        throw std::runtime_error("The clock cannot be read.");
    return TodayDate;
}

std::string TFakeSeams::ReportTimestamp() {
    return Timestamp;
}

bool TFakeSeams::LoadErrors(const std::string& FileName, TErrorList& Errors, std::string& ErrMsg,
                            const TLoadProgress& Progress, const std::atomic<bool>* Stop,
                            TLoadMode Mode, TOpenRefusal* Refusal) {
    // Counted before reading starts, so a load that is cancelled or fails counts too.
    ++Loads;
    LastLoadMode = Mode;
    // The real reader runs first, so progress is reported and Errors may be filled before
    // FailReading throws; the throw replaces whatever result the reader gave.
    const bool Loaded = LoadErrorsFile(FileName, Errors, ErrMsg, Progress, Stop, Mode, Refusal);
    if (FailReading)
        throw TReadError("Input/output error");
    return Loaded;
}

QString TWindowUnderTest::Status() const {
    return Get<TStatusLine>("sbMain")->Text();
}

void TWindowUnderTest::Load(const QString& Path) const {
    Get<QLineEdit>("edtFile")->setText(Path);
    Click("btnLoad");
}

void TWindowUnderTest::Click(const char* Button) const {
    QTest::mouseClick(Get<QPushButton>(Button), Qt::LeftButton);
    Settle();
}

void TWindowUnderTest::Settle() const {
    // At loop level 0 the caller is a plain test step. A slot served by the loop below sees a
    // higher level and returns at once, since waiting there would hold up the step it interrupted.
    // Window is null once a test has destroyed it.
    if (!Window || QThread::currentThread()->loopLevel() > 0)
        return;
    QDeadlineTimer Deadline(std::chrono::minutes(2));
    while (Window->Working() && !Deadline.hasExpired()) {
        // Each pass serves events for about 2 ms and then asks Working() again, so no signal for
        // the end of a job is needed.
        QEventLoop Loop;
        QTimer::singleShot(2, &Loop, &QEventLoop::quit);
        Loop.exec();
    }
    if (Window->Working())
        qFatal("the window's jobs did not end");
}

TWindowUnderTest MakeWindow(std::vector<std::string> Arguments, bool Show) {
    auto Seams = std::make_unique<TFakeSeams>();
    TWindowUnderTest Made;
    // The raw pointer must be taken before the move, which leaves the unique_ptr empty.
    Made.Seams = Seams.get();
    Made.Window = std::make_unique<TfrmMain>(std::move(Arguments), std::move(Seams));
    if (Show) {
        Made.Window->show();
        if (!QTest::qWaitForWindowExposed(Made.Window.get()))
            qFatal("the window was not shown");
        // A file named on the command line is loaded once the event loop runs: a window on the
        // screen is handed over once that is done.
        QTest::qWait(0);
        Made.Settle();
    }
    return Made;
}

QByteArray ErrorsLine(const QByteArray& DateTime, const QByteArray& Code, const QByteArray& Source,
                      const QByteArray& Description) {
    // Nothing is escaped: a tab or newline in an argument would shift the columns or split the
    // record.
    return "WMX\t" + DateTime + '\t' + Code + "\tTRUE\tFALSE\t" + Source + '\t' + Description +
           '\n';
}

QByteArray TwelveCodesLog() {
    const QList<QPair<QByteArray, int>> Codes = {{"17", 12},  {"1001", 11}, {"5", 10}, {"1000", 9},
                                                 {"2002", 8}, {"42", 7},    {"7", 6},  {"3001", 5},
                                                 {"8", 4},    {"9", 3},     {"10", 2}, {"11", 1}};
    QList<int> Left;
    for (const auto& Code : Codes)
        Left << Code.second;
    QByteArray Log;
    int Written = 0;
    // Round and round the codes, so that the most frequent ones come first and last.
    while (Written < TwelveCodesTotal) {
        for (qsizetype Index = 0; Index < Codes.size(); ++Index) {
            if (Left[Index] == 0)
                continue;
            --Left[Index];
            // Multiplying before the integer division spreads the days: record 0 gives 1, record
            // 40 gives 1 + 1080 / 77 = 15, and only the last, 77, gives 28.
            const int Day = 1 + Written * 27 / (TwelveCodesTotal - 1);
            // The seconds wrap at record 60, but the day has moved on by then (record 59 is on the
            // 21st, record 60 on the 22nd), so the dates never run backwards.
            const QByteArray Date = QStringLiteral("2024-02-%1 08:00:%2")
                                        .arg(Day, 2, 10, QLatin1Char('0'))
                                        .arg(Written % 60, 2, 10, QLatin1Char('0'))
                                        .toLatin1();
            const QByteArray& Code = Codes[Index].first;
            Log += ErrorsLine(Date, Code, "S" + Code, "Description of " + Code);
            ++Written;
        }
    }
    return Log;
}

QString WriteFile(const QTemporaryDir& Dir, const QString& Name, const QByteArray& Bytes) {
    const QString Path = Dir.filePath(Name);
    QFile File(Path);
    if (!File.open(QIODevice::WriteOnly) || File.write(Bytes) != Bytes.size())
        qFatal("cannot write %s", qPrintable(Path));
    // The name as the window shows it: with the system's separators.
    return QDir::toNativeSeparators(Path);
}

QByteArray ReadFile(const QString& Path) {
    QFile File(Path);
    // A file that cannot be opened gives the same empty result as an empty file.
    if (!File.open(QIODevice::ReadOnly))
        return {};
    return File.readAll();
}

int RowCount(const QAbstractItemView* Grid) {
    return Grid->model()->rowCount();
}

QStringList RowTexts(const QAbstractItemView* Grid, int Row) {
    QStringList Texts;
    const QAbstractItemModel* Model = Grid->model();
    for (int Column = 0; Column < Model->columnCount(); ++Column)
        Texts << Model->index(Row, Column).data().toString();
    return Texts;
}

QStringList ColumnTexts(const QAbstractItemView* Grid, int Column) {
    QStringList Texts;
    const QAbstractItemModel* Model = Grid->model();
    for (int Row = 0; Row < Model->rowCount(); ++Row)
        Texts << Model->index(Row, Column).data().toString();
    return Texts;
}

} // namespace vok::test
