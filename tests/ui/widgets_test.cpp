// SPDX-License-Identifier: GPL-3.0-or-later
// The window's small parts on their own: the date edit, the grid models, the texts of message
// boxes and progress, and file names that are not UTF-8.

#include "log/loader.h"
#include "ui/date_edit.h"
#include "ui/detail_model.h"
#include "ui/error_report.h"
#include "ui/file_name_edit.h"
#include "ui/load_progress.h"
#include "ui/qt_text.h"
#include "ui/summary_model.h"

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <optional>
#include <string>

using vok::TCalendarDate;

// Checks the date edit, the two grid models, the texts for message boxes and load progress, and
// the file name conversions by calling them directly, with no main window. Qt Test calls the
// private slots one after another. A slot whose name ends in _data fills a table, and the slot of
// the same name without that ending then runs once for each row, fetching its cells by column
// name. Each test builds its own objects, so no state passes between them.
class WidgetsTest : public QObject {
    Q_OBJECT
private slots:
    void dateEditReadsItsText_data();
    void dateEditReadsItsText();
    void dateEditReportsEveryChange();
    void messageBoxTextStaysReadable_data();
    void messageBoxTextStaysReadable();
    void progressText_data();
    void progressText();
    void summaryModelShowsTheChosenRows();
    void detailModelKeepsItsRowsWhenTheListGoes();
    void fileNameFromUrl_data();
    void fileNameFromUrl();
    void fileNameEditGivesBackTheBytesItShows();
    void fileNamesKeepTheSystemsSeparators_data();
    void fileNamesKeepTheSystemsSeparators();
};

void WidgetsTest::dateEditReadsItsText_data() {
    QTest::addColumn<QString>("Text");
    QTest::addColumn<bool>("Empty");
    QTest::addColumn<QDate>("Date"); // when not empty
    QTest::newRow("empty") << "" << true << QDate();
    QTest::newRow("a date") << "2024-02-29" << false << QDate(2024, 2, 29);
    // 2023 is no leap year, so this text is no date and the edit answers with the date set before
    // it, 2020-05-06.
    QTest::newRow("not a date keeps the last") << "2023-02-29" << false << QDate(2020, 5, 6);
    // Blanks count as text: only an edit with nothing in it gives an empty optional, while this
    // one still stands for the last date.
    QTest::newRow("blanks are no date") << "   " << false << QDate(2020, 5, 6);
    QTest::newRow("separators not examined") << "2024/12/31" << false << QDate(2024, 12, 31);
    QTest::newRow("short day") << "2024-01-5" << false << QDate(2024, 1, 5);
    QTest::newRow("year 1") << "0001-01-01" << false << QDate(1, 1, 1);
}

void WidgetsTest::dateEditReadsItsText() {
    QFETCH(QString, Text);
    QFETCH(bool, Empty);
    QFETCH(QDate, Date);
    vok::TDateEdit Edit;
    // The rows that are no date expect this very value back, so it must stay equal to the
    // QDate(2020, 5, 6) in the table.
    Edit.SetDate({2020, 5, 6});
    Edit.Editor()->setText(Text);
    const std::optional<TCalendarDate> Read = Edit.Date();
    // Whether there is a date is settled first. The "empty" row has none, and reading the optional
    // then would be undefined.
    QCOMPARE(Read.has_value(), !Empty);
    if (Read)
        QCOMPARE(QDate(Read->Year, Read->Month, Read->Day), Date);
}

void WidgetsTest::dateEditReportsEveryChange() {
    vok::TDateEdit Edit;
    QSignalSpy Changed(&Edit, &vok::TDateEdit::changed);
    Edit.SetDate({2024, 3, 1});
    QCOMPARE(Edit.Text(), QStringLiteral("2024-03-01"));
    QTest::keyClick(Edit.Editor(), Qt::Key_Backspace);
    // One signal comes from SetDate and one from the Backspace, although the text left by the key
    // is no longer a date.
    QCOMPARE(Changed.count(), 2);
    // "2024-03-0" reads as no date: the edit still stands for 2024-03-01.
    QCOMPARE(Edit.Date(), std::optional<TCalendarDate>(TCalendarDate{2024, 3, 1}));
    // A QLineEdit takes drops by default, so this holds only when the date edit switches them off.
    QVERIFY(!Edit.Editor()->acceptDrops());
}

