// SPDX-License-Identifier: GPL-3.0-or-later
// vok-gui: the window that loads an ERRORS log, ranks its codes and saves the ranked table.

#include "ui/qt_text.h"
#include "ui/umain.h"
#include "ui/window_texts.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QSize>

#include <exception>
#include <string>
#include <vector>

namespace {

// The command line without the program's name, as the file names the loader opens.
std::vector<std::string> CommandLineArguments([[maybe_unused]] int Count,
                                              [[maybe_unused]] char** Values) {
    std::vector<std::string> Arguments;
#ifdef _WIN32
    // There argv is in the ANSI code page; Qt's list holds the names as the system gave them.
    const QStringList Given = QCoreApplication::arguments();
    for (qsizetype Index = 1; Index < Given.size(); ++Index)
        Arguments.push_back(vok::FileNameFromQString(Given.at(Index)));
#else
    // The bytes themselves: a name that is not valid UTF-8 still opens.
    for (int Index = 1; Index < Count; ++Index)
        Arguments.emplace_back(Values[Index]);
#endif
    return Arguments;
}

} // namespace

int main(int argc, char** argv) {
    // Qt 6 scales every layout from 96 dpi to the screen's resolution by itself.
    QApplication Application(argc, argv); // takes out the arguments meant for Qt
    const QString Title = vok::ToQString(vok::ApplicationTitle);
    // The name, not the display name: Qt would append a display name to the window's title.
    QApplication::setApplicationName(Title);
    QApplication::setApplicationVersion(QStringLiteral("2.0"));
    QGuiApplication::setDesktopFileName(QStringLiteral("vok-gui"));
#ifdef VOK_HAVE_ICON
    QIcon Icon;
    for (const int Size : {16, 24, 32, 48, 64, 128, 256})
        Icon.addFile(QStringLiteral(":/icons/vok-%1.png").arg(Size), QSize(Size, Size));
    QApplication::setWindowIcon(Icon);
#endif
    try {
        vok::TfrmMain frmMain(CommandLineArguments(argc, argv), vok::MakeDesktopSeams());
        frmMain.setWindowIconText(Title);
        frmMain.show();
        return QApplication::exec();
    } catch (const std::exception& Error) {
        QMessageBox::critical(nullptr, Title, vok::ToQString(Error.what()));
        return 1;
    }
}
