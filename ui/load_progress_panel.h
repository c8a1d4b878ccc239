// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the status bar shows while a log loads: a bar with the bytes read out of the file's size
// and the records so far, and a Cancel button beside it. Esc in the window cancels as well, and
// so does closing the window, which must not wait for a load nobody will see. A pass over the
// records (the analysis, a search, a trend) is cancelled the same way; the panel shows for it
// only once it has taken a while, so that the quick ones, most of them, do not make it flicker.

#include <QWidget>

#include <cstddef>
#include <cstdint>

class QProgressBar;
class QPushButton;
class QShortcut;
class QTimer;

namespace vok {

class TLoadProgressPanel : public QWidget {
    Q_OBJECT
public:
    // Window: where Esc cancels.
    explicit TLoadProgressPanel(QWidget* Window, QWidget* Parent = nullptr);

    // Shows the panel at the start of a load, and hides it at the end.
    void Begin();
    void End();
    // A pass starts: Esc cancels it at once, and the panel shows, busy, if it is still running
    // after a moment. End ends it too.
    void BeginPass();
    void SetProgress(std::uint64_t BytesRead, std::uint64_t FileSize, std::size_t Records);

    QProgressBar* Bar() const { return Bar_; }
    QPushButton* CancelButton() const { return Cancel_; }

signals:
    void cancelRequested();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QProgressBar* Bar_ = nullptr;
    QPushButton* Cancel_ = nullptr;
    QShortcut* Escape_ = nullptr;
    QTimer* ShowPass_ = nullptr;
};

} // namespace vok
