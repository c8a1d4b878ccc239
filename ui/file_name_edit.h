// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The path edit. It gives back the exact bytes of a name the window put into it, also a name that
// is not valid UTF-8 and so cannot survive a round trip through the text a person sees.

#include <QLineEdit>

#include <string>

namespace vok {

class TFileNameEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TFileNameEdit(QWidget* Parent = nullptr);

    // Shows FileName.
    void SetFileName(const std::string& FileName);
    // The name the edit holds, untrimmed: the bytes last given to SetFileName while the text is
    // still the one it showed, otherwise the typed text as a file name.
    std::string FileName() const;

private:
    QString ShownText_;
    std::string FileNameBytes_;
};

} // namespace vok
