// SPDX-License-Identifier: GPL-3.0-or-later
// Cancel (or Esc) during a pass over the records, as during a load: the analysis or the search
// stops, what the window showed before stays, and the status line says it was cancelled.

#include "window_test_support.h"

#include "ui/date_edit.h"
#include "ui/log_session.h"
#include "ui/trends_page.h"
#include "ui/window_texts.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

using namespace vok::test;

namespace {

// What a person sees of the window's result.
struct TShownState {
    // One string per grid row with the cells joined by '|', so a changed cell, a lost row or a new
    // order all make two states differ.
    QStringList SummaryRows;
    QStringList DetailRows;
    int Page = 0;

    // Defaulted, so a field added to the struct joins the comparison by itself; toString has to be
    // extended by hand, or a mismatch in that field prints two equal texts.
    bool operator==(const TShownState&) const = default;
};

// QCOMPARE finds this overload by argument-dependent lookup and prints both states when they
// differ. The text comes from QTest::toString, which allocates it with new[]; QCOMPARE deletes it.
char* toString(const TShownState& State) {
    return QTest::toString(QStringList({State.SummaryRows.join(u';'), State.DetailRows.join(u';'),
                                        QString::number(State.Page)})
                               .join(u'/'));
}

TShownState Shown(const TWindowUnderTest& W) {
    TShownState State;
    for (const char* Grid : {"grdSummary", "grdDetail"}) {
        auto* View = W.Get<QTableView>(Grid);
        // The fourth letter tells the grids apart: 'S' in grdSummary, 'D' in grdDetail. Another
        // grid in the list would land in DetailRows unless this choice is widened.
        QStringList& Rows = Grid[3] == 'S' ? State.SummaryRows : State.DetailRows;
        for (int Row = 0; Row < RowCount(View); ++Row)
            Rows << RowTexts(View, Row).join(u'|');
    }
    State.Page = W.Get<QTabWidget>("pcMain")->currentIndex();
    return State;
}

// The person cancels the next pass as soon as it has started on the worker, with Esc or with
// the Cancel button.
void CancelTheNextPass(const TWindowUnderTest& W, bool Escape) {
    // A QVERIFY that fails here leaves this helper and not the test that called it, which then
    // goes on with no cancellation armed.
    auto* Session = W.Window->findChild<vok::TLogSession*>();
    QVERIFY(Session);
    // The slot has to disconnect itself, but its handle exists only once connect has returned. The
    // shared pointer lets the lambda hold the place where the handle is put, and keeps it alive
    // after this function ends.
    auto Connection = std::make_shared<QMetaObject::Connection>();
    *Connection = QObject::connect(
        Session, &vok::TLogSession::passStarted, Session,
        [&W, Escape, Connection] {
            // Disconnected before cancelling, so that one pass is cancelled and the next click in
            // the same test runs to its end. The slot is queued: it runs from the event loop,
            // after the code that emitted passStarted has moved on. W is held by reference and
            // must outlive that moment.
            QObject::disconnect(*Connection);
            if (Escape) {
                // Qt matches a window's shortcuts only while that window is active, which a test
                // run does not ensure by itself.
                QApplication::setActiveWindow(W.Window.get());
                QTest::keyClick(W.Window.get(), Qt::Key_Escape);
            } else {
                W.Window->findChild<QPushButton*>(QStringLiteral("btnCancelLoad"))->click();
            }
        },
        Qt::QueuedConnection);
}

} // namespace

class CancelPassTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cancelledAnalysisKeepsTheResultShown_data();
    void cancelledAnalysisKeepsTheResultShown();
    void cancelledSearchKeepsTheRowsShown_data();
    void cancelledSearchKeepsTheRowsShown();
    void cancelledTrendKeepsTheChartShown();

private:
    QTemporaryDir Dir_;
    QString Log_;
};

void CancelPassTest::initTestCase() {
    // Written once and only read by the tests below, each of which loads it into a window of its
    // own.
    Log_ = WriteFile(Dir_, "ERRORS.txt", TwelveCodesLog());
}

void CancelPassTest::cancelledAnalysisKeepsTheResultShown_data() {
    QTest::addColumn<bool>("Escape");
    QTest::newRow("Cancel button") << false;
    QTest::newRow("Esc") << true;
}

