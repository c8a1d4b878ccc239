// SPDX-License-Identifier: GPL-3.0-or-later
#include "summary_page.h"

#include "grid_view.h"
#include "machine_model.h"
#include "qt_text.h"
#include "summary_model.h"
#include "ui_summary_page.h"

#include <QItemSelectionModel>
#include <QSignalBlocker>

#include <optional>

namespace vok {

TSummaryPage::TSummaryPage(QWidget* Parent)
    : QWidget(Parent), Ui_(std::make_unique<Ui::TSummaryPage>()) {
    Ui_->setupUi(this);
    SummaryModel_ = new TSummaryTableModel(this);
    Ui_->grdSummary->UseModel(SummaryModel_, TSummaryTableModel::Columns);
    MachineModel_ = new TMachineTableModel(this);
    Ui_->grdMachines->UseModel(MachineModel_, TMachineTableModel::Columns);
    // Several codes can be chosen for the Trends page's chart (Ctrl and Shift with the mouse).
    Ui_->grdSummary->setSelectionMode(QAbstractItemView::ExtendedSelection);

    connect(Ui_->grdSummary, &QAbstractItemView::doubleClicked, this,
            &TSummaryPage::grdSummaryDblClick);
    connect(Ui_->grdSummary, &TGridView::resized, this, &TSummaryPage::FitLastColumn);
    // A view gets a new selection model when a model is set on it, so this connection has to come
    // after UseModel.
    connect(Ui_->grdSummary->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TSummaryPage::selectionChanged);
    // Qualified because the page's own member FitLastColumn hides the free function inside the
    // class.
    connect(Ui_->grdMachines, &TGridView::resized, this,
            [this] { vok::FitLastColumn(*Ui_->grdMachines); });
}

// Defined here, where ui_summary_page.h makes the Ui type complete, as the unique_ptr needs to
// delete it.
TSummaryPage::~TSummaryPage() = default;

void TSummaryPage::ShowRows(const TSummaryList& Summary, const std::vector<std::size_t>& Shown,
                            const std::vector<std::size_t>& MachineCounts) {
    // The "Machines" column comes and goes with MachineCounts, so the count can go from 4 to 5 or
    // back. The columns are fitted again only then; other updates leave the widths alone.
    const int Columns = SummaryModel_->columnCount();
    SummaryModel_->SetRows(Summary, Shown, MachineCounts);
    if (SummaryModel_->columnCount() != Columns)
        FitColumns(*Ui_->grdSummary, *SummaryModel_);
}

// Empties the summary grid only. The machine grid keeps its state until ShowMachineBreakdown is
// called.
void TSummaryPage::Clear() {
    SummaryModel_->Clear();
}

// PerEntry goes by entry of the summary, not by row of the grid, so the chosen row is first turned
// into its entry with EntryAt. A null Machines hides the grid.
void TSummaryPage::ShowMachineBreakdown(const std::vector<std::vector<TMachineCount>>& PerEntry,
                                        const std::vector<std::string>* Machines) {
    const QModelIndexList Chosen = Ui_->grdSummary->selectionModel()->selectedRows();
    // With no row or several rows chosen there is no single code to break down, so the machine
    // grid is hidden.
    const std::optional<std::size_t> Entry =
        Chosen.size() == 1 ? SummaryModel_->EntryAt(Chosen.front().row()) : std::nullopt;
    if (!Machines || !Entry || *Entry >= PerEntry.size()) {
        Ui_->grdMachines->hide();
        MachineModel_->Clear();
        return;
    }
    MachineModel_->SetRows(PerEntry[*Entry], *Machines);
    Ui_->grdMachines->show();
}

const std::vector<TReportRow>& TSummaryPage::Rows() const {
    return SummaryModel_->Rows();
}

int TSummaryPage::RowCount() const {
    return SummaryModel_->rowCount();
}

// These are rows of the grid, not entries of the summary, in the order the selection model gives
// them, which need not be from top to bottom.
std::vector<std::size_t> TSummaryPage::SelectedRows() const {
    std::vector<std::size_t> Selected;
    for (const QModelIndex& Row : Ui_->grdSummary->selectionModel()->selectedRows())
        Selected.push_back(static_cast<std::size_t>(Row.row()));
    return Selected;
}

TGridPlace TSummaryPage::Place() const {
    return GridPlaceOf(*Ui_->grdSummary, TSummaryTableModel::ColCode);
}

void TSummaryPage::RestorePlace(const TGridPlace& Place) {
    {
        // Keeps the page from emitting selectionChanged for rows chosen again by the program.
        // Whatever follows the selection, such as the machine breakdown, has to be brought up to
        // date by the caller. The inner block lifts the blocking before the repaint.
        const QSignalBlocker Quiet(Ui_->grdSummary->selectionModel());
        RestoreGridPlace(*Ui_->grdSummary, Place, TSummaryTableModel::ColCode);
    }
    // The view learns of the rows chosen again through the signals held back above.
    Ui_->grdSummary->viewport()->update();
}

void TSummaryPage::FitLastColumn() {
    vok::FitLastColumn(*Ui_->grdSummary);
}

TGridView* TSummaryPage::Grid() const {
    return Ui_->grdSummary;
}

void TSummaryPage::grdSummaryDblClick() {
    // The slot takes no index from the signal and goes by the grid's current cell. Rows runs
    // parallel to the rows shown, so after the range check the row number indexes it directly.
    const QModelIndex Current = Ui_->grdSummary->currentIndex();
    if (!Current.isValid() || Current.row() >= SummaryModel_->rowCount())
        return;
    const TReportRow& Row = SummaryModel_->Rows()[static_cast<std::size_t>(Current.row())];
    emit detailsRequested(ToQString(Row.CodeText));
}

} // namespace vok
