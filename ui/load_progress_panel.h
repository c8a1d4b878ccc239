// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the status bar shows while a log loads: a bar with the bytes read out of the file's size
// and the records so far, and a Cancel button beside it. Esc in the window cancels as well, and
// so does closing the window, which must not wait for a load nobody will see.

#include <QWidget>

#include <cstddef>
#include <cstdint>

class QProgressBar;
class QPushButton;
class QShortcut;

namespace vok {

class TLoadProgressPanel : public QWidget {
    Q_OBJECT
public:
    // Window: where Esc cancels.
    explicit TLoadProgressPanel(QWidget* Window, QWidget* Parent = nullptr);

    // Shows the panel at the start of a load, and hides it at the end.
    void Begin();
    void End();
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
};

} // namespace vok
