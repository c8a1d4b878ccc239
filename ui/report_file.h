#pragma once
// Writing a report so that a failure leaves nothing half-written behind.

#include <QString>

#include <string_view>

namespace vok {

// Writes Bytes as the whole of FileName, in one step: the file appears complete or not at all,
// and an earlier file of that name stays as it was when writing fails. False with the system's
// reason in Reason on failure.
bool WriteFileAtomically(const QString& FileName, std::string_view Bytes, QString& Reason);

} // namespace vok
