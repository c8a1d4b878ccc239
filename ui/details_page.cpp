// SPDX-License-Identifier: GPL-3.0-or-later
#include "details_page.h"

#include "enter_key.h"
#include "grid_view.h"
#include "qt_text.h"
#include "query/text.h"
#include "ui_details_page.h"

#include <utility>

namespace vok {

// Ties the search form of a page to the grid that shows the results, without searching itself.
// Enter in either edit and a click on the button all lead to searchRequested; TypedSearch reads
// the form, and ShowRows puts the found records into the model behind the grid. KeepOwnCopy and
// Clear pass straight to that model, so the lifetime rules of the borrowed list are the model's.
TDetailsPage::TDetailsPage(QWidget* Parent)
    : QWidget(Parent), Ui_(std::make_unique<Ui::TDetailsPage>()) {
    Ui_->setupUi(this);
    DetailModel_ = new TDetailTableModel(this);
    Ui_->grdDetail->UseModel(DetailModel_, TDetailTableModel::Columns);

    auto* Enter = new TEnterKeyFilter(this);
    Ui_->edtCode->installEventFilter(Enter);
    Ui_->edtKeyword->installEventFilter(Enter);
    connect(Enter, &TEnterKeyFilter::enterPressed, this, &TDetailsPage::searchRequested);
    connect(Ui_->btnShowDetail, &QPushButton::clicked, this, &TDetailsPage::searchRequested);
    // Letter case is the pattern's choice; the keyword always matches either case.
    connect(Ui_->cbRegex, &QCheckBox::toggled, Ui_->cbCaseSensitive, &QWidget::setEnabled);
    connect(Ui_->grdDetail, &TGridView::resized, this, &TDetailsPage::FitLastColumn);
}

// Defined here, where ui_details_page.h makes the form's type complete, as deleting it requires.
TDetailsPage::~TDetailsPage() = default;

TTypedSearch TDetailsPage::TypedSearch() const {
    const std::string TypedCode = ToUtf8(Ui_->edtCode->text());
    const std::string TypedKeyword = ToUtf8(Ui_->edtKeyword->text());
    TTypedSearch Search;
    Search.Code = TrimBlanks(TypedCode);
    Search.IsPattern = Ui_->cbRegex->isChecked();
    // Blanks can be part of a pattern, so " disk " stays as typed with the box ticked and becomes
    // "disk" without it.
    Search.Text = Search.IsPattern ? TypedKeyword : std::string(TrimBlanks(TypedKeyword));
    // The box keeps its tick while disabled, so this can be true when IsPattern is false.
    Search.CaseSensitive = Ui_->cbCaseSensitive->isChecked();
    return Search;
}

// Empties the keyword so that an earlier one does not join the new code in the next search; the
// check boxes stay as they are.
void TDetailsPage::SetTypedCode(const QString& Code) {
    Ui_->edtCode->setText(Code);
    Ui_->edtKeyword->clear();
}

void TDetailsPage::ShowRows(const TErrorList& Errors, std::vector<std::size_t> Indices,
                            const TRecordOrigins* Origins) {
    // Taken before ShowMatches, which can move the count between 5 and 7; columns are refitted
    // only on such a change.
    const int Columns = DetailModel_->columnCount();
    DetailModel_->ShowMatches(Errors, std::move(Indices), Origins);
    if (DetailModel_->columnCount() != Columns)
        FitColumns(*Ui_->grdDetail, *DetailModel_);
}

void TDetailsPage::KeepOwnCopy() {
    DetailModel_->KeepOwnCopy();
}

void TDetailsPage::Clear() {
    DetailModel_->Clear();
}

TGridPlace TDetailsPage::Place() const {
    // The rows only ever grow at the end: they are told apart by their number.
    return GridPlaceOf(*Ui_->grdDetail, -1);
}

void TDetailsPage::RestorePlace(const TGridPlace& Place) {
    // The -1 has to match the one in Place, so that the row is looked up the way it was recorded.
    RestoreGridPlace(*Ui_->grdDetail, Place, -1);
}

void TDetailsPage::FitLastColumn() {
    // Without vok:: the name would find this member, which takes no grid.
    vok::FitLastColumn(*Ui_->grdDetail);
}

QPushButton* TDetailsPage::ShowButton() const {
    return Ui_->btnShowDetail;
}

std::vector<QWidget*> TDetailsPage::TabStops() const {
    return {Ui_->edtCode,         Ui_->edtKeyword,    Ui_->cbRegex,
            Ui_->cbCaseSensitive, Ui_->btnShowDetail, Ui_->grdDetail};
}

TGridView* TDetailsPage::Grid() const {
    return Ui_->grdDetail;
}

} // namespace vok
