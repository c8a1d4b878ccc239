#pragma once
// The read-only table both pages use: a title row, whole-row selection, fixed columns.

#include <QTableView>

#include <span>

namespace vok {

// A column as the grid shows it: its title and its width at 96 dpi.
struct TGridColumn {
    const char* Title;
    int Width;
};

class TGridView : public QTableView {
    Q_OBJECT
public:
    explicit TGridView(QWidget* Parent = nullptr);

    // Shows Model with the widths of Columns.
    void UseModel(QAbstractItemModel* Model, std::span<const TGridColumn> Columns);

signals:
    // The area the cells are drawn in changed size (the grid's or a scroll bar's doing).
    void resized();

protected:
    void resizeEvent(QResizeEvent* Event) override;
};

} // namespace vok
