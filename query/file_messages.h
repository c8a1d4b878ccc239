// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The words for a file that cannot be read or written, one wording for each failure, shared by
// the window and the command line.

#include <exception>
#include <string>
#include <string_view>

namespace vok {

// "Unable to read file "FileName": Reason": a read failed after the file was opened.
std::string ReadFailureText(std::string_view FileName, std::string_view Reason);
// "Unable to create file "FileName": Reason": the file could not be made or replaced.
std::string CreateFailureText(std::string_view FileName, std::string_view Reason);
// "Unable to write file "FileName": Reason": the file was made, the bytes did not all reach it.
std::string WriteFailureText(std::string_view FileName, std::string_view Reason);

// The message for a load of FileName that ended in Error: a read error as ReadFailureText, too
// little memory, a file too large or one that changed while it was read as their own whole
// sentences (see log/loader.h), anything else
// as a read failure with its text.
std::string LoadFailureText(const std::string& FileName, const std::exception& Error);

} // namespace vok