void CancelPassTest::cancelledAnalysisKeepsTheResultShown() {
    QFETCH(bool, Escape);
    const TWindowUnderTest W = MakeWindow();
    W.Load(Log_);
    W.Get<QLineEdit>("edtCode")->setText(QStringLiteral("17"));
    W.Click("btnShowDetail");
    // Back to the first page before the state is taken: an action that brought Details to the
    // front would then show up as a changed Page.
    W.Get<QTabWidget>("pcMain")->setCurrentIndex(0);
    const TShownState Before = Shown(W);
    // Both grids must be filled first, or "nothing changed" would hold for an empty window too.
    QCOMPARE(Before.SummaryRows.size(), 12);
    QCOMPARE(Before.DetailRows.size(), 12);

    // A shorter period would rank fewer records.
    W.Get<vok::TDateEdit>("deFrom")->SetDate({2024, 2, 20});
    // The new date counts only while the range is the chosen period; otherwise the second Analyze
    // would give the same rows and the last check of this test could not hold.
    QVERIFY(W.Get<QRadioButton>("rbRange")->isChecked());
    // Armed before the click, since the pass starts as a result of it and its signal would
    // otherwise be missed.
    CancelTheNextPass(W, Escape);
    W.Click("btnAnalyze");

    QCOMPARE(Shown(W), Before);
    QCOMPARE(W.Status(), QString::fromLatin1(vok::AnalysisCancelledText));
    QVERIFY(W.Seams->Messages.empty());
    QVERIFY(!W.Get<QWidget>("pnlLoadProgress")->isVisible());

    // Nothing is left half done: the next Analyze runs through.
    W.Click("btnAnalyze");
    QVERIFY(W.Status().startsWith(QLatin1String("Num of errors: ")));
    // Different rows show that the shorter period was really applied, and so that the cancelled
    // pass had a different result to withhold.
    QVERIFY(Shown(W).SummaryRows != Before.SummaryRows);
}

void CancelPassTest::cancelledSearchKeepsTheRowsShown_data() {
    QTest::addColumn<bool>("Escape");
    QTest::newRow("Cancel button") << false;
    QTest::newRow("Esc") << true;
}

void CancelPassTest::cancelledSearchKeepsTheRowsShown() {
    QFETCH(bool, Escape);
    const TWindowUnderTest W = MakeWindow();
    W.Load(Log_);
    W.Get<QLineEdit>("edtCode")->setText(QStringLiteral("17"));
    W.Click("btnShowDetail");
    W.Get<QTabWidget>("pcMain")->setCurrentIndex(0);
    const TShownState Before = Shown(W);

    // Another code than the one listed: had the cancelled search gone through, the Details rows
    // would differ from those of 17.
    W.Get<QLineEdit>("edtCode")->setText(QStringLiteral("5"));
    CancelTheNextPass(W, Escape);
    W.Click("btnShowDetail");

    // The rows of code 17 stay, and the Summary page stays in front.
    QCOMPARE(Shown(W), Before);
    QCOMPARE(W.Status(), QString::fromLatin1(vok::SearchCancelledText));
    QVERIFY(W.Seams->Messages.empty());

    // The same search without a cancellation lists the ten records of code 5 and brings the
    // Details page, index 1, to the front.
    W.Click("btnShowDetail");
    QCOMPARE(RowCount(W.Get<QTableView>("grdDetail")), 10);
    QCOMPARE(W.Get<QTabWidget>("pcMain")->currentIndex(), 1);
}

void CancelPassTest::cancelledTrendKeepsTheChartShown() {
    const TWindowUnderTest W = MakeWindow();
    W.Load(Log_);
    auto* Trends = W.Get<vok::TTrendsPage>("tsTrends");
    const std::vector<std::string> Before = Trends->SeriesCodes();
    // Ten series are drawn although the summary ranks twelve codes, so a chart of one chosen code
    // cannot be mistaken for this one.
    QCOMPARE(Before.size(), std::size_t{10});

    // Choosing a row draws only its code, on the worker.
    auto* Grid = W.Get<QTableView>("grdSummary");
    // Armed before selectRow, because here the selection itself starts the pass and no button is
    // clicked.
    CancelTheNextPass(W, true);
    Grid->selectRow(2);
    W.Settle();
    QCOMPARE(Trends->SeriesCodes(), Before);
    QCOMPARE(W.Status(), QString::fromLatin1(vok::TrendCancelledText));

    // A different row than before: row 2 is still selected, and selecting it again would emit no
    // selection change and start no pass.
    Grid->selectRow(3);
    W.Settle();
    QCOMPARE(Trends->SeriesCodes(),
             std::vector<std::string>{ColumnTexts(Grid, 0).at(3).toStdString()});
}

QTEST_MAIN(CancelPassTest)
#include "cancel_pass_test.moc"
