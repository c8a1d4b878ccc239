// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a person is in a grid: the rows chosen, the current cell and how far it is scrolled. Taken
// before a grid's rows are replaced by fresh ones (a followed log grew) and given back after, so
// that the rows a person was looking at stay chosen and in view.

#include <QString>
#include <QStringList>

class QTableView;

namespace vok {

struct TGridPlace {
    QStringList Selected; // keys of the rows chosen
    QString Current;      // key of the current row; empty for none
    int CurrentColumn = 0;
    int VerticalScroll = 0;
    int HorizontalScroll = 0;
};

// Rows are told apart by the text of KeyColumn (a code), or by their number when KeyColumn is
// negative (rows that only ever grow at the end).
TGridPlace GridPlaceOf(const QTableView& Grid, int KeyColumn);
// Chooses again the rows whose keys are still there, and scrolls back.
void RestoreGridPlace(QTableView& Grid, const TGridPlace& Place, int KeyColumn);

} // namespace vok
