// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_messages.h"

#include "log/loader.h"

#include <new>

namespace vok {

namespace {

// Turns file failures into the sentences shown to the user. The functions for reading, creating
// and writing hand this helper their verb, so the three share one wording. LoadFailureText chooses
// by the dynamic type of the exception and falls back on the read wording.
std::string FileFailureText(std::string_view Verb, std::string_view FileName,
                            std::string_view Reason) {
    std::string Text = "Unable to ";
    Text.append(Verb).append(" file \"").append(FileName).append("\": ").append(Reason);
    return Text;
}

} // namespace

std::string ReadFailureText(std::string_view FileName, std::string_view Reason) {
    return FileFailureText("read", FileName, Reason);
}

std::string CreateFailureText(std::string_view FileName, std::string_view Reason) {
    return FileFailureText("create", FileName, Reason);
}

std::string WriteFailureText(std::string_view FileName, std::string_view Reason) {
    return FileFailureText("write", FileName, Reason);
}

std::string LoadFailureText(const std::string& FileName, const std::exception& Error) {
    if (const auto* Load = dynamic_cast<const TLoadError*>(&Error)) {
        switch (Load->Kind()) {
        // Leaves the switch for the last return, which also serves exceptions of other types.
        case TLoadError::TKind::Read:
            break;
        case TLoadError::TKind::NoMemory:
        case TLoadError::TKind::TooLarge:
        case TLoadError::TKind::Changed:
            // These texts are whole sentences already, so no prefix is added.
            return Error.what();
        }
    } else if (dynamic_cast<const std::bad_alloc*>(&Error)) {
        // The text of a bad_alloc names no file, so the sentence is made here.
        return "Not enough memory to load file \"" + FileName + "\".";
    }
    return ReadFailureText(FileName, Error.what());
}

} // namespace vok
