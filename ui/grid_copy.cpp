// SPDX-License-Identifier: GPL-3.0-or-later
#include "grid_copy.h"

#include <QAbstractItemModel>

namespace vok {

namespace {

// Builds the text row by row from the display texts of the model, passing each cell through Field,
// which turns 5" pipe into "5"" pipe" and leaves plain texts as they are.
QString Field(QString Text) {
    if (!Text.contains(u'\t') && !Text.contains(u'\n') && !Text.contains(u'\r') &&
        !Text.contains(u'"'))
        return Text;
    // Doubled before the outer quotes are added, or those would be doubled too.
    Text.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + Text + u'"';
}

} // namespace

QString RowsAsTabSeparatedText(const QAbstractItemModel& Model, const QList<int>& Rows) {
    QString Text;
    const int Columns = Model.columnCount();
    for (const int Row : Rows) {
        for (int Column = 0; Column < Columns; ++Column) {
            if (Column > 0)
                Text += u'\t';
            Text += Field(Model.index(Row, Column).data(Qt::DisplayRole).toString());
        }
        Text += u'\n';
    }
    return Text;
}

} // namespace vok
