// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Rows of a grid as text a person pastes into a spreadsheet or a ticket.

#include <QList>
#include <QString>

class QAbstractItemModel;

namespace vok {

// The cells of Rows (in the order given) of Model: cells separated by a tab, each row ended by a
// line feed. A cell holding a tab, a line end or a double quote is put between double quotes, its
// own quotes doubled, as spreadsheets write and read such cells.
QString RowsAsTabSeparatedText(const QAbstractItemModel& Model, const QList<int>& Rows);

} // namespace vok
