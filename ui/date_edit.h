// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A date edit that can be empty: a line edit for YYYY-MM-DD with a button that drops down a
// calendar. Typed text that is not a date leaves the last date in force.

#include "log/day_number.h"

#include <QWidget>

#include <optional>

class QCalendarWidget;
class QDate;
class QFrame;
class QLineEdit;
class QToolButton;

namespace vok {

class TDateEdit : public QWidget {
    Q_OBJECT
public:
    explicit TDateEdit(QWidget* Parent = nullptr);

    // Nothing while the text is empty; otherwise the date the text reads as or, when it does not
    // read as one, the date last written, picked or typed.
    std::optional<TCalendarDate> Date() const;
    // Shows Date as YYYY-MM-DD.
    void SetDate(const TCalendarDate& Date);

    QString Text() const;
    QLineEdit* Editor() const { return Edit_; }
    QToolButton* CalendarButton() const { return Button_; }
    // The drop-down calendar; null until it was first shown.
    QCalendarWidget* Calendar() const { return Calendar_; }

signals:
    // The text changed: typed, picked from the calendar, or written by SetDate.
    void changed();

private:
    void TextChanged(const QString& Text);
    void ShowCalendar();
    void PickDate(const QDate& Date);

    QLineEdit* Edit_ = nullptr;
    QToolButton* Button_ = nullptr;
    QFrame* Popup_ = nullptr;
    QCalendarWidget* Calendar_ = nullptr;
    TCalendarDate LastDate_;
};

} // namespace vok