void WidgetsTest::messageBoxTextStaysReadable_data() {
    QTest::addColumn<QString>("Text");
    QTest::addColumn<int>("Limit");
    QTest::addColumn<QString>("Shown");
    QTest::newRow("short, unchanged")
        << "Unable to open file: /x" << 400 << "Unable to open file: /x";
    // CR LF must give one line break, not two, and a lone CR gives one as well: four letters on
    // four lines.
    QTest::newRow("CR LF and lone CR") << "a\r\nb\rc\nd" << 400 << "a\nb\nc\nd";
    // The length 6 is needed because the text holds a zero byte, at which fromUtf8 would otherwise
    // stop after "a". The tab survives; the other two control characters become U+FFFD.
    QTest::newRow("control bytes")
        << QString::fromUtf8("a\0b\x1b\tc", 6) << 400 << QString::fromUtf8("a\uFFFDb\uFFFD\tc");
    // The limit counts the text kept, without the ellipsis: limit 4 shows five characters.
    QTest::newRow("cut with an ellipsis") << "abcdefghij" << 4 << "abcd\u2026";
    QTest::newRow("exactly the limit") << "abcd" << 4 << "abcd";
    // U+1F600 takes two UTF-16 units, so a cut at 4 would keep "abc" and half of the pair. The cut
    // moves back to 3 units.
    QTest::newRow("no half surrogate pair")
        << QString::fromUtf8("abc\U0001F600z") << 4 << "abc\u2026";
}

void WidgetsTest::messageBoxTextStaysReadable() {
    QFETCH(QString, Text);
    QFETCH(int, Limit);
    QFETCH(QString, Shown);
    QCOMPARE(vok::MessageBoxText(Text, Limit), Shown);
}

void WidgetsTest::progressText_data() {
    QTest::addColumn<quint64>("Read");
    QTest::addColumn<quint64>("Size");
    QTest::addColumn<QString>("Text");
    constexpr quint64 MB = 1 << 20;
    // 384 / 1024 is 37.5%, and the percentage is rounded down.
    QTest::newRow("1 GiB, a third") << 384 * MB << 1024 * MB << "Loading... 37% (384 of 1024 MB)";
    QTest::newRow("1 GiB, done") << 1024 * MB << 1024 * MB << "Loading... 100% (1024 of 1024 MB)";
    // The percentage comes from the bytes, 3000 / 6000. With 1024 bytes to the KB the sizes are
    // 2.93 and 5.86, so cutting off their fractions would fail this row.
    QTest::newRow("small file in KB")
        << quint64(3000) << quint64(6000) << "Loading... 50% (3 of 6 KB)";
    // With size 0 there is nothing to divide by, and the load counts as complete.
    QTest::newRow("empty file") << quint64(0) << quint64(0) << "Loading... 100% (0 of 0 KB)";
    // More was read than the size given at the start: the total shown rises to the 12 MB read, and
    // the percentage stays at 100 instead of 120.
    QTest::newRow("grew while read") << 12 * MB << 10 * MB << "Loading... 100% (12 of 12 MB)";
}

void WidgetsTest::progressText() {
    QFETCH(quint64, Read);
    QFETCH(quint64, Size);
    QFETCH(QString, Text);
    QCOMPARE(vok::LoadProgressText(Read, Size), Text);
}

