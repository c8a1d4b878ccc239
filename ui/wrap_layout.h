// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A layout that puts its widgets in a row and starts a new row where the width ends, as words
// wrap in a paragraph; its height follows from its width, so nothing in it is ever cut.

#include <QLayout>
#include <QList>

namespace vok {

class TWrapLayout : public QLayout {
public:
    explicit TWrapLayout(QWidget* Parent = nullptr, int Spacing = 6);
    ~TWrapLayout() override;

    void addItem(QLayoutItem* Item) override;
    int count() const override;
    QLayoutItem* itemAt(int Index) const override;
    QLayoutItem* takeAt(int Index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int Width) const override;
    void setGeometry(const QRect& Rect) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;

private:
    // Places the items in Rect (or only measures, when Move is false); the height used.
    int Arrange(const QRect& Rect, bool Move) const;

    QList<QLayoutItem*> Items_;
    int Spacing_;
};

} // namespace vok
