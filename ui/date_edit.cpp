// SPDX-License-Identifier: GPL-3.0-or-later
#include "date_edit.h"

#include "qt_text.h"
#include "query/iso_date.h"

#include <QCalendarWidget>
#include <QDate>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace vok {

namespace {

// Keeps a line edit and a pop-up calendar on one date. Typing, SetDate and a pick in the calendar
// all go through the edit's text, whose change runs TextChanged and so emits changed. LastDate_
// holds the last valid date, and ShowCalendar opens on it even when the text is empty or
// unreadable.
QString IsoText(const TCalendarDate& Date) {
    return QString::asprintf("%04d-%02d-%02d", Date.Year, Date.Month, Date.Day);
}

} // namespace

TDateEdit::TDateEdit(QWidget* Parent)
    : QWidget(Parent), Edit_(new QLineEdit(this)), Button_(new QToolButton(this)) {
    auto* Layout = new QHBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    Layout->addWidget(Edit_, 1);
    Layout->addWidget(Button_);

    // A file dropped here is loaded by the window, not pasted as text.
    Edit_->setAcceptDrops(false);
    Button_->setArrowType(Qt::DownArrow);
    Button_->setFocusPolicy(Qt::NoFocus);
    Button_->setToolTip(tr("Pick a date"));
    Button_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setFocusProxy(Edit_);
    setFocusPolicy(Edit_->focusPolicy());

    connect(Edit_, &QLineEdit::textChanged, this, &TDateEdit::TextChanged);
    connect(Button_, &QToolButton::clicked, this, &TDateEdit::ShowCalendar);
}

std::optional<TCalendarDate> TDateEdit::Date() const {
    if (Edit_->text().isEmpty())
        return std::nullopt;
    return LastDate_;
}

void TDateEdit::SetDate(const TCalendarDate& Date) {
    // Set before the text, because setText runs TextChanged and the listeners of changed at once,
    // and they may call Date().
    LastDate_ = Date;
    Edit_->setText(IsoText(Date));
}

QString TDateEdit::Text() const {
    return Edit_->text();
}

void TDateEdit::TextChanged(const QString& Text) {
    // Parsed into a local, so a failed parse leaves LastDate_ alone: with 2024-05-17 in force,
    // deleting back to 2024-0 still gives 2024-05-17 from Date().
    TCalendarDate Parsed;
    if (TryParseIsoDate(ToUtf8(Text), Parsed))
        LastDate_ = Parsed;
    emit changed();
}

void TDateEdit::ShowCalendar() {
    // Built on first use and then kept; as children of this widget, the popup and its calendar are
    // deleted with it.
    if (!Popup_) {
        Popup_ = new QFrame(this, Qt::Popup);
        Popup_->setFrameShape(QFrame::StyledPanel);
        auto* Layout = new QVBoxLayout(Popup_);
        Layout->setContentsMargins(0, 0, 0, 0);
        Calendar_ = new QCalendarWidget(Popup_);
        // Every date of years 1 to 9999 can be picked, as it can be typed.
        Calendar_->setDateRange(QDate(1, 1, 1), QDate(9999, 12, 31));
        Calendar_->setGridVisible(true);
        Layout->addWidget(Calendar_);
        connect(Calendar_, &QCalendarWidget::clicked, this, &TDateEdit::PickDate);
        connect(Calendar_, &QCalendarWidget::activated, this, &TDateEdit::PickDate);
    }
    const QDate Current(LastDate_.Year, LastDate_.Month, LastDate_.Day);
    Calendar_->setSelectedDate(Current);
    Calendar_->setCurrentPage(Current.year(), Current.month());
    Popup_->adjustSize();
    Popup_->move(mapToGlobal(QPoint(0, height())));
    Popup_->show();
    Calendar_->setFocus();
}

// clicked and activated can both report one pick; the second writes the same text, so the edit
// sends no textChanged and changed is not repeated.
void TDateEdit::PickDate(const QDate& Date) {
    Popup_->hide();
    SetDate(TCalendarDate{Date.year(), Date.month(), Date.day()});
}

} // namespace vok
