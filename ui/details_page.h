// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Details page: the records behind a code, a keyword or a pattern. The page holds what a
// person types and the rows it is handed; the window runs the search on the worker.

#include "log/error_list.h"
#include "ui/detail_model.h"
#include "ui/grid_place.h"

#include <QWidget>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class QPushButton;

namespace Ui {
class TDetailsPage;
}

namespace vok {

class TGridView;

// A search as the page's controls give it.
struct TTypedSearch {
    std::string Code; // trimmed; empty for no filter
    // A keyword is trimmed; a pattern is taken as typed, its blanks being characters to match.
    std::string Text;
    bool IsPattern = false;
    bool CaseSensitive = false;
};

class TDetailsPage : public QWidget {
    Q_OBJECT
public:
    explicit TDetailsPage(QWidget* Parent = nullptr);
    ~TDetailsPage() override;

    // The search the controls give now: read when it runs, which may be after a load it waited
    // for.
    TTypedSearch TypedSearch() const;
    // A code to search for, with no keyword.
    void SetTypedCode(const QString& Code);

    // Lists the records of Errors at Indices, with their origins for a set.
    void ShowRows(const TErrorList& Errors, std::vector<std::size_t> Indices,
                  const TRecordOrigins* Origins);
    // The rows shown stop viewing the list and the origins they came from, about to go.
    void KeepOwnCopy();
    void Clear();
    // Where the person is in the grid, to be given back once the rows were found again.
    TGridPlace Place() const;
    void RestorePlace(const TGridPlace& Place);
    // The last column takes the width the others leave.
    void FitLastColumn();

    // The button that starts a search, out of use while a load runs.
    QPushButton* ShowButton() const;
    // The controls Tab goes through, in its order; the grid last.
    std::vector<QWidget*> TabStops() const;
    TGridView* Grid() const;

signals:
    // Show Matches, or Enter in one of the edits.
    void searchRequested();

private:
    std::unique_ptr<Ui::TDetailsPage> Ui_;
    TDetailTableModel* DetailModel_ = nullptr;
};

} // namespace vok
