// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one place where the model's byte strings meet Qt's strings.
//
// The model holds text as UTF-8 bytes and file names as the bytes the system uses for them. On
// POSIX systems a file name need not be valid UTF-8, and a QString cannot carry such bytes, so
// names the window gets as bytes (the command line, a drop) are kept as bytes and only shown
// through a QString.

#include <QString>

#include <string>
#include <string_view>

class QUrl;

namespace vok {

// UTF-8 both ways; bytes that are not UTF-8 are shown as replacement characters.
QString ToQString(std::string_view Utf8);
std::string ToUtf8(const QString& Text);

// A file name as the system spells it, for display.
QString FileNameToQString(std::string_view FileName);
// A file name that a person typed or a dialog returned, in the bytes the loader opens (on
// Windows with the system's own separators).
std::string FileNameFromQString(const QString& FileName);
// The local file a URL names, byte for byte (its percent-escapes decoded as bytes); empty when
// the URL names no local file.
std::string FileNameFromUrl(const QUrl& Url);

} // namespace vok