void WidgetsTest::summaryModelShowsTheChosenRows() {
    vok::TSummaryTableModel Model;
    // The tester follows the model's signals and turns a breach of the model rules into a test
    // failure. It must exist before SetRows to see that change.
    QAbstractItemModelTester Tester(&Model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const vok::TSummaryList Summary = {{"17", 17, "S1", "first", 5},
                                       {"1001", 1001, "S2", "second \xc3\xa9", 3},
                                       {"0x3", 3, "S3", "third", 1}};
    // The numbers are indexes into Summary: model row 0 is entry 1 (code 1001), row 1 is entry 2,
    // and entry 0 is not shown.
    Model.SetRows(Summary, {1, 2});
    QCOMPARE(Model.rowCount(), 2);
    QCOMPARE(Model.columnCount(), 4);
    QCOMPARE(Model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Freq."));
    QCOMPARE(Model.index(0, 0).data().toString(), QStringLiteral("1001"));
    QCOMPARE(Model.index(0, 1).data().toString(), QStringLiteral("3"));
    // CountRole gives the same cell as the line above, but as a number in place of its text.
    QCOMPARE(Model.index(0, 1).data(vok::TSummaryTableModel::CountRole).toInt(), 3);
    QCOMPARE(Model.index(0, 3).data().toString(), QStringLiteral("second \u00e9"));
    QCOMPARE(Model.Rows().back().Source, std::string("S3"));
    Model.Clear();
    QCOMPARE(Model.rowCount(), 0);
}

void WidgetsTest::detailModelKeepsItsRowsWhenTheListGoes() {
    vok::TDetailTableModel Model;
    QAbstractItemModelTester Tester(&Model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    {
        // The list lives only inside this block, so that the checks after it run when the records
        // have been destroyed.
        vok::TErrorList Errors;
        std::string Message;
        // The fields are separated by tabs. Date and time share one field here but fill two
        // columns of the model, while the first field and the TRUE and FALSE have no column.
        QVERIFY(vok::LoadErrorsBytes("W\t2024-02-10 08:00:00\t17\tTRUE\tFALSE\tS\tone\n"
                                     "W\t2024-02-11 09:30:00\t42\tTRUE\tFALSE\tT\ttwo\n",
                                     "ERRORS", Errors, Message));
        Model.ShowMatches(Errors, {1});
        const QStringList Expected = {"2024-02-11", "09:30:00", "42", "T", "two"};
        QStringList Shown;
        for (int Column = 0; Column < Model.columnCount(); ++Column)
            Shown << Model.index(0, Column).data().toString();
        QCOMPARE(Shown, Expected);
        // This has to come before the closing brace: from there on the model may no longer read
        // from Errors.
        Model.KeepOwnCopy();
    }
    // The list is gone; the row still reads the same.
    QCOMPARE(Model.rowCount(), 1);
    QCOMPARE(Model.index(0, 4).data().toString(), QStringLiteral("two"));
    QCOMPARE(Model.index(0, 1).data().toString(), QStringLiteral("09:30:00"));
}

// A name as the window keeps it: with the system's separators.
static QByteArray Native(QByteArray Name) {
#ifdef Q_OS_WIN
    // Name is passed by value, so the change touches only this copy. On other systems the name
    // comes back as given.
    Name.replace('/', '\\');
#endif
    return Name;
}

void WidgetsTest::fileNameFromUrl_data() {
    QTest::addColumn<QUrl>("Url");
    QTest::addColumn<QByteArray>("Name");
    QTest::newRow("plain") << QUrl::fromLocalFile("/var/log/ERRORS.txt")
                           << Native("/var/log/ERRORS.txt");
    // In a URL, # starts a fragment and % an escape. Here both belong to the name and must come
    // back unchanged.
    QTest::newRow("blank, hash, percent")
        << QUrl::fromLocalFile("/tmp/a b#c%.txt") << Native("/tmp/a b#c%.txt");
    QTest::newRow("UTF-8") << QUrl::fromLocalFile(QString::fromUtf8("/tmp/\xc3\xa9.txt"))
                           << Native("/tmp/\xc3\xa9.txt");
#ifndef Q_OS_WIN
    // The URL is given in encoded form because FF and FE are not valid UTF-8. They must arrive as
    // those two raw bytes.
    QTest::newRow("not UTF-8") << QUrl::fromEncoded("file:///tmp/ERRORS_%FF%FE.txt")
                               << QByteArray("/tmp/ERRORS_\xff\xfe.txt");
#endif
    // A URL that names no local file gives an empty name.
    QTest::newRow("not a local file") << QUrl("https://example.com/ERRORS.txt") << QByteArray();
}

void WidgetsTest::fileNameFromUrl() {
    QFETCH(QUrl, Url);
    QFETCH(QByteArray, Name);
    QCOMPARE(QByteArray::fromStdString(vok::FileNameFromUrl(Url)), Name);
}

void WidgetsTest::fileNameEditGivesBackTheBytesItShows() {
    vok::TFileNameEdit Edit;
    // The byte FF never occurs in UTF-8, so ordinary decoding to text and back would not return
    // it.
    const std::string NotUtf8 = "/tmp/ERRORS_\xff.txt";
    Edit.SetFileName(NotUtf8);
    QCOMPARE(Edit.FileName(), NotUtf8);
    // Once a person edits the text, the edit holds what they typed.
    Edit.setText(Edit.text() + QStringLiteral("x"));
    QCOMPARE(Edit.FileName(), vok::FileNameFromQString(Edit.text()));
    Edit.setText(QStringLiteral("/tmp/\u00e9"));
    QCOMPARE(QByteArray::fromStdString(Edit.FileName()), Native("/tmp/\xc3\xa9"));
}

void WidgetsTest::fileNamesKeepTheSystemsSeparators_data() {
    QTest::addColumn<QString>("Given");
    QTest::addColumn<QByteArray>("Kept");
#ifdef Q_OS_WIN
    // As Qt's dialogs and drops give them, and as a person types them.
    QTest::newRow("dialog") << QStringLiteral("Z:/logs/ERRORS.txt")
                            << QByteArray("Z:\\logs\\ERRORS.txt");
    // Only the forward slashes change; backslashes already there are neither doubled nor lost.
    QTest::newRow("mixed") << QStringLiteral("C:\\logs/line 3/ERRORS.txt")
                           << QByteArray("C:\\logs\\line 3\\ERRORS.txt");
    QTest::newRow("share") << QStringLiteral("//server/logs/ERRORS.txt")
                           << QByteArray("\\\\server\\logs\\ERRORS.txt");
#else
    // On POSIX systems a backslash is an ordinary character in a name, so it must not be taken for
    // a separator.
    QTest::newRow("POSIX names are bytes")
        << QStringLiteral("/var/log/a\\b.txt") << QByteArray("/var/log/a\\b.txt");
#endif
}

void WidgetsTest::fileNamesKeepTheSystemsSeparators() {
    QFETCH(QString, Given);
    QFETCH(QByteArray, Kept);
    QCOMPARE(QByteArray::fromStdString(vok::FileNameFromQString(Given)), Kept);
    // A dropped file must give the same bytes as a typed name. For the "share" row the URL holds
    // "server" as its host, which has to return to the front of the path.
    QCOMPARE(QByteArray::fromStdString(vok::FileNameFromUrl(QUrl::fromLocalFile(Given))), Kept);
}

// The macro supplies main() with the application object that widgets need. The moc file is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(WidgetsTest)
#include "widgets_test.moc"
