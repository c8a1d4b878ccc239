// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Summary page: the codes of the last analysis's period, most frequent first, and below them,
// for a set of logs of several machines, the machines that saw the one code chosen. The page shows
// what the window hands it and tells what a person asked for; the window runs the work.

#include "log/summary.h"
#include "query/report.h"
#include "query/set_summary.h"
#include "ui/grid_place.h"

#include <QWidget>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace Ui {
class TSummaryPage;
}

namespace vok {

class TGridView;
class TMachineTableModel;
class TSummaryTableModel;

class TSummaryPage : public QWidget {
    Q_OBJECT
public:
    explicit TSummaryPage(QWidget* Parent = nullptr);
    ~TSummaryPage() override;

    // Shows the entries of Summary that Shown selects, in that order. MachineCounts: per entry of
    // Summary, the number of machines that saw its code; empty for one machine.
    void ShowRows(const TSummaryList& Summary, const std::vector<std::size_t>& Shown,
                  const std::vector<std::size_t>& MachineCounts);
    void Clear();
    // Lists the machines that saw the code of the one row chosen. PerEntry: per entry of the
    // summary, its machines; Machines: their names, null when no set of machines was loaded. The
    // list is hidden while not exactly one row with machines is chosen.
    void ShowMachineBreakdown(const std::vector<std::vector<TMachineCount>>& PerEntry,
                              const std::vector<std::string>* Machines);

    // The cells of the rows shown, as the report copies them.
    const std::vector<TReportRow>& Rows() const;
    int RowCount() const;
    // The rows chosen, by their place in the grid.
    std::vector<std::size_t> SelectedRows() const;
    // Where the person is in the grid, to be given back once fresh rows replaced the ones shown;
    // the rows chosen again are not told as a new choice.
    TGridPlace Place() const;
    void RestorePlace(const TGridPlace& Place);
    // The last column takes the width the others leave.
    void FitLastColumn();
    // The grid of the codes: the first control of the page, and its last.
    TGridView* Grid() const;

signals:
    // A row was double-clicked: the code it shows.
    void detailsRequested(const QString& Code);
    // Other rows are chosen in the grid.
    void selectionChanged();

private:
    void grdSummaryDblClick();

    std::unique_ptr<Ui::TSummaryPage> Ui_;
    TSummaryTableModel* SummaryModel_ = nullptr;
    TMachineTableModel* MachineModel_ = nullptr;
};

} // namespace vok
