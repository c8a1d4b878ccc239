// SPDX-License-Identifier: GPL-3.0-or-later
#include "wrap_layout.h"

#include <QWidget>

#include <algorithm>

namespace vok {

// Lays items out left to right in rows, wrapping at the available width. Measuring and placing
// share Arrange, so the height promised by heightForWidth matches what setGeometry does at the
// same width.
TWrapLayout::TWrapLayout(QWidget* Parent, int Spacing) : QLayout(Parent), Spacing_(Spacing) {
    setContentsMargins(0, 0, 0, 0);
}

TWrapLayout::~TWrapLayout() {
    // The layout owns its items; takeAt gives null once the list is empty, which ends the loop.
    while (QLayoutItem* Item = takeAt(0))
        delete Item;
}

void TWrapLayout::addItem(QLayoutItem* Item) {
    Items_.append(Item);
}

int TWrapLayout::count() const {
    return static_cast<int>(Items_.size());
}

QLayoutItem* TWrapLayout::itemAt(int Index) const {
    return Index >= 0 && Index < Items_.size() ? Items_[Index] : nullptr;
}

QLayoutItem* TWrapLayout::takeAt(int Index) {
    return Index >= 0 && Index < Items_.size() ? Items_.takeAt(Index) : nullptr;
}

Qt::Orientations TWrapLayout::expandingDirections() const {
    return {};
}

bool TWrapLayout::hasHeightForWidth() const {
    return true;
}

int TWrapLayout::heightForWidth(int Width) const {
    // The zero height does no harm, since Arrange reads only the position and width.
    return Arrange(QRect(0, 0, Width, 0), false);
}

void TWrapLayout::setGeometry(const QRect& Rect) {
    // The base class stores the rectangle that geometry() reports.
    QLayout::setGeometry(Rect);
    Arrange(Rect, true);
}

QSize TWrapLayout::sizeHint() const {
    return minimumSize();
}

QSize TWrapLayout::minimumSize() const {
    // The widest item must fit; everything else can wrap.
    QSize Size;
    for (const QLayoutItem* Item : Items_)
        Size = Size.expandedTo(Item->minimumSize());
    const QMargins Margins = contentsMargins();
    return Size + QSize(Margins.left() + Margins.right(), Margins.top() + Margins.bottom());
}

int TWrapLayout::Arrange(const QRect& Rect, bool Move) const {
    const QRect Area = Rect.marginsRemoved(contentsMargins());
    int X = Area.x();
    int Y = Area.y();
    int RowHeight = 0;
    for (QLayoutItem* Item : Items_) {
        // Hidden widgets take neither room nor spacing.
        if (Item->isEmpty())
            continue;
        const QSize Hint = Item->sizeHint();
        // The first item of a row never wraps, however wide. right() is x + width - 1, hence the +
        // 1: in width 100 with spacing 6, two items of 47 end at exactly 100 and share a row; two
        // of 48 do not.
        if (X > Area.x() && X + Hint.width() > Area.right() + 1) {
            X = Area.x();
            Y += RowHeight + Spacing_;
            RowHeight = 0;
        }
        if (Move)
            Item->setGeometry(QRect(QPoint(X, Y), Hint));
        X += Hint.width() + Spacing_;
        RowHeight = std::max(RowHeight, Hint.height());
    }
    return Y + RowHeight - Rect.y() + contentsMargins().bottom();
}

} // namespace vok
