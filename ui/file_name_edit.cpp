// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_name_edit.h"

#include "qt_text.h"

namespace vok {

TFileNameEdit::TFileNameEdit(QWidget* Parent) : QLineEdit(Parent) {
    // A file dropped on the path edit is loaded by the window, not pasted as text.
    setAcceptDrops(false);
}

void TFileNameEdit::SetFileName(const std::string& FileName) {
    ShownText_ = FileNameToQString(FileName);
    FileNameBytes_ = FileName;
    setText(ShownText_);
}

std::string TFileNameEdit::FileName() const {
    const QString Text = text();
    if (!FileNameBytes_.empty() && Text == ShownText_)
        return FileNameBytes_;
    return FileNameFromQString(Text);
}

} // namespace vok
